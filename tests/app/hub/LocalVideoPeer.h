// What the local video server's tests share: this computer's camera record
// and key in the account store, a feeder giving the camera server a steady
// stream (key frames, other frames, audio), the python peer
// (inputs/local_video_peer.py), curl, and decryption by openssl.
#pragma once

#include "app/account/AccountData.h"
#include "app/cameramode/CameraServer.h"
#include "app/common/QelUtils.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace localvideotest {

constexpr const char* kCameraKey = "0123456789abcdef";
constexpr const char* kUser = "camuser";
constexpr const char* kPassword = "pass word!";

inline std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) {
        out += static_cast<char>(value);
    }
    return out;
}

inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t at = 0; at + 1 < hex.size(); at += 2) {
        out += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    }
    return out;
}

inline std::string toHex(const std::string& bytes) { return QelUtils::aToHexString(bytes); }

inline uint32_t readU32BE(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// AES-CBC decryption from the zero vector by the openssl program, no padding.
inline std::string opensslDecrypt(const std::string& cipher) {
    if (cipher.empty()) {
        return "";
    }
    const tess::test::RunResult run =
        tess::test::runProgram({"openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", toHex(kCameraKey), "-iv",
                                std::string(32, '0')},
                               cipher);
    EXPECT_EQ(0, run.exitCode);
    return run.output;
}

// The python peer's lines.
inline std::vector<std::string> peer(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"python3", tess::test::inputPath("app/hub", "local_video_peer.py")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const tess::test::RunResult run = tess::test::runProgram(argv);
    EXPECT_EQ(0, run.exitCode);
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the server sent for the request parts (sent as separate segments),
// up to its close.
inline std::string rawExchange(uint16_t port, const std::vector<std::string>& parts) {
    std::vector<std::string> arguments = {"raw", std::to_string(port)};
    for (const std::string& part : parts) {
        arguments.push_back(toHex(part));
    }
    const std::vector<std::string> lines = peer(arguments);
    return lines.empty() ? std::string() : fromHex(lines[0]);
}

// curl -v with the verbose lines on its standard output.
inline tess::test::RunResult curl(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"curl", "-v", "-sS", "--stderr", "-", "--max-time", "30"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tess::test::runProgram(argv);
}

// A connection to the port of the IPv4 address (host order), from the
// loopback address `source` when one is given (another peer of the
// network); -1 when refused.
inline int connectTo(uint16_t port, uint32_t host = INADDR_LOOPBACK, uint32_t source = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && source != 0) {
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr.s_addr = htonl(source);
        EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(own)));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Everything the socket receives until the peer closes, within a deadline;
// `closed` tells whether the close came.
inline std::string readToClose(int fd, bool* closed, int deadlineMs = 20000) {
    std::string received;
    *closed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd watched{fd, POLLIN, 0};
        if (left <= 0 || poll(&watched, 1, static_cast<int>(left)) <= 0) {
            return received;
        }
        const ssize_t count = recv(fd, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            *closed = true;
            return received;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
}

// Exactly count bytes within the deadline; fewer when the peer closed or the deadline passed.
inline std::string readExactly(int fd, size_t count, int deadlineMs = 20000) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    char buffer[4096];
    while (received.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd watched{fd, POLLIN, 0};
        if (left <= 0 || poll(&watched, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        const ssize_t got = recv(fd, buffer, std::min(sizeof(buffer), count - received.size()), 0);
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
    return received;
}

inline bool sendText(int fd, const std::string& text) {
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

using tess::test::waitUntil;

// This computer as a camera: mode 2, its record and key, the picture size.
inline void enterCameraMode() {
    AccountData* account = AccountData::getInstance();
    account->setCurMode(2);
    account->setCameraKey(kCameraKey);
    account->setCameraData(std::string("{\"cameraInfo\":{\"id\":4711,\"type\":1,\"username\":\"") + kUser +
                           "\",\"password\":\"" + kPassword + "\"}}");
    account->setCurWidth(640);
    account->setCurHeight(480);
    account->setSnapshotData(nullptr, 0, 0, 0);
}

inline void leaveCameraMode() {
    AccountData* account = AccountData::getInstance();
    account->setCurMode(0);
    account->setCameraData("");
    account->setCameraKey("");
    account->setSnapshotData(nullptr, 0, 0, 0);
}

// The units the feeder gives the camera server, and the payloads a reader
// gets for them.
struct StreamUnits {
    std::string sps = bytesOf({0x67, 0x64, 0x00, 0x1F, 0xAC, 0xD9, 0x40, 0x50, 0x05, 0xBB});
    std::string pps = bytesOf({0x68, 0xEB, 0xE3, 0xCB});
    std::string idr = std::string(1, '\x65') + std::string(999, '\x11');
    std::string inter = std::string(1, '\x41') + std::string(299, '\x22');
    std::string audio = std::string(37, '\x33'); // not whole cipher blocks
    std::string startCode = bytesOf({0, 0, 0, 1});

    std::string keyPayload() const { return startCode + sps + startCode + pps + startCode + idr; }
    std::string interPayload() const { return startCode + inter; }
    size_t headLength() const { return 589 + sps.size() + pps.size() + 8 + 2; }
};

// Feeds the camera server from a thread of its own: an audio frame every
// 10 ms, another video frame every 50 ms, a key frame every 250 ms.
class StreamFeeder {
public:
    explicit StreamFeeder(CameraServer* server, StreamUnits fed = {})
        : units(std::move(fed)), m_server(server), m_thread([this] { run(); }) {}
    ~StreamFeeder() {
        m_stop.store(true);
        m_thread.join();
    }
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    const StreamUnits units;

private:
    void feed(const std::string& unit) {
        m_server->videoFeed(reinterpret_cast<const uint8_t*>(unit.data()), unit.size(), false, false);
    }
    void run() {
        for (int tick = 0; !m_stop.load(); ++tick) {
            if (tick % 25 == 0) {
                feed(units.sps);
                feed(units.pps);
                feed(units.idr);
            } else if (tick % 5 == 0) {
                feed(units.inter);
            }
            m_server->audioFeed(reinterpret_cast<const uint8_t*>(units.audio.data()), units.audio.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the encoders' pace
        }
    }

    CameraServer* m_server;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace localvideotest
