// The direct video link's throughput: a device thread on loopback serves
// the stream header and records of one size (after reading "GET_VIDEO"),
// and LinuxTcpClient cuts them and hands every body to a view that counts
// the bytes. Bytes are record bodies.
//
// The machine may be shared, so each run carries its own reference:
// BM_BareLoopbackRead reads the same bytes from the same kind of device
// thread with plain recv calls into a 16 KiB buffer, nothing cut or copied.
// Compare the link with it, not with figures from another run.
#include "app/lan/LanStream.h"
#include "app/lan/LinuxTcpClient.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/Session.h"
#include "engine/base/Scheduler.h"
#include "bench/LogAside.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr size_t kStreamBytes = 64u * 1024u * 1024u;

std::string streamOf(size_t recordSize, size_t* bodyBytes) {
    std::string stream = lanstream::buildHeaderRecord(std::string(600, 'h'));
    const std::string record = lanstream::buildDataRecord(lanstream::kDataRecord, std::string(recordSize, 'b'));
    *bodyBytes = 0;
    while (*bodyBytes < kStreamBytes) {
        stream += record;
        *bodyBytes += recordSize;
    }
    return stream;
}

// One viewer's connection on an ephemeral loopback port: reads the request
// when asked, writes the bytes, closes.
class Device {
public:
    Device(const std::string& bytes, bool readRequest) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this, &bytes, readRequest] {
            const int viewer = accept(listener, nullptr, nullptr);
            if (readRequest) {
                char request[lanstream::kVideoRequestSize];
                size_t got = 0;
                while (got < sizeof request) {
                    const ssize_t n = recv(viewer, request + got, sizeof request - got, 0);
                    if (n <= 0) {
                        break;
                    }
                    got += static_cast<size_t>(n);
                }
            }
            size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = send(viewer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
            close(viewer);
        });
    }
    ~Device() {
        thread.join();
        close(listener);
    }
    int port = 0;

private:
    int listener = -1;
    std::thread thread;
};

class CountingView : public netlink::CameraViewLink {
public:
    int getCameraId() override { return 1; }
    void pushVideoPacket(const std::string& packet, bool /*isKey*/) override {
        std::lock_guard<std::mutex> lock(mutex);
        bytes += packet.size();
        if (bytes >= target) {
            done.notify_all();
        }
    }
    void waitFor(size_t total) {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return bytes >= total; });
    }
    void reset(size_t total) {
        std::lock_guard<std::mutex> lock(mutex);
        bytes = 0;
        target = total;
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    size_t bytes = 0;
    size_t target = 0;
};

void BM_DirectLink(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    size_t bodyBytes = 0;
    const std::string stream = streamOf(static_cast<size_t>(state.range(0)), &bodyBytes);
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus(nullptr);
    LinuxNetMgr link(&bus);
    const std::unique_ptr<netlink::Session> session = netlink::makeLinkSession(&link, nullptr, &bus, &scheduler);
    CountingView view;
    link.setVideoPlayView(&view);
    for (auto _ : state) {
        view.reset(bodyBytes);
        Device device(stream, true);
        LinuxTcpClient client(session.get(), &bus, &scheduler);
        (void)client.init("127.0.0.1", device.port);
        view.waitFor(bodyBytes);
    }
    link.setVideoPlayView(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bodyBytes));
}

void BM_BareLoopbackRead(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    size_t bodyBytes = 0;
    const std::string stream = streamOf(static_cast<size_t>(state.range(0)), &bodyBytes);
    std::string buffer(LinuxTcpClient::kReadBufferSize, '\0');
    for (auto _ : state) {
        Device device(stream, false);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        int size = LinuxTcpClient::kReceiveBufferSize;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(device.port));
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        size_t total = 0;
        while (total < stream.size()) {
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                break;
            }
            total += static_cast<size_t>(n);
        }
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bodyBytes));
}

// Record sizes: audio-sized chunks, a typical key frame slice, the largest read.
BENCHMARK(BM_DirectLink)->Arg(256)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLoopbackRead)->Arg(256)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
