// The binding wizard against a TV box on the far side of a veth pair: a
// python3 peer with a fresh RSA key announces itself as an Apple TV on UDP
// port 6161; the wizard lists it after its ten detecting seconds, names it
// (showing its address and key fingerprint) and sends the login, which the
// peer decrypts block by block to the nine-key JSON. An acknowledgement
// from another address of the peer's side changes nothing; the box's own
// ends the wizard at the home page.
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/lan/LanArea.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/Session.h"
#include "app/profile/BindingTVBox.h"
#include "app/profile/ProfileCommands.h"
#include "app/shell/Main.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ListItemLayout.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/app/profile/ProfileTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/Wait.h"

#include <json/json.h>

namespace tess::test {
namespace {

// The box: announces every 0.3 s from 10.77.0.2 until the login comes,
// decrypts it with raw RSA (pow), then acknowledges once from 10.77.0.3
// and, a second later, from its own address; counts the store's answers
// to each address.
constexpr const char* kBox = R"PY(
import json, socket, subprocess, sys, time, hashlib
key = subprocess.run(['openssl', 'genrsa', '1024'], capture_output=True).stdout
pub = subprocess.run(['openssl', 'rsa', '-pubout'], input=key, capture_output=True).stdout.decode()
der = subprocess.run(['openssl', 'rsa', '-pubout', '-outform', 'DER'], input=key, capture_output=True).stdout
text = subprocess.run(['openssl', 'rsa', '-noout', '-text'], input=key, capture_output=True).stdout.decode()
fields, name = {}, None
for line in text.splitlines():
    if line and not line[0].isspace():
        name = line.split(':')[0].strip()
        fields[name] = ''
    elif name:
        fields[name] += line.strip().replace(':', '')
n, d = int(fields['modulus'], 16), int(fields['privateExponent'], 16)
print('fingerprint SHA256:' + ':'.join('%02x' % b for b in hashlib.sha256(der).digest()), flush=True)
box = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); box.bind(('10.77.0.2', 6161)); box.settimeout(0.3)
other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); other.bind(('10.77.0.3', 6161)); other.settimeout(0.1)
def frame(cmd, kind, crypto, payload):
    return bytes([0xFF, crypto, cmd, kind]) + len(payload).to_bytes(4, 'big') + payload
hello = json.dumps({'name': 'norvale_appletv', 'publickey': pub, 'association': False, 'serial_number': 'TV-9'})
print('ready', flush=True)
while True:
    box.sendto(frame(2, 3, 0xFD, hello.encode()), ('10.77.0.1', 6161))
    try:
        data, sender = box.recvfrom(65536)
    except socket.timeout:
        continue
    if data[:4] != bytes([0xFF, 0xFF, 1, 1]):
        continue
    length = int.from_bytes(data[4:8], 'big')
    body = data[8:8 + length]
    print('length %d multiple %d' % (length, length % 128 == 0), flush=True)
    plain = b''.join(pow(int.from_bytes(body[i:i + 128], 'big'), d, n).to_bytes(128, 'big')
                     for i in range(0, len(body), 128))
    print('login ' + plain.rstrip(b'\0').decode().replace('\n', '\\n'), flush=True)
    break
ack = frame(1, 2, 0xFD, b'{"status":1}')
other.sendto(ack, ('10.77.0.1', 6161))
time.sleep(1)
box.sendto(ack, ('10.77.0.1', 6161))
counts = {'box': 0, 'other': 0}
# Until the box's three answers have come (a loaded machine may be slow to
# send them), then a second more for any answer too many.
end = time.time() + 20
while time.time() < end:
    if counts['box'] >= 3 and end - time.time() > 1:
        end = time.time() + 1
    for label, sock in (('box', box), ('other', other)):
        try:
            data, sender = sock.recvfrom(65536)
            if data[:4] == bytes([0xFF, 0xFD, 1, 2]):
                counts[label] += 1
        except socket.timeout:
            pass
print('answers box=%d other=%d' % (counts['box'], counts['other']), flush=True)
)PY";

class BindingTVBoxE2ETest : public ProfileWindowTest {
protected:
    void SetUp() override {
        lan::registerLanArea(); // the link makes its LAN socket over the account store
        ProfileWindowTest::SetUp();
    }
    // Frames until the page reaches a state that follows a datagram from the
    // peer: the page acts on the LAN thread's news only in its frame, so
    // frames must run while the peer's real time passes (polled every 20 ms,
    // up to the deadline).
    bool pumpUntil(const std::function<bool()>& condition, int seconds = 20) {
        return tess::test::waitUntil(condition, std::chrono::seconds(seconds), [this] { frame(); },
                                     std::chrono::milliseconds(20));
    }
};

TEST_F(BindingTVBoxE2ETest, TheChosenBoxGetsTheLoginUnderItsOwnKeyAndOnlyItsAcknowledgementCounts) {
    LAN_TEST_IN_NAMESPACE();
    lantest::PeerNamespace peer;
    ASSERT_TRUE(peer.ready());
    peer.addLink("v0", {"10.77.0.1/24"}, "v1", {"10.77.0.2/24", "10.77.0.3/24"});
    seam.setHostIP("10.77.0.1");
    // Datagrams leave through the program's own LAN socket; requests to the
    // server are answered as before (the double's responder).
    seam.onFrame([](const RecordingSession::Frame& sent) {
        if (sent.road == RecordingSession::Road::Udp) {
            netlink::linkSession().sendUDPFrame(sent.cmd, sent.type, sent.crypto, sent.payload, sent.address);
        }
    });
    AccountData::getInstance()->setAESKey("0123456789abcdef");
    AccountData::getInstance()->setCameraIP("");
    AccountData::getInstance()->setAddCameraStatus(0);
    LinuxNetMgr::getInstance();

    ProgramRunner box;
    ASSERT_TRUE(box.start(peer.inside({"/usr/bin/python3", "-c", kBox}),
                          artifactPath(std::to_string(getpid()) + "-binding-box.log")));
    ASSERT_TRUE(box.waitFor("ready", std::chrono::seconds(20))) << box.output();

    LoadMiddlePart(BindingTVBox::create(WINSIZE), "BindingTVBox", "Binding TV Box", true);
    frames(2);
    auto* wizard = page<BindingTVBox>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->getCurrentPage(), 0);
    EXPECT_EQ(wizard->getTopBar()->getTitleText()->getString(), Language::GetShowStringByKey(kTextDetectTVBoxTitle));
    // The LAN thread files the announcement in the store; no frame is needed.
    ASSERT_TRUE(seam.waitFor([] { return !AccountData::getInstance()->getNorvaleHubData("10.77.0.2").publicKey.empty(); },
                             std::chrono::seconds(20)))
        << "the announcement reaches the store";
    screenshot("profile-binding-detecting");
    // The detecting seconds on the engine clock, while the box goes on
    // announcing itself in real time (the store forgets a box unheard for 7 s):
    // whenever the box's last announcement lags the engine clock by 2 s, the
    // clock waits for its next one.
    const auto lastHeardMs = [] {
        return static_cast<int64_t>(AccountData::getInstance()->getNorvaleHubData("10.77.0.2").lastSeenMs);
    };
    for (int i = 0; i < static_cast<int>(BindingTVBox::kDetectSeconds * 1e6f / kFrameMicros) + 1; ++i) {
        frame();
        const int64_t nowMs = QelUtils::getMillTimestmap();
        if (nowMs - lastHeardMs() > 2000) {
            ASSERT_TRUE(seam.waitFor([&] { return lastHeardMs() >= nowMs; }, std::chrono::seconds(5)))
                << "the box goes on announcing itself";
        }
    }
    ASSERT_EQ(wizard->getCurrentPage(), 1) << "the list follows the detecting seconds";
    ListItemLayout* row = nullptr;
    Node* pageNode = wizard->getListView()->getItems().at(0);
    for (Node* child : pageNode->getChildren()) {
        if (child->getName() == "10.77.0.2") {
            row = dynamic_cast<ListItemLayout*>(child);
        }
    }
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(nodeShows(row, "Apple TV"));
    screenshot("profile-binding-list");

    wizard->selectCameraIP(row);
    frame();
    ASSERT_EQ(wizard->getCurrentPage(), 2);
    ASSERT_TRUE(box.waitFor("fingerprint ", std::chrono::seconds(5)));
    const size_t at = box.output().find("fingerprint ") + 12;
    // The line may still be on its way: read it once it is whole.
    ASSERT_TRUE(box.waitFor("\n", at));
    const std::string out = box.output();
    const std::string fingerprint = out.substr(at, out.find('\n', at) - at);
    EXPECT_TRUE(nodeShows(wizard->getListView()->getItems().at(0), fingerprint)) << fingerprint;
    EXPECT_TRUE(nodeShows(wizard->getListView()->getItems().at(0), "10.77.0.2"));
    seam.clear();   // only the wizard's own sends from here on (the shell may send on its own)
    wizard->nextCallback(nullptr);
    EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextInputDeviceName))) << "a name is needed";
    closeBox();
    EXPECT_EQ(seam.frames().size(), 0u);
    wizard->getDeviceNameItem()->setString("Living room");
    screenshot("profile-binding-name");
    wizard->nextCallback(nullptr);
    ASSERT_EQ(seam.size(), 1u);
    EXPECT_EQ(seam.last().road, RecordingSession::Road::Udp);
    EXPECT_EQ(seam.last().address, "10.77.0.2");
    EXPECT_EQ(AccountData::getInstance()->getAddCameraStatus(), 1);

    ASSERT_TRUE(box.waitFor("login ", std::chrono::seconds(10))) << box.output();
    EXPECT_NE(box.output().find("multiple 1"), std::string::npos);
    const std::string shown = box.output().substr(box.output().find("login ") + 6);
    profile::BindingLogin login;
    login.userId = kSignedInUser;
    login.deviceId = kOwnAddress;
    login.token = "0123456789abcdef";
    login.cameraKey = kProfileCameraKey;
    login.serverHost = REGISTER_SERVERR_DOMAIN;
    login.serverPort = REGISTER_SERVERR_PORT;
    login.appServerHost = LinuxNetMgr::getInstance()->getCurrentHost();
    login.appServerPort = static_cast<int>(LinuxNetMgr::getInstance()->getCurrentPort());
    login.deviceName = "Living room";
    std::string expected = profile::bindingLoginBody(login);
    expected.replace(expected.size() - 1, 1, "\\n");
    EXPECT_EQ(shown.substr(0, shown.find('\n')), expected);
    Json::Value members;
    Json::Reader().parse(profile::bindingLoginBody(login), members);
    EXPECT_EQ(members.size(), 9u);

    ASSERT_TRUE(pumpUntil([&] { return page<Main>() != nullptr; })) << "the box's acknowledgement ends the wizard";
    EXPECT_EQ(AccountData::getInstance()->getAddCameraStatus(), 0);
    ASSERT_TRUE(box.waitFor("answers ", std::chrono::seconds(30))) << box.output();
    EXPECT_NE(box.output().find("answers box=3 other=0"), std::string::npos) << box.output();
}

} // namespace
} // namespace tess::test
