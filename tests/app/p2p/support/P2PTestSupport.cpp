/*
 * Builds the packets the peer-to-peer tests feed to a client, records what the client sends and
 * delivers, and runs a test again in a network namespace of its own. The datagram builders go
 * through packet(), which puts the header in front of a payload joined from fixed-width fields.
 * The two recorders guard their state with a lock and hand out copies, so a test can read while
 * another thread is still adding. For the namespace, rerunInOwnNetwork() starts this same program
 * with one test selected and a variable set; inOwnNetwork() sees the variable in the child, where
 * the test's body then runs.
 */
#include "tests/app/p2p/support/P2PTestSupport.h"

#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace p2ptest {

namespace {

// inOwnNetwork() looks at the variable's presence, not its value. The child has to see it, or it
// would start itself again without end.
constexpr const char* kNamespaceVariable = "TESS_P2P_OWN_NETWORK";

} // namespace

// The string is filled byte by byte, so zeros are kept: bytes({0, 200}) has length 2. Values above
// 255 lose their upper bits.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) {
        out.push_back(static_cast<char>(value));
    }
    return out;
}

std::string packet(uint8_t type, uint32_t source, uint32_t destination, const std::string& payload) {
    return p2p::header(type, source, destination) + payload;
}

static std::string addressBytes(const std::string& address) {
    in_addr parsed{};
    ::inet_pton(AF_INET, address.c_str(), &parsed);
    return std::string(reinterpret_cast<const char*>(&parsed), 4);
}

std::string registerDone(uint32_t id, const std::string& address, uint16_t port, uint8_t nat) {
    return packet(p2p::kRegisterDone, 0, id, addressBytes(address) + p2p::u16(port) + bytes({nat}));
}

std::string peerAddressPacket(uint8_t type, const std::string& address, uint16_t port, uint32_t peerId) {
    return packet(type, 0, 0, addressBytes(address) + p2p::u16(port) + p2p::u32(peerId));
}

std::string namedPeer(uint8_t type, uint32_t source, uint32_t peerId) {
    return packet(type, source, 0, p2p::u32(peerId));
}

// Four zero bytes stand where peerAddressPacket() has the address, so port and peer id keep the
// same offsets in both payloads.
std::string detectInternal(uint16_t localPort, uint32_t peerId) {
    return packet(p2p::kDetectInternalPeer, 0, 0, p2p::u32(0) + p2p::u16(localPort) + p2p::u32(peerId));
}

std::string dataRequest(uint32_t requester, uint32_t destination, uint32_t sourceId, uint32_t cookieId) {
    return packet(p2p::kDataRequest, requester, destination, p2p::u32(sourceId) + p2p::u32(cookieId));
}

// The payload has no length field for the chunk: it is whatever follows the cookie id and the
// position.
std::string responseData(uint32_t source, uint32_t destination, uint32_t cookieId, uint32_t position,
                         const std::string& chunk) {
    return packet(p2p::kResponseData, source, destination,
                  p2p::u32(cookieId) + p2p::u32(position) + chunk);
}

std::string dataConfirm(uint32_t source, uint32_t destination, uint32_t cookieId, uint32_t position,
                        uint32_t lost) {
    return packet(p2p::kDataConfirm, source, destination,
                  p2p::u32(cookieId) + p2p::u32(position) + p2p::u32(lost));
}

std::string cookieOnly(uint8_t type, uint32_t source, uint32_t destination, uint32_t cookieId) {
    return packet(type, source, destination, p2p::u32(cookieId));
}

// A record has no datagram header. The type takes one byte, so the camera id starts at offset 1,
// where CollectingOutlet reads it back.
std::string liveRecord(uint8_t type, uint32_t cameraId, const std::string& data) {
    return std::string(1, static_cast<char>(type)) + p2p::u32(cameraId) +
           p2p::u32(static_cast<uint32_t>(data.size())) + data;
}

// ---------------------------------------------------------------------------

p2p::PeerSocket::Outlet SentDatagrams::outlet() {
    // The function holds a pointer to this recorder, which therefore has to outlive the client
    // using it. Returning true reports each datagram as sent.
    return [this](const std::string& packet, const std::string& address, int port) {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back({packet, address, port});
        return true;
    };
}

std::vector<Datagram> SentDatagrams::all() {
    std::lock_guard<std::mutex> lock(mutex);
    return sent;
}

std::vector<Datagram> SentDatagrams::ofType(uint8_t type) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Datagram> found;
    for (const Datagram& datagram : sent) {
        if (datagram.type() == type) {
            found.push_back(datagram);
        }
    }
    return found;
}

size_t SentDatagrams::count() {
    std::lock_guard<std::mutex> lock(mutex);
    return sent.size();
}

void SentDatagrams::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    sent.clear();
}

void CollectingOutlet::liveRecord(const std::string& record) {
    records.change([&](Records& all) {
        all.live.push_back(record);
        all.liveBytes += record.size();
        // A record too short for its header still counts in the totals but belongs to no camera,
        // which keeps readU32 inside the string. liveOf() applies the same test, so its list and
        // liveCountOf() agree.
        if (record.size() >= p2p::kHeaderSize) {
            ++all.liveCountByCamera[p2p::readU32(record, 1)];
        }
    });
}

void CollectingOutlet::storedRecord(uint32_t /*peerId*/, const std::string& payload) {
    records.change([&](Records& all) { all.stored.push_back(payload); });
}

std::vector<std::string> CollectingOutlet::live() {
    return records.read([](const Records& all) { return all.live; });
}

std::vector<std::string> CollectingOutlet::stored() {
    return records.read([](const Records& all) { return all.stored; });
}

size_t CollectingOutlet::liveCount() {
    return records.read([](const Records& all) { return all.live.size(); });
}

size_t CollectingOutlet::liveBytes() {
    return records.read([](const Records& all) { return all.liveBytes; });
}

size_t CollectingOutlet::liveCountOf(uint32_t cameraId) {
    return records.read([&](const Records& all) {
        auto found = all.liveCountByCamera.find(cameraId);
        return found == all.liveCountByCamera.end() ? size_t{0} : found->second;
    });
}

std::vector<std::string> CollectingOutlet::liveOf(uint32_t cameraId) {
    return records.read([&](const Records& all) {
        std::vector<std::string> found;
        for (const std::string& record : all.live) {
            if (record.size() >= p2p::kHeaderSize && p2p::readU32(record, 1) == cameraId) {
                found.push_back(record);
            }
        }
        return found;
    });
}

// The options refer to both recorders without owning them, so they have to live as long as the
// client built from the options.
p2p::P2PClient::Options detachedOptions(SentDatagrams& sent, p2p::RecordOutlet* records) {
    p2p::P2PClient::Options options;
    options.startSocket = false;
    options.outlet = sent.outlet();
    options.records = records;
    return options;
}

// ---------------------------------------------------------------------------

bool inOwnNetwork() { return std::getenv(kNamespaceVariable) != nullptr; }

::testing::AssertionResult rerunInOwnNetwork() {
    // GoogleTest has a current test only while one is running, so this has to be called from a
    // test's body or fixture.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    char self[4096] = {};
    // readlink writes no terminating zero. One byte is held back and the array starts zeroed, so
    // the path ends properly.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return ::testing::AssertionFailure() << "no path to the test program";
    }
    const tess::test::RunResult result =
        tess::test::runProgram({"unshare", "-rn", self, "--gtest_filter=" + name}, "",
                               {std::string(kNamespaceVariable) + "=1"});
    // Exit code 0 alone proves little: a filter that matches nothing and a skipped test give it
    // too. The summary line shows that one test really passed.
    if (result.exitCode == 0 && result.output.find("[  PASSED  ] 1 test") != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    // The end of the run is where a failure explains itself.
    const size_t keep = 20000;
    const std::string tail =
        result.output.size() > keep ? result.output.substr(result.output.size() - keep) : result.output;
    return ::testing::AssertionFailure() << name << " in its own network exited with "
                                         << result.exitCode << ":\n" << tail;
}

bool ip(const std::vector<std::string>& arguments) {
    // An ordinary user's PATH often lacks /usr/sbin, so the full path is tried first.
    std::vector<std::string> argv = {::access("/usr/sbin/ip", X_OK) == 0 ? "/usr/sbin/ip" : "ip"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tess::test::runTool(argv);
}

bool bringUpLoopback() { return ip({"link", "set", "lo", "up"}); }

// Stops the server also when a failed assertion makes the test return early.
FakeRendezvous::~FakeRendezvous() {
    if (runner.running()) {
        runner.stop();
    }
}

bool FakeRendezvous::start(const std::vector<std::string>& arguments, const std::string& logName) {
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // With -u Python does not buffer its output, so "listening" arrives as soon as it is printed.
    // Waiting for it means the caller can connect at once.
    std::vector<std::string> argv = {python, "-u",
                                     tess::test::sourceRoot() + "/tests/app/p2p/support/fake_rendezvous.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runner.start(argv, tess::test::artifactPath(logName)) && runner.waitFor("listening");
}

} // namespace p2ptest
