// The stream reader against a real RTSP camera on loopback (sound and
// picture: two RTP streams over UDP) while the port range it is given is
// half taken: in its lower half every RTCP port (the odd one above each RTP
// port) is held by another socket. Run under LeakSanitizer: nothing of the
// open may be lost.
#include "app/hub/stream/CameraStreamReader.h"

#include "app/video/StreamAddress.h"
#include "tests/app/hub/RtspCameraTest.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using hub::test::RtspCameraTest;

constexpr int kRangePorts = 100;

int bindUdp(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The first port of kRangePorts UDP ports that are all free, below the
// range of outgoing ports; -1 when there is none.
int freeRange() {
    for (int first = 20000; first + kRangePorts < 32768; first += kRangePorts) {
        std::vector<int> probes;
        for (int port = first; port < first + kRangePorts; ++port) {
            const int fd = bindUdp(port);
            if (fd < 0) {
                break;
            }
            probes.push_back(fd);
        }
        const bool free = probes.size() == static_cast<size_t>(kRangePorts);
        for (int fd : probes) {
            close(fd);
        }
        if (free) {
            return first;
        }
    }
    return -1;
}

TEST_F(RtspCameraTest, ReaderOpensOverUdpWhereHalfTheRtcpPortsAreTaken) {
    ASSERT_TRUE(startRtspCamera(hub::test::kPassword));
    const int first = freeRange();
    ASSERT_GE(first, 0);
    std::vector<int> held;
    for (int port = first + 1; port < first + kRangePorts / 2; port += 2) {
        held.push_back(bindUdp(port));
        ASSERT_GE(held.back(), 0) << port;
    }
    const std::string url = "rtsp://cam:p%40ss%3A%2Fword@127.0.0.1:" + std::to_string(port) + "/live";
    const std::vector<hub::StreamOption> options = {{"min_port", std::to_string(first)},
                                                    {"max_port", std::to_string(first + kRangePorts - 1)},
                                                    {"rtsp_transport", "udp"},
                                                    {"timeout", "5000000"},
                                                    {"protocol_whitelist", streamProtocolWhitelist()}};
    {
        hub::CameraStreamReader reader;
        ASSERT_EQ(reader.open(url, options, [] { return true; }, "camera", false), hub::CameraStreamReader::Opened);
        t_VideoHeader header{};
        const CameraStreams streams = reader.chooseStreams(&header);
        EXPECT_GE(streams.videoIndex, 0);
        EXPECT_GE(streams.audioIndex, 0);
        int packets = 0;
        EXPECT_EQ(reader.readPackets([&](hub::CameraStreamReader::Packet&) { return ++packets < 10; }), 0);
        EXPECT_EQ(packets, 10) << "the stream flows over UDP";
    }
    for (int fd : held) {
        close(fd);
    }
}

} // namespace
