// Hub mode as users run it, with two programs against the fake back end
// (tess-fake-backend) on loopback. The hub: ./tessaview with a home and a
// display of its own, signed in with the account's security code, started
// again with hub mode saved (as the mode chooser leaves it); its silent
// sign-in opens the hub main screen, whose one row is the hub's LAN camera:
// GStreamer's RTSP server on loopback (tests/support/rtsp/rtsp_camera.py).
// Hub mode asks for the storage spaces at once. The row opens the camera's
// information page (which fetches them again) and its back button returns. The viewer: a second ./tessaview with
// another home and a second Xvfb, signed in as the viewer app; its copy of
// the camera's record names a loopback port where nothing listens, so its
// local probe fails, as away from home, and the relay carries the stream:
// the back end passes the viewer's request to the hub, whose relay client
// pulls the camera and sends the stream back through the back end, and the
// viewer's picture plays. The account records continuously in "b2": the hub
// records the camera, asks for the upload address (176) and stores each
// clip with a loopback B2 peer (python3 over HTTPS under a test CA); the
// stored clips are read back by the independent clip reader over openssl
// and decoded. Then the hub's window is minimised (Xvfb has no window
// manager: the test sets WM_STATE to iconic as one would, which the
// window's iconify callback answers): its tick, its link, a live stream to
// the back end's test viewer (decrypted under the camera key and decoded
// here), another to the viewer program and an upload go on. Every step waits for a line a program logs;
// the screenshots of both programs go to test-artifacts/.
// The hub service may serve camera mode's port 18080, so this runs in a
// network namespace of its own.
#include "app/common/Crypto.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/recordings/ClipLayout.h"
#include "tests/app/cameraview/LivePicture.h"
#include "tests/app/hub/ClipReadBack.h"
#include "tests/app/hub/HexText.h"
#include "tests/app/hub/UploadPeer.h"
#include "tests/support/FreePort.h"
#include "tests/support/Paths.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RtspCamera.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowState.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/media/MediaReference.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

constexpr uint32_t kCamera = 2002;
constexpr uint32_t kHubAddress = 1001; // the first install's address id: the hub signs in first
constexpr const char* kCameraUser = "cam";
constexpr const char* kCameraPassword = "p@ss:/word";
const std::string kServerKey = "0123456789abcdef";
const char* const kBucket = "tess-clips";

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kBackground = marks::kDeviceModeInBackground;
using marks::kForeground;
constexpr const char* kRecordingCheck = "startRecordingByCameraId : 2002";
constexpr const char* kRowRecording = "HubLayout: camera 2002 reads Rec";
constexpr const char* kPlayerStart = "VideoPlayView::startVideo1";
constexpr const char* kFirstKey = "bFirstKey = true";
constexpr const char* kCameraOpened = "VideoPlayView::onEnter camera 2002 type 2";
constexpr const char* kProbe = "VideoPlayView::checkUrl";
constexpr const char* kLocalPlay = "VideoPlayView::startVideo2";
constexpr const char* kCameraInfo = "UpdateCameraInfo: the form of camera 2002 is built";
} // namespace logged

// What the back end logs.
namespace backend {
const std::string kHubSignIn = "received 17 request from " + std::to_string(kHubAddress);
const std::string kHubRelogin = "received 18 request from " + std::to_string(kHubAddress);
const std::string kHubCameraList = "received 36 request from " + std::to_string(kHubAddress);
const std::string kUploadAddress = "received 176 request from " + std::to_string(kHubAddress);
const std::string kUploadReport = "received 87 request from " + std::to_string(kHubAddress);
const std::string kStorageSpaces = "received 131 request from " + std::to_string(kHubAddress);
const std::string kKeyBlock = "kind 2 camera 2002";
const std::string kTestViewerVideo = "test viewer video: ";
std::string toViewer(uint8_t cmd, const char* kind, uint32_t viewer) {
    return "received " + std::to_string(cmd) + " " + kind + " from " + std::to_string(kHubAddress) + " to " +
           std::to_string(viewer);
}
} // namespace backend

namespace design {
// The viewer's home page: the account's one camera in the first tile.
using marks::kFirstTile;
// The hub main screen.
// The hub main screen's first camera row: under the title bar (80), a
// spacer (50), the hub picture (200) and the status line (100), 100 high.
Vec2 cameraRow() { return Vec2(320, ProgramSession::designTop() - 480); }
Vec2 backButton() { return marks::kCameraViewBackButton; }
} // namespace design

// The lines of a program's log that tell how its relays went: the live
// requests (83) and their answers, the camera's RTSP open and stream, the
// video connection, the end of each relay. A failed wait for relayed video
// shows them, as a retry overwrites the failed run's artifacts.
std::string relayLines(const std::string& log) {
    static const char* const kMarks[] = {"(0x53)", "Rtsp", "[rtsp @", "header.width", "LinuxNetConnect::start",
                                         "Disconnect", "total packets", "Could not open"};
    std::string lines;
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = std::min(log.find('\n', at), log.size());
        const std::string line = log.substr(at, end - at);
        for (const char* mark : kMarks) {
            if (line.find(mark) != std::string::npos) {
                lines += line.substr(0, 200) + "\n";
                break;
            }
        }
        at = end + 1;
    }
    return lines;
}

// The address id the latest sign-in came from, as the back end logged it.
uint32_t lastSignInAddress(const std::string& log) {
    const std::regex signIn("received 1[78] request from ([0-9]+) to");
    uint32_t found = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), signIn); it != std::sregex_iterator(); ++it) {
        found = static_cast<uint32_t>(std::stoul((*it)[1]));
    }
    return found;
}

// The environment one program and the tools that drive it see: its home
// and its display. Every program started, xdotool run and window read
// takes the test's environment, so the test switches it to the side it
// acts on.
struct Side {
    std::string home;
    std::string display;
};

class UseSide {
public:
    explicit UseSide(const Side& side) {
        for (const char* name : kNames) {
            const char* old = std::getenv(name);
            saved.push_back({name, old != nullptr ? std::make_pair(true, std::string(old)) : std::make_pair(false, std::string())});
        }
        ::setenv("HOME", side.home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (side.home + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (side.home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (side.home + "/.cache").c_str(), 1);
        ::setenv("DISPLAY", side.display.c_str(), 1);
    }
    ~UseSide() {
        for (const auto& [name, value] : saved) {
            if (value.first) {
                ::setenv(name.c_str(), value.second.c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    UseSide(const UseSide&) = delete;
    UseSide& operator=(const UseSide&) = delete;

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY"};
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

// The blocks the back end's test viewer kept: crypto byte, 4-byte length,
// payload, one after another; a block not yet whole is left out.
struct Block {
    uint8_t crypto = 0;
    std::string payload;
};

std::vector<Block> readBlocks(const std::string& path) {
    const std::string bytes = tess::test::readFile(path);
    std::vector<Block> blocks;
    size_t at = 0;
    while (at + 5 <= bytes.size()) {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 1, 4);
        length = ntohl(length);
        if (at + 5 + length > bytes.size()) {
            break;
        }
        blocks.push_back({static_cast<uint8_t>(bytes[at]), bytes.substr(at + 5, length)});
        at += 5 + length;
    }
    return blocks;
}

// The stream the hub relayed to the test viewer: the header block first,
// then groups that decrypt under the camera key (a key block opens each,
// data blocks continue its chain); its pictures decode.
void expectRelayedStreamDecodes(const std::vector<Block>& blocks, const std::string& cameraKey) {
    ASSERT_FALSE(blocks.empty());
    ASSERT_EQ(blocks[0].payload[0], PACKET_TYPE_HEADER);
    ASSERT_GT(blocks[0].payload.size(), 5u + sizeof(t_VideoHeader));
    t_VideoHeader head;
    std::memcpy(&head, blocks[0].payload.data() + 5, sizeof(head));
    EXPECT_EQ(ntohs(head.width), 320);
    const std::string videoExtradata = blocks[0].payload.substr(5 + sizeof(t_VideoHeader), ntohs(head.video_extra_size));
    std::vector<std::string> records;
    std::string chain;
    auto closeGroup = [&] {
        unsigned char iv[16] = {};
        if (!chain.empty()) {
            (void)cliplayout::cutRecords(DecodeCBCAES(cameraKey, chain, iv), records);
        }
        chain.clear();
    };
    bool grouped = false;
    size_t groups = 0;
    for (size_t i = 1; i < blocks.size(); ++i) {
        const std::string& b = blocks[i].payload;
        EXPECT_EQ(blocks[i].crypto, 0xFD) << "the blocks go as the relay sends them: plain frames of cipher text";
        if (b[0] == PACKET_TYPE_KEY && b.size() > 9) {
            closeGroup();
            unsigned char iv[16] = {};
            (void)cliplayout::cutRecords(DecodeCBCAES(cameraKey, b.substr(9), iv), records);
            grouped = true;
            ++groups;
        } else if (b[0] == PACKET_TYPE_DATA && grouped && b.size() > 5) {
            chain += b.substr(5);
        }
    }
    closeGroup();
    EXPECT_GE(groups, 3u);
    EXPECT_GT(hub::test::adtsRecords(records), 10u) << "the camera's sound comes along";
    const std::vector<std::string> units = hub::test::videoUnits(records);
    tess::test::media::VideoDecode decoded;
    ASSERT_TRUE(tess::test::media::decodeH264Units(videoExtradata, units, &decoded));
    EXPECT_EQ(decoded.width, 320);
    EXPECT_EQ(decoded.height, 240);
    EXPECT_GE(decoded.pictures.size() + 2, units.size()) << "every picture decodes";
}

class HubModeProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        hubSide = {home.path(), getenv("DISPLAY")};
        viewerSide = {viewerHome.path(), ""};
        // The viewer's home was made last and holds the environment: the hub's
        // is the test's own.
        restoreHub = std::make_unique<UseSide>(hubSide);
    }
    void TearDown() override {
        {
            UseSide on(viewerSide);
            (void)viewer.program().stop();
        }
        (void)hub.program().stop();
        viewerDisplay.stop();
        camera.stop();
    }

    // A display server of the viewer's own, as the test main starts one.
    void startViewerDisplay() {
        ASSERT_TRUE(tess::test::startDisplayServer(viewerDisplay, tess::test::testArtifactPath("viewer-xvfb.log"),
                                                   viewerSide.display))
            << viewerDisplay.output();
    }

    // The account: the hub "Hall hub" holds the first install's address id
    // and has one LAN camera, "Garage", at the RTSP camera's address; the
    // viewer's copy of its record names a port where nothing listens. The
    // camera has a continuous plan's storage space and a schedule that
    // always covers now; the account records in "b2" with the B2 peer as
    // its upload address.
    std::string accountScript() {
        Json::Value script(Json::objectValue);
        Json::Value hubs = fakeserver::Account::defaultHubs();
        hubs[0]["addr_id"] = kHubAddress;
        script["hubs"] = hubs;
        Json::Value cameras(Json::arrayValue);
        cameras.append(
            fakeserver::Account::hubCamera(kCamera, "Garage", hubs[0], cameraPort, "live", kCameraUser, kCameraPassword));
        script["cameras"] = cameras;
        script["viewerRecords"][std::to_string(kCamera)]["rtsp_port"] = deadPort;
        script["deviceKeyPerInstall"] = true; // two computers of the account, each authorised with the code
        Json::Value plan(Json::objectValue);
        plan["plan_id"] = "b2_7d_const";
        plan["plan_name"] = "7 Days Continuous";
        plan["plan_period"] = 168;
        plan["billing_circle"] = "month";
        plan["price"] = 4.99;
        plan["amount"] = 4.99;
        plan["currency"] = "$";
        script["plans"].append(plan);
        Json::Value space(Json::objectValue);
        space["id"] = 12;
        space["account_id"] = 42;
        space["camera_id"] = kCamera;
        space["active"] = 1;
        space["plan"] = "b2_7d_const";
        space["type"] = "b2";
        script["storageSpaces"].append(space);
        Json::Value schedule(Json::objectValue);
        schedule["id"] = 5;
        schedule["account_id"] = 42;
        schedule["camera_id"] = kCamera;
        schedule["name"] = "Always";
        schedule["from"] = "0000";
        schedule["to"] = "2359";
        schedule["schedule_mask"] = 0xFF;
        script["schedules"].append(schedule);
        script["accountInfo"]["id"] = 42;
        script["accountInfo"]["server_key"] = hub::test::hex(kServerKey);
        script["accountInfo"]["ftp_password"] = "ftp-pw-42";
        script["accountInfo"]["recording_type"] = "b2";
        script["b2Upload"]["uploadUrl"] = peer.url("/ok");
        script["b2Upload"]["authorizationToken"] = "4_b2-upload-token";
        return fakeserver::compactJson(script);
    }

    // The settings a developer writes to point a program at the back end,
    // the secrets in the file store (the two programs share the session's
    // keyring otherwise), the B2 peer's CA trusted for uploads.
    std::string settingsFor() {
        std::string plist = hub.settingsPlist(false, true);
        const std::string extra = "\t<key>CLOUD_CA_BUNDLE</key>\n\t<string>" + peer.caFile() + "</string>\n";
        plist.insert(plist.rfind("</dict>"), extra);
        return plist;
    }
    void writeSettings(ProgramSession& session, const std::string& home) {
        std::error_code error;
        std::filesystem::create_directories(session.settingsFolder(), error);
        ASSERT_FALSE(error) << error.message();
        ASSERT_TRUE(tess::test::writeFile(session.settingsPath(), settingsFor()));
        // ALSA opens no device here: the programs take their paced null
        // speaker and tone microphone.
        ASSERT_TRUE(tess::test::writeFile(home + "/.asoundrc", "pcm.!default {\n  type hw\n  card \"NoSuchCard\"\n}\n"));
    }

    // The stored clip of one upload: its head and records read by the
    // python3 reader apart from the program, its pictures decoded.
    void expectStoredClipDecodes(const MYJson::Value& request, const std::string& cameraKey) {
        EXPECT_EQ(request["method"].asString(), "POST");
        EXPECT_EQ(request["path"].asString(), "/ok");
        bool authorised = false;
        bool named = false;
        for (const MYJson::Value& line : request["headers"]) {
            authorised = authorised || line.asString() == "Authorization:4_b2-upload-token";
            named = named || std::regex_search(line.asString(), std::regex("^X-Bz-File-Name:7d/2002_[0-9]+\\.fm$"));
        }
        EXPECT_TRUE(authorised) << "the token of the upload address";
        EXPECT_TRUE(named) << "the clip is named after the plan's period and the camera";
        const std::string path = home.file("clip-" + request["sha1"].asString() + ".fm");
        ASSERT_TRUE(tess::test::writeFile(path, peer.body(request["sha1"].asString())));
        const tess::test::RunResult run = tess::test::runProgram(
            {"python3", tess::test::sourceRoot() + "/tests/support/clips/clip_reader.py", path, hub::test::hex(kServerKey),
             hub::test::hex(cameraKey)});
        ASSERT_EQ(run.exitCode, 0);
        const Json::Value read = fakeserver::parseJson(run.output);
        EXPECT_EQ(read["header"]["width"].asInt(), 320);
        EXPECT_EQ(read["header"]["height"].asInt(), 240);
        EXPECT_GE(read["header"]["length"].asInt(), 50) << "a continuous clip holds about a minute";
        std::vector<std::string> units;
        size_t sound = 0;
        for (const Json::Value& record : read["records"]) {
            const int flags = record["flags"].asInt();
            if (flags == 0x80 || flags == 0x82) {
                units.push_back(hub::test::unhex(record["payload"].asString()));
            } else if (flags == 0x81) {
                ++sound;
            }
        }
        EXPECT_GT(sound, 100u) << "the camera's sound is recorded";
        ASSERT_GT(units.size(), 100u);
        tess::test::media::VideoDecode pictures;
        ASSERT_TRUE(tess::test::media::decodeH264Units(hub::test::unhex(read["videoExtradata"].asString()), units,
                                                       &pictures));
        EXPECT_EQ(pictures.width, 320);
        EXPECT_GE(pictures.pictures.size() + 2, units.size()) << "every picture decodes";
    }

    // Waits for `count` new lines holding the text after the mark.
    bool waitForLines(tess::test::ProgramRunner& runner, const std::string& text, size_t count, size_t from,
                      std::chrono::milliseconds deadline = 90s) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (runner.count(text, from) < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !runner.waitFor(text, runner.mark(), left)) {
                return runner.count(text, from) >= count;
            }
        }
        return true;
    }

    // The settings file with the saved mode changed, as the mode chooser leaves it.
    void saveMode(ProgramSession& session, int mode) {
        std::string plist = tess::test::readFile(session.settingsPath());
        const std::regex saved("<key>Mode</key>(\\s*)<integer>[0-9]+</integer>");
        ASSERT_TRUE(std::regex_search(plist, saved)) << plist;
        plist = std::regex_replace(plist, saved, "<key>Mode</key>$1<integer>" + std::to_string(mode) + "</integer>");
        ASSERT_TRUE(tess::test::writeFile(session.settingsPath(), plist));
    }

    void requestAsTestViewer(const std::string& line) {
        std::ofstream(testViewerRequests, std::ios::app) << line << "\n";
    }

    tess::test::TempHome viewerHome; // made after the test's own: see SetUp
    Side hubSide;
    Side viewerSide;
    std::unique_ptr<UseSide> restoreHub;
    ProgramSession hub{home};
    ProgramSession viewer{viewerHome};
    tess::test::ProgramRunner viewerDisplay;
    tess::test::ProgramRunner camera;
    hub::test::UploadPeer peer;
    uint16_t cameraPort = 0;
    uint16_t deadPort = 0;
    std::string testViewerRequests;
    std::string testViewerVideo;
};

TEST_F(HubModeProgramE2ETest, TheComputerRelaysAndRecordsItsLanCameraMinimisedOrNot) {
    // The peers: the LAN camera, the B2 peer, the back end.
    deadPort = tess::test::freePort();
    ASSERT_NE(deadPort, 0);
    cameraPort = tess::test::startRtspCamera(camera, {"--user", kCameraUser, "--password", kCameraPassword},
                                             tess::test::testArtifactPath("rtsp-camera.log"));
    ASSERT_NE(cameraPort, 0) << camera.output();
    std::filesystem::create_directories(home.file("b2"));
    ASSERT_TRUE(peer.start(home.file("b2"), kBucket));
    const std::string script = home.file("account.json");
    ASSERT_TRUE(tess::test::writeFile(script, accountScript()));
    testViewerRequests = home.file("test-viewer-requests");
    testViewerVideo = home.file("test-viewer-video");
    ASSERT_TRUE(tess::test::writeFile(testViewerRequests, ""));
    ASSERT_TRUE(hub.startBackend({"--account", script, "--test-viewer-requests", testViewerRequests,
                                  "--test-viewer-video", testViewerVideo}))
        << hub.backend().output();
    tess::test::ProgramRunner& backend = hub.backend();
    const std::string cameraKey = fakeserver::Account::defaultCameraKey();

    // The hub: signed in with the security code, then started again with
    // hub mode saved, as the mode chooser leaves it: the silent sign-in
    // opens the hub main screen, which asks for the camera list.
    ASSERT_NO_FATAL_FAILURE(writeSettings(hub, home.path()));
    ASSERT_NO_FATAL_FAILURE(hub.launch("tessaview-hub-first.log"));
    ASSERT_TRUE(hub.program().waitFor(ProgramSession::kSignInPage)) << hub.program().output();
    ASSERT_NO_FATAL_FAILURE(hub.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    ASSERT_TRUE(backend.waitFor(backend::kHubSignIn)) << "the hub signed in first, with the hub's address id";
    (void)hub.program().stop();
    ASSERT_NO_FATAL_FAILURE(saveMode(hub, 3));
    size_t before = backend.mark();
    ASSERT_NO_FATAL_FAILURE(hub.launch("tessaview-hub.log"));
    ASSERT_TRUE(backend.waitFor(backend::kHubRelogin, before)) << "the silent sign-in in hub mode";
    ASSERT_TRUE(backend.waitFor(backend::kHubCameraList, before)) << "the hub main screen asks for the camera list";
    ASSERT_TRUE(backend.waitFor(backend::kStorageSpaces, before))
        << "hub mode asks for the storage spaces its recorders hand clips over by";
    ASSERT_TRUE(hub.program().waitFor(logged::kRecordingCheck)) << "the hub's tick checks its cameras' recording";
    hub.screenshot("hub-01-main-screen");

    // The camera's row opens its information page, which fetches the
    // storage spaces; its back button returns to the hub main screen.
    before = backend.mark();
    hub.clickAndWait(design::cameraRow(), logged::kCameraInfo);
    ASSERT_TRUE(backend.waitFor(backend::kStorageSpaces, before));
    hub.screenshot("hub-02-camera-information");
    before = backend.mark();
    hub.click(design::backButton());
    ASSERT_TRUE(backend.waitFor(backend::kHubCameraList, before)) << "back on the hub main screen";

    // The viewer: its own home and display, the viewer app chosen, signed in.
    ASSERT_NO_FATAL_FAILURE(startViewerDisplay());
    {
        UseSide on(viewerSide);
        ASSERT_NO_FATAL_FAILURE(writeSettings(viewer, viewerHome.path()));
        ASSERT_NO_FATAL_FAILURE(viewer.launch("tessaview-viewer.log"));
        ASSERT_TRUE(viewer.program().waitFor(ProgramSession::kSignInPage)) << viewer.program().output();
        ASSERT_NO_FATAL_FAILURE(viewer.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        viewer.screenshot("viewer-01-home");
    }
    const uint32_t viewerAddress = lastSignInAddress(backend.output());
    ASSERT_NE(viewerAddress, kHubAddress);

    // The viewer opens the camera: its probe of its copy's address fails, the
    // relay request reaches the hub, which answers and streams.
    {
        UseSide on(viewerSide);
        const size_t opened = viewer.program().mark();
        const size_t before = backend.mark();
        viewer.clickAndWait(design::kFirstTile, logged::kCameraOpened);
        ASSERT_TRUE(backend.waitFor(backend::toViewer(83, "reply", viewerAddress), before))
            << "the hub answers the viewer's start";
        ASSERT_TRUE(viewer.program().waitFor(logged::kPlayerStart, opened)) << viewer.program().output();
        ASSERT_TRUE(viewer.program().waitFor(logged::kFirstKey, opened));
        EXPECT_TRUE(viewer.program().waitFor(logged::kProbe, opened, 1s)) << "the viewer tried its copy's address";
        EXPECT_EQ(viewer.program().output().find(logged::kLocalPlay, opened), std::string::npos) << "and took the relay";
        EXPECT_TRUE(cameraviewtest::livePictureMoves(viewer, "viewer-02-live")) << "the relayed picture plays";
    }
    hub.capture("hub-03-relaying");
    // Leaving the camera stops the relay: the hub's client ends with its stop signal.
    {
        UseSide on(viewerSide);
        const size_t before = backend.mark();
        viewer.click(design::backButton());
        ASSERT_TRUE(backend.waitFor(backend::toViewer(83, "request", viewerAddress), before))
            << "the relay client's stop signal to the viewer";
        viewer.screenshot("viewer-03-left");
    }

    // The first clip: the upload address asked for, the clip stored with
    // the B2 peer and reported; it reads back and decodes.
    ASSERT_TRUE(backend.waitFor(backend::kUploadAddress, 0, 120s));
    ASSERT_TRUE(backend.waitFor(backend::kUploadReport, 0, 120s)) << "a clip stored and reported";
    std::vector<MYJson::Value> uploads = peer.requests();
    ASSERT_GE(uploads.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(expectStoredClipDecodes(uploads[0], cameraKey));
    EXPECT_TRUE(hub.program().waitFor(logged::kRowRecording, 0)) << "the camera's row reads \"Rec\" while it records";
    EXPECT_LT(hub.program().output().find(logged::kRecordingCheck), hub.program().output().find(logged::kRowRecording))
        << "once its recorder had started, \"Idle\" before";
    hub.screenshot("hub-04-recording");

    // Minimised: the tick, the link, a live stream and an upload go on.
    ASSERT_TRUE(tess::test::setWindowState(hub.window(), 3 /* IconicState */));
    ASSERT_TRUE(hub.program().waitFor(logged::kBackground));
    const size_t hubMark = hub.program().mark();
    const size_t backendMark = backend.mark();
    const size_t uploadsBefore = peer.requests().size();
    ASSERT_TRUE(hub.program().waitFor(logged::kRecordingCheck, hubMark)) << "the tick goes on";
    requestAsTestViewer("start 2002");
    const uint32_t testViewer = fakeserver::FakeBackend::kTestViewerAddress;
    ASSERT_TRUE(backend.waitFor(backend::toViewer(83, "reply", testViewer), backendMark))
        << "the hub answers the test viewer's start";
    ASSERT_TRUE(waitForLines(backend, backend::kKeyBlock, 4, backendMark))
        << "groups reach the test viewer; the hub's relay lines:\n" << relayLines(hub.program().output().substr(hubMark));
    const size_t streamed = backend.mark();
    ASSERT_TRUE(backend.waitFor(backend::kTestViewerVideo, streamed)) << "the test viewer wrote what it kept";
    requestAsTestViewer("stop 2002");
    ASSERT_TRUE(backend.waitFor(backend::toViewer(83, "request", testViewer), streamed)) << "the relay's stop signal";
    ASSERT_NO_FATAL_FAILURE(expectRelayedStreamDecodes(readBlocks(testViewerVideo), cameraKey));
    // The viewer program watches the camera again while the hub is minimised.
    {
        UseSide on(viewerSide);
        const size_t opened = viewer.program().mark();
        size_t before = backend.mark();
        viewer.clickAndWait(design::kFirstTile, logged::kCameraOpened);
        ASSERT_TRUE(backend.waitFor(backend::toViewer(83, "reply", viewerAddress), before))
            << "the minimised hub answers the viewer's start";
        ASSERT_TRUE(viewer.program().waitFor(logged::kFirstKey, opened));
        EXPECT_TRUE(cameraviewtest::livePictureMoves(viewer, "viewer-04-live-hub-minimised"));
        before = backend.mark();
        viewer.click(design::backButton());
        ASSERT_TRUE(backend.waitFor(backend::toViewer(83, "request", viewerAddress), before));
    }
    ASSERT_TRUE(backend.waitFor(backend::kUploadReport, backendMark, 150s)) << "a clip stored while minimised";
    uploads = peer.requests();
    ASSERT_GT(uploads.size(), uploadsBefore);
    ASSERT_NO_FATAL_FAILURE(expectStoredClipDecodes(uploads.back(), cameraKey));
    EXPECT_EQ(hub.program().output().find("Disconnect", hubMark), std::string::npos) << "the link stays";
    EXPECT_EQ(backend.count(backend::kHubSignIn, backendMark), 0u) << "no new sign-in while minimised";
    ASSERT_TRUE(tess::test::setWindowState(hub.window(), 1 /* NormalState */));
    ASSERT_TRUE(hub.program().waitFor(logged::kForeground, hubMark));
    hub.screenshot("hub-05-restored");

    for (tess::test::ProgramRunner* program : {&hub.program(), &viewer.program()}) {
        EXPECT_TRUE(program->running());
        EXPECT_EQ(program->output().find("Sanitizer"), std::string::npos);
        EXPECT_EQ(program->output().find("runtime error"), std::string::npos);
        EXPECT_EQ(program->output().find(kCameraPassword), std::string::npos) << "no camera password in a log";
    }
}

} // namespace
