// The HTTP client against one nginx on loopback, started by the benchmark:
// 1,000 small GETs through the queue (send), and one 64 MB GET, each timed
// from the first send to the last answer delivered on the main thread.
// The references run in the same process against the same nginx and URLs:
// the curl program fetching the 1,000 URLs in one run (reusing its
// connection, as curl does), the same with "Connection: close" (a new
// connection per request, as the client makes), and curl fetching the
// 64 MB file to /dev/null, beside one copy of 64 MB into fresh memory. Wall time is what counts here (UseRealTime): the
// work is spread over the network thread, nginx and curl's process.
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "tests/support/NginxServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using tess::network::HttpClient;
using tess::network::HttpRequest;
using tess::network::HttpResponse;

constexpr int kSmallRequests = 1000;
constexpr size_t kSmallFileBytes = 1024;
constexpr size_t kLargeFileBytes = 64u * 1024 * 1024;

struct Server {
    Server() {
        std::string small(kSmallFileBytes, 'x');
        std::string large(kLargeFileBytes, '\0');
        for (size_t i = 0; i < large.size(); ++i) {
            large[i] = static_cast<char>((i * 2654435761u) >> 24);
        }
        ready = tess::test::writeFile(nginx.root() + "/small.txt", small) &&
                tess::test::writeFile(nginx.root() + "/large.bin", large) && nginx.start();
        if (!ready) {
            std::fprintf(stderr, "nginx did not start: %s\n", nginx.lastError().c_str());
            return;
        }
        // curl's configuration files: the 1,000 URLs, each to /dev/null.
        std::string urls;
        for (int i = 0; i < kSmallRequests; ++i) {
            urls += "url = \"" + nginx.url("/small.txt?" + std::to_string(i)) + "\"\noutput = \"/dev/null\"\n";
        }
        curlConfig = nginx.folder() + "/urls.curl";
        ready = tess::test::writeFile(curlConfig, urls);
    }
    tess::test::NginxServer nginx;
    std::string curlConfig;
    bool ready = false;
};

// The one nginx of the run; null (and the benchmark skipped) when it did not start.
Server* readyServer(benchmark::State& state) {
    static Server instance;
    if (!instance.ready) {
        state.SkipWithError("nginx did not start");
        return nullptr;
    }
    return &instance;
}

// Runs scheduler passes until the count of answers reaches the target.
void pumpUntilDelivered(const int& delivered, int target) {
    tess::Scheduler* scheduler = tess::Director::getInstance()->getScheduler();
    while (delivered < target) {
        scheduler->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Each iteration sends every URL with send and runs the scheduler until
// all answers were delivered; false (the benchmark skipped) when one failed
// or the bytes do not add up.
bool timeClientGets(benchmark::State& state, const std::vector<std::string>& urls, size_t expectedBytes) {
    HttpClient* client = HttpClient::getInstance();
    for (auto _ : state) {
        int delivered = 0;
        size_t bytes = 0;
        bool failed = false;
        for (const std::string& url : urls) {
            auto* request = new HttpRequest();
            request->setRequestType(HttpRequest::Type::GET);
            request->setUrl(url.c_str());
            request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
                ++delivered;
                bytes += response->getResponseData()->size();
                failed = failed || !response->isSucceed();
            });
            client->send(request);
            request->release();
        }
        pumpUntilDelivered(delivered, static_cast<int>(urls.size()));
        if (failed || bytes != expectedBytes) {
            state.SkipWithError("a transfer failed");
            return false;
        }
    }
    return true;
}

void BM_ClientThousandSmallGets(benchmark::State& state) {
    Server* s = readyServer(state);
    if (!s) {
        return;
    }
    std::vector<std::string> urls;
    for (int i = 0; i < kSmallRequests; ++i) {
        urls.push_back(s->nginx.url("/small.txt?" + std::to_string(i)));
    }
    if (timeClientGets(state, urls, kSmallRequests * kSmallFileBytes)) {
        state.SetItemsProcessed(state.iterations() * kSmallRequests);
    }
}
BENCHMARK(BM_ClientThousandSmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();

void runCurl(benchmark::State& state, const std::vector<std::string>& argv) {
    for (auto _ : state) {
        if (!tess::test::runTool(argv)) {
            state.SkipWithError("curl failed");
            return;
        }
    }
}

void BM_CurlThousandSmallGets(benchmark::State& state) {
    Server* s = readyServer(state);
    if (!s) {
        return;
    }
    runCurl(state, {"curl", "-s", "-f", "-K", s->curlConfig});
    state.SetItemsProcessed(state.iterations() * kSmallRequests);
}
BENCHMARK(BM_CurlThousandSmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlThousandSmallGetsNewConnectionEach(benchmark::State& state) {
    Server* s = readyServer(state);
    if (!s) {
        return;
    }
    runCurl(state, {"curl", "-s", "-f", "-H", "Connection: close", "-K", s->curlConfig});
    state.SetItemsProcessed(state.iterations() * kSmallRequests);
}
BENCHMARK(BM_CurlThousandSmallGetsNewConnectionEach)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientOne64MBGet(benchmark::State& state) {
    Server* s = readyServer(state);
    if (!s) {
        return;
    }
    if (timeClientGets(state, {s->nginx.url("/large.bin")}, kLargeFileBytes)) {
        state.SetBytesProcessed(state.iterations() * kLargeFileBytes);
    }
}
BENCHMARK(BM_ClientOne64MBGet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlOne64MBGet(benchmark::State& state) {
    Server* s = readyServer(state);
    if (!s) {
        return;
    }
    runCurl(state, {"curl", "-s", "-f", "-o", "/dev/null", s->nginx.url("/large.bin")});
    state.SetBytesProcessed(state.iterations() * kLargeFileBytes);
}
BENCHMARK(BM_CurlOne64MBGet)->Unit(benchmark::kMillisecond)->UseRealTime();

// One copy of the 64 MB body into memory taken fresh for it, as the client
// must make: the second half of the 64 MB GET's reference (curl writes to
// /dev/null from one reused buffer).
void BM_OneCopyOf64MBIntoFreshMemory(benchmark::State& state) {
    const std::vector<char> body(kLargeFileBytes, 'x');
    for (auto _ : state) {
        std::vector<char> copy;
        copy.reserve(body.size());
        copy.insert(copy.end(), body.begin(), body.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * kLargeFileBytes);
}
BENCHMARK(BM_OneCopyOf64MBIntoFreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The curl program's own start, to read the 64 MB reference against.
void BM_CurlStartup(benchmark::State& state) {
    runCurl(state, {"curl", "--version"});
}
BENCHMARK(BM_CurlStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
