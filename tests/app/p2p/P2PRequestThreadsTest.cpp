// The camera view's thread replaces and closes the current request while
// the receive thread hands chunks to it and runs the timers: no request is
// used after it was replaced, and every chunk meets either the request of
// its cookie or an answer for a stale one. Run under both sanitizer builds.
#include "app/p2p/HttpRequest.h"
#include "app/p2p/P2PClient.h"
#include "tests/app/p2p/support/P2PTestSupport.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/StdoutCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace p2ptest;

constexpr uint32_t kOwnId = 7;
constexpr uint32_t kCamera = 77;

TEST(P2PRequestThreads, ViewReplacesAndClosesRequestsWhileChunksArrive) {
    tess::test::ScopedRegistration<netlink::NetRegistry> savedNet(netlink::registry());
    ModeAccount account;
    netlink::registry().account = &account;
    SentDatagrams sent;
    CollectingOutlet records;
    p2p::P2PClient client(kServer, kServerPort, 0, detachedOptions(sent, &records));
    client.handle_receive(registerDone(kOwnId, "203.0.113.5", 40001, 1), kServer, kServerPort);
    ASSERT_TRUE(client.connectToPeer(kCamera));
    client.handle_receive(namedPeer(p2p::kServerRelayReady, 0, kCamera), kServer, kServerPort);

    std::atomic<uint32_t> cookie{1};
    std::atomic<bool> done{false};
    const std::string chunk = liveRecord(3, 5, std::string(p2p::kChunkSize - 9, 'c'));
    (void)tess::test::captureStdout([&] {
        client.sentRequestToPeer(kCamera, 1, cookie);
        // The receive thread: chunks of the current cookie and of older ones.
        std::thread receiver([&] {
            uint32_t position = 0;
            while (!done) {
                const uint32_t now = cookie;
                for (uint32_t which : {now, now - 1}) {
                    client.handle_receive(responseData(kCamera, kOwnId, which, position, chunk), kServer,
                                          kServerPort);
                }
                position += p2p::kChunkSize;
                client.runTimers();
            }
        });
        for (int round = 0; round < 300; ++round) {
            const uint32_t next = ++cookie;
            client.sentRequestToPeer(kCamera, round % 5 == 0 ? 2 : 1, next);
            if (round % 3 == 0) {
                client.sendPausePeer(kCamera, true, next);
            }
            if (round % 7 == 0) {
                client.requestClosed(kCamera, next);
            }
            client.withCurrentRequest([&](p2p::HttpRequest* request) {
                ASSERT_NE(request, nullptr);
                EXPECT_EQ(request->getCookieId(), next);
            });
        }
        done = true;
        receiver.join();
    });
    // Every record that came out is a whole one of the stream's chunks.
    for (const std::string& record : records.live()) {
        EXPECT_EQ(record, chunk);
    }
    EXPECT_GT(sent.ofType(p2p::kRequestClosed).size(), 0u);
}

} // namespace
