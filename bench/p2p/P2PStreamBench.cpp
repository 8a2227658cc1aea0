// Stream throughput of the peer-to-peer transport over loopback, against
// bare sendto/recvfrom of 1397-byte datagrams (the size of one response-
// data packet) in the same run. Bytes are delivered payload bytes.
//
// BM_P2PStream: a viewer (41527) and a camera side (41528) in this process,
// linked by a small rendezvous of the bench's own on 127.0.0.1:9000 and
// 9001 (registration, then peer-ready to both sides: a direct path); the
// camera is fed live records of 8 KiB while at most `window` bytes are
// ahead of what the viewer delivered, and an iteration ends once 1 MiB has
// come out. BM_BareDatagrams: the same bytes as 1397-byte datagrams from
// one loopback socket to another, with the same window.
//
// The transport binds fixed ports, so run it in a network of its own:
//   unshare -rn sh -c 'ip link set lo up; build-release/bench/tess_p2p_bench
//     --benchmark_out=p2p.json > /dev/null'
// (the transport's trace lines go to standard output; the figures to the file).
#include "app/common/Globals.h"
#include "app/p2p/P2PClient.h"
#include "app/p2p/P2PPacket.h"
#include "bench/LogAside.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kIterationBytes = 1 << 20;
constexpr size_t kRecordBytes = 8192;
constexpr uint32_t kViewerId = 100;
constexpr uint32_t kCameraId = 101;
constexpr uint32_t kStreamCamera = 77;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int boundSocket(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(port);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// Delivered bytes, and a wait for more.
class CountingOutlet : public p2p::RecordOutlet {
public:
    void liveRecord(const std::string& record) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytes += record.size();
        }
        more.notify_all();
    }
    void storedRecord(uint32_t, const std::string&) override {}
    size_t delivered() {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
    void waitPast(size_t seen) {
        std::unique_lock<std::mutex> lock(mutex);
        more.wait_for(lock, std::chrono::milliseconds(20), [&] { return bytes > seen; });
    }

private:
    std::mutex mutex;
    std::condition_variable more;
    size_t bytes = 0;
};

// Registration by port (41527 the viewer, 41528 the camera side) and, on a
// connect request, peer-ready to both sides with the other's address.
class MiniRendezvous {
public:
    MiniRendezvous() : main(boundSocket(p2p::kServerPort)), second(boundSocket(p2p::kServerPort + 1)) {
        thread = std::thread([this] { run(); });
    }
    ~MiniRendezvous() {
        done = true;
        thread.join();
        ::close(main);
        ::close(second);
    }

private:
    static uint32_t idOf(int port) { return port == p2p::kBasePort ? kViewerId : kCameraId; }
    void send(const std::string& packet, int port) {
        sockaddr_in to = loopback(port);
        ::sendto(main, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void run() {
        char buffer[2048];
        while (!done) {
            pollfd wait[2] = {{main, POLLIN, 0}, {second, POLLIN, 0}};
            if (::poll(wait, 2, 50) <= 0) {
                continue;
            }
            if (wait[1].revents & POLLIN) {
                (void)::recv(second, buffer, sizeof buffer, 0);
            }
            if (!(wait[0].revents & POLLIN)) {
                continue;
            }
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(main, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got < static_cast<ssize_t>(p2p::kHeaderSize)) {
                continue;
            }
            const int port = ntohs(from.sin_port);
            const uint8_t type = static_cast<uint8_t>(buffer[0]);
            if (type == p2p::kRegister) {
                send(p2p::header(p2p::kRegisterDone, 0, idOf(port)) + std::string("\x7F\0\0\x01", 4) +
                         p2p::u16(static_cast<uint16_t>(port)) + std::string(1, '\x01'),
                     port);
            } else if (type == p2p::kConnectRequest) {
                // The asking viewer first, so it knows the camera side before
                // that side's remote-ready can reach it.
                for (int to : {p2p::kBasePort, p2p::kBasePort + 1}) {
                    const int other = to == p2p::kBasePort ? p2p::kBasePort + 1 : p2p::kBasePort;
                    send(p2p::header(p2p::kPeerReady, 0, idOf(to)) + std::string("\x7F\0\0\x01", 4) +
                             p2p::u16(static_cast<uint16_t>(other)) + p2p::u32(idOf(other)),
                         to);
                }
            }
        }
    }

    int main;
    int second;
    std::atomic<bool> done{false};
    std::thread thread;
};

template <class Condition>
bool waitFor(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string record(uint8_t type) {
    std::string data(1, static_cast<char>(type));
    data += p2p::u32(kStreamCamera);
    data += p2p::u32(static_cast<uint32_t>(kRecordBytes - 9));
    data.resize(kRecordBytes, 'v');
    return data;
}

void BM_P2PStream(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    const size_t window = static_cast<size_t>(state.range(0));
    SRCADDRID = 1;
    MiniRendezvous rendezvous;
    CountingOutlet delivered;
    p2p::P2PClient::Options options;
    options.records = &delivered;
    p2p::P2PClient viewer("127.0.0.1", p2p::kServerPort, 0, options);
    p2p::P2PClient camera("127.0.0.1", p2p::kServerPort, 1);
    if (!waitFor([&] { return viewer.checkIsConnect() && camera.checkIsConnect(); }) ||
        !viewer.connectToPeer(kCameraId) ||
        !waitFor([&] { return viewer.checkConnectStatus(kCameraId) == 2; })) {
        state.SkipWithError("no link (are the ports 9000, 41527 and 41528 free?)");
        return;
    }
    viewer.sentRequestToPeer(kCameraId, 1, 1);
    if (!waitFor([&] { return camera.servedStreamCount() == 1; })) {
        state.SkipWithError("no stream");
        return;
    }
    camera.sendP2PData(1, record(1));
    size_t fed = kRecordBytes;
    const std::string packet = record(3);
    for (auto _ : state) {
        const size_t goal = delivered.delivered() + kIterationBytes;
        while (delivered.delivered() < goal) {
            const size_t seen = delivered.delivered();
            if (fed > seen + window) {
                delivered.waitPast(seen);
                continue;
            }
            camera.sendP2PData(1, packet);
            fed += packet.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kIterationBytes));
}
BENCHMARK(BM_P2PStream)->Arg(64 << 10)->Arg(512 << 10)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareDatagrams(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    const size_t window = static_cast<size_t>(state.range(0));
    const int receiver = boundSocket(0);
    sockaddr_in to{};
    socklen_t length = sizeof to;
    ::getsockname(receiver, reinterpret_cast<sockaddr*>(&to), &length);
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::atomic<size_t> received{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buffer[p2p::kResponseDatagramSize];
        while (!done) {
            pollfd wait = {receiver, POLLIN, 0};
            if (::poll(&wait, 1, 50) > 0) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t got = ::recvfrom(receiver, buffer, sizeof buffer, 0,
                                               reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (got > 0) {
                    received += static_cast<size_t>(got);
                }
            }
        }
    });
    const std::string datagram(p2p::kResponseDatagramSize, 'd');
    size_t sent = 0;
    for (auto _ : state) {
        const size_t goal = received + kIterationBytes;
        size_t lastSeen = received;
        auto lastProgress = std::chrono::steady_clock::now();
        while (received < goal) {
            if (sent > received + window) {
                // Datagrams the receive buffer had no room for never come:
                // after a pause without progress they count as gone.
                const auto now = std::chrono::steady_clock::now();
                if (received != lastSeen) {
                    lastSeen = received;
                    lastProgress = now;
                } else if (now - lastProgress > std::chrono::milliseconds(2)) {
                    sent = received;
                }
                std::this_thread::yield();
                continue;
            }
            ::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            sent += datagram.size();
        }
    }
    done = true;
    reader.join();
    ::close(sender);
    ::close(receiver);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kIterationBytes));
}
BENCHMARK(BM_BareDatagrams)->Arg(64 << 10)->Arg(512 << 10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
