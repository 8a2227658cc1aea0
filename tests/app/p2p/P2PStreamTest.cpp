// The data stream without a socket: the serving side's chunks, ring and flow
// control, the receiving side's reassembly and confirms, and the client's
// two stream tables, with every datagram handed in and read back.
#include "app/common/Globals.h"
#include "app/p2p/HttpRequest.h"
#include "app/p2p/P2PClient.h"
#include "app/p2p/PeerResponse.h"
#include "engine/base/Clock.h"
#include "tests/app/p2p/support/P2PTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/StdoutCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace p2ptest;

constexpr uint32_t kOwnId = 7;
constexpr uint32_t kViewer = 5;
constexpr uint32_t kCookie = 33;
constexpr uint32_t kCamera = 77;
constexpr size_t kChunk = p2p::kChunkSize;

std::string filled(size_t length, char value) { return std::string(length, value); }

class P2PStreamTest : public ::testing::Test {
protected:
    P2PStreamTest() {
        netlink::registry().account = &account;
        p2p::registry().hub = &hub;
    }
    ~P2PStreamTest() override {
        client.reset();
        tess::Clock::useSystem();
    }

    // A registered client of the type, with `peer` introduced by the relay.
    p2p::P2PClient& make(uint8_t type, uint32_t peer = kViewer) {
        client = std::make_unique<p2p::P2PClient>(kServer, kServerPort, type,
                                                  detachedOptions(sent, &records));
        fromServer(registerDone(kOwnId, "203.0.113.5", 40001, 1));
        if (type == 0) {
            EXPECT_TRUE(client->connectToPeer(peer));
        }
        fromServer(namedPeer(p2p::kServerRelayReady, 0, peer));
        sent.clear();
        return *client;
    }
    void fromServer(const std::string& packet) { client->handle_receive(packet, kServer, kServerPort); }
    // The stream positions of the response-data packets sent so far.
    std::vector<uint32_t> sentPositions() {
        std::vector<uint32_t> positions;
        for (const Datagram& datagram : sent.ofType(p2p::kResponseData)) {
            positions.push_back(p2p::readU32(datagram.packet, p2p::kChunkPositionOffset));
        }
        return positions;
    }
    // A serving stream for kViewer, its cookie kCookie, source 1.
    p2p::PeerResponse* served() {
        p2p::PeerResponse* stream = nullptr;
        client->withServedStream(p2p::streamKey(kViewer, kCookie),
                                 [&](p2p::PeerResponse* found) { stream = found; });
        return stream;
    }
    // One record per chunk: the first of type `lead`, the others of type 3.
    static void feedChunks(p2p::PeerResponse& stream, size_t chunks, char fill, char lead = '\x01') {
        for (size_t chunk = 0; chunk < chunks; ++chunk) {
            stream.handle_read(std::string(1, chunk == 0 ? lead : '\x03') + filled(kChunk - 1, fill));
        }
    }
    p2p::PeerResponse& serving() {
        make(1);
        fromServer(dataRequest(kViewer, kOwnId, 1, kCookie));
        EXPECT_NE(served(), nullptr);
        return *served();
    }

    tess::test::ScopedRegistration<netlink::NetRegistry> savedNet{netlink::registry()};
    tess::test::ScopedRegistration<p2p::P2PRegistry> savedP2P{p2p::registry()};
    ModeAccount account;
    CountingHub hub;
    SentDatagrams sent;
    CollectingOutlet records;
    std::unique_ptr<p2p::P2PClient> client;
};

// ----- The serving side ----------------------------------------------------------------

TEST_F(P2PStreamTest, NewStreamWaitsForARecordThatBeginsWithOne) {
    p2p::PeerResponse& stream = serving();
    stream.handle_read("\x02" + filled(2000, 'a'));
    stream.handle_read("\x03" + filled(2000, 'b'));
    EXPECT_EQ(sent.count(), 0u);
    EXPECT_TRUE(stream.getIsDropping());
    stream.handle_read("\x01" + filled(999, 'h'));
    EXPECT_EQ(sent.count(), 0u); // 1000 bytes: no whole chunk yet
    stream.handle_read("\x02" + filled(379, 'k'));
    const std::vector<Datagram> chunks = sent.ofType(p2p::kResponseData);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].packet.size(), p2p::kResponseDatagramSize);
    EXPECT_EQ(chunks[0].packet.substr(0, 17),
              packet(p2p::kResponseData, kOwnId, kViewer, p2p::u32(kCookie) + p2p::u32(0)));
    EXPECT_EQ(chunks[0].packet.substr(17), "\x01" + filled(999, 'h') + "\x02" + filled(379, 'k'));
    EXPECT_EQ(chunks[0].address, kServer); // back the way the request came
}

TEST_F(P2PStreamTest, RingRefusesTheThousandthUnconfirmedChunkUntilTenAreFreed) {
    p2p::PeerResponse& stream = serving();
    std::string output = tess::test::captureStdout([&] { feedChunks(stream, 1000, 'r'); });
    EXPECT_EQ(sent.ofType(p2p::kResponseData).size(), 999u);
    EXPECT_TRUE(stream.getIsBufferFull());
    EXPECT_NE(output.find("bufferConfirmedPosition 0 \nbufferPosition 1378620 \n"
                          "output buffer full, wait for ack peerId 5/sourceId 1/cookieId 33\n"),
              std::string::npos);
    EXPECT_EQ(stream.pendingSize(), kChunk);
    sent.clear();
    // Nine chunks confirmed: still too many unconfirmed to resume.
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 9 * kChunk, 0));
    stream.handle_read("\x03" + filled(10, 'x'));
    EXPECT_EQ(sent.count(), 0u);
    EXPECT_TRUE(stream.getIsBufferFull());
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 10 * kChunk, 0));
    EXPECT_FALSE(stream.getIsBufferFull());
    stream.handle_read("\x03" + filled(10, 'y'));
    EXPECT_EQ(sentPositions(), std::vector<uint32_t>({999 * kChunk}));
}

TEST_F(P2PStreamTest, ConfirmResendsTheLostChunksFromItsPosition) {
    p2p::PeerResponse& stream = serving();
    std::string data = "\x01";
    for (int chunk = 0; chunk < 8; ++chunk) {
        data += filled(kChunk, static_cast<char>('A' + chunk));
    }
    stream.handle_read(data.substr(0, 8 * kChunk));
    ASSERT_EQ(sent.ofType(p2p::kResponseData).size(), 8u);
    sent.clear();
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 2 * kChunk, 3));
    const std::vector<Datagram> again = sent.ofType(p2p::kResponseData);
    ASSERT_EQ(again.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p2p::readU32(again[i].packet, p2p::kChunkPositionOffset), (2 + i) * kChunk);
        EXPECT_EQ(again[i].packet.substr(17), data.substr((2 + i) * kChunk, kChunk));
    }
    EXPECT_EQ(stream.getConfirmedPosition(), static_cast<int64_t>(2 * kChunk));
    sent.clear();
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 3 * kChunk, 0));
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 1 * kChunk, 2)); // behind the ring's start
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 40 * kChunk, 2)); // past what was sent
    EXPECT_EQ(sent.count(), 0u);
    // A confirm for another cookie reaches no stream.
    fromServer(dataConfirm(kViewer, kOwnId, kCookie + 1, 0, 3));
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(P2PStreamTest, BlockedStreamDropsHeadersWhileChunksWaitAndKeepsOtherRecords) {
    p2p::PeerResponse& stream = serving();
    (void)tess::test::captureStdout([&] { feedChunks(stream, 1002, 'r'); });
    ASSERT_TRUE(stream.getIsBufferFull());
    const size_t waiting = stream.pendingSize();
    ASSERT_GT(waiting, kChunk);
    (void)tess::test::captureStdout([&] { stream.handle_read("\x01" + filled(100, 'h')); });
    EXPECT_EQ(stream.pendingSize(), waiting);
    (void)tess::test::captureStdout([&] { stream.handle_read("\x03" + filled(100, 'p')); });
    EXPECT_EQ(stream.pendingSize(), waiting + 101);
    // A header that would pass the pending limit switches the stream to dropping.
    (void)tess::test::captureStdout([&] {
        stream.handle_read("\x01" + filled(p2p::PeerResponse::kPendingLimit, 'h'));
    });
    EXPECT_TRUE(stream.getIsDropping());
    (void)tess::test::captureStdout([&] { stream.handle_read("\x03" + filled(100, 'p')); });
    EXPECT_EQ(stream.pendingSize(), waiting + 101);
}

TEST_F(P2PStreamTest, RingWrapsAtItsSizeAndResendsTheNewBytes) {
    p2p::PeerResponse& stream = serving();
    feedChunks(stream, 900, 'o');
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 900 * kChunk, 0));
    feedChunks(stream, 200, 'n', '\x03');
    const std::vector<uint32_t> positions = sentPositions();
    ASSERT_EQ(positions.size(), 1100u);
    EXPECT_EQ(positions.back(), 1099 * kChunk);
    sent.clear();
    // Position 1,380,000 lies at ring offset 0 and holds the new bytes.
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 1000 * kChunk, 1));
    const std::vector<Datagram> again = sent.ofType(p2p::kResponseData);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(p2p::readU32(again[0].packet, p2p::kChunkPositionOffset), 1380000u);
    EXPECT_EQ(again[0].packet.substr(17), "\x03" + filled(kChunk - 1, 'n'));
}

TEST_F(P2PStreamTest, TimeoutCheckEndsAStreamThatWaitedAWholeInterval) {
    p2p::PeerResponse& stream = serving();
    (void)tess::test::captureStdout([&] { feedChunks(stream, 1000, 'r'); });
    ASSERT_TRUE(stream.getIsBufferFull());
    stream.onTimeoutCheck(); // the ack may still be on its way
    EXPECT_FALSE(stream.getIsClosed());
    fromServer(dataConfirm(kViewer, kOwnId, kCookie, 5 * kChunk, 0));
    stream.onTimeoutCheck(); // a confirm came: not waiting, may write again
    EXPECT_FALSE(stream.getIsClosed());
    EXPECT_FALSE(stream.getIsBufferFull());
    (void)tess::test::captureStdout([&] { stream.handle_read("\x03" + filled(10 * kChunk, 'x')); });
    ASSERT_TRUE(stream.getIsBufferFull());
    stream.onTimeoutCheck();
    const std::string output = tess::test::captureStdout([&] { stream.onTimeoutCheck(); });
    EXPECT_TRUE(stream.getIsClosed());
    EXPECT_EQ(output, "PeerId 5 / sourceId 1 / cookieId 33 remote confirm timeout, stop\n");
    EXPECT_FALSE(client->sendP2PData(1, "\x01" "abc"));
}

// ----- The serving client's table ---------------------------------------------------------

TEST_F(P2PStreamTest, FourStreamsAreServedAndARepeatedKeyReplacesItsStream) {
    make(1);
    for (uint32_t peer : {11u, 12u, 13u, 14u, 15u}) {
        fromServer(namedPeer(p2p::kServerRelayReady, 0, peer));
    }
    for (uint32_t peer : {11u, 12u, 13u, 14u}) {
        fromServer(dataRequest(peer, kOwnId, 1, kCookie));
    }
    EXPECT_EQ(client->servedStreamCount(), 4u);
    fromServer(dataRequest(15, kOwnId, 1, kCookie));
    EXPECT_EQ(client->servedStreamCount(), 4u);
    p2p::PeerResponse* fifth = nullptr;
    client->withServedStream("15/33", [&](p2p::PeerResponse* found) { fifth = found; });
    EXPECT_EQ(fifth, nullptr);
    fromServer(dataRequest(14, kOwnId, 1, kCookie));
    EXPECT_EQ(client->servedStreamCount(), 4u);
    EXPECT_TRUE(client->sendP2PData(1, "\x01" + filled(kChunk, 'x')));
    EXPECT_EQ(sent.ofType(p2p::kResponseData).size(), 4u);
    EXPECT_FALSE(client->sendP2PData(2, "\x01" "abc"));
    EXPECT_TRUE(client->sendP2PData(1, ""));
}

TEST_F(P2PStreamTest, CameraModeStartsAndStopsTheOwnCameraStream) {
    account.mode = 2;
    make(1);
    fromServer(dataRequest(kViewer, kOwnId, 2, kCookie));
    EXPECT_EQ(hub.starts, 0);
    fromServer(dataRequest(kViewer, kOwnId, 1, kCookie));
    EXPECT_EQ(hub.starts, 1);
    fromServer(cookieOnly(p2p::kRequestClosed, kViewer, kOwnId, kCookie + 1)); // no such stream
    EXPECT_EQ(hub.stops, 0);
    fromServer(cookieOnly(p2p::kRequestClosed, kViewer, kOwnId, kCookie));
    EXPECT_EQ(hub.stops, 1);
    EXPECT_EQ(client->servedStreamCount(), 0u);
    EXPECT_FALSE(client->findPeer(kViewer, nullptr));
}

TEST_F(P2PStreamTest, PauseFromAKnownPeerEndsItsStream) {
    make(1);
    fromServer(dataRequest(kViewer, kOwnId, 1, kCookie));
    fromServer(cookieOnly(p2p::kPause, 9, kOwnId, kCookie)); // unknown sender
    EXPECT_EQ(client->servedStreamCount(), 1u);
    fromServer(cookieOnly(p2p::kPause, kViewer, kOwnId, kCookie));
    EXPECT_EQ(client->servedStreamCount(), 0u);
    p2p::Peer peer;
    ASSERT_TRUE(client->findPeer(kViewer, &peer));
    EXPECT_TRUE(peer.isPaused);
}

// ----- The viewer's requests ------------------------------------------------------------

TEST_F(P2PStreamTest, FirstChunkWaitsForTheNextBeforeItIsHandedOn) {
    make(0, kCamera);
    client->sentRequestToPeer(kCamera, 1, kCookie);
    const std::vector<Datagram> requests = sent.ofType(p2p::kDataRequest);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].packet, dataRequest(kOwnId, kCamera, 1, kCookie));
    const std::string record = liveRecord(1, 3, filled(2 * kChunk, 'v'));
    std::string output = tess::test::captureStdout([&] {
        fromServer(responseData(kCamera, kOwnId, kCookie, 0, record.substr(0, kChunk)));
    });
    EXPECT_NE(output.find("get header\n"), std::string::npos);
    EXPECT_TRUE(records.live().empty());
    fromServer(responseData(kCamera, kOwnId, kCookie, kChunk, record.substr(kChunk, kChunk)));
    EXPECT_TRUE(records.live().empty()); // the record is not whole yet
    fromServer(responseData(kCamera, kOwnId, kCookie, 2 * kChunk, record.substr(2 * kChunk) + filled(kChunk - 9, '\0')));
    ASSERT_EQ(records.live().size(), 1u);
    EXPECT_EQ(records.live()[0], record);
}

TEST_F(P2PStreamTest, ChunkOfAnOldCookieClosesTheRequestAndIsAnsweredWithAClose) {
    make(0, kCamera);
    client->sentRequestToPeer(kCamera, 1, kCookie);
    client->sentRequestToPeer(kCamera, 1, kCookie + 1);
    sent.clear();
    fromServer(responseData(kCamera, kOwnId, kCookie, 0, filled(kChunk, 'o')));
    const std::vector<Datagram> closes = sent.ofType(p2p::kRequestClosed);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].packet, cookieOnly(p2p::kRequestClosed, kOwnId, kCamera, kCookie));
    bool closed = false;
    client->withCurrentRequest([&](p2p::HttpRequest* request) { closed = request->getIsClosed(); });
    EXPECT_TRUE(closed);
    sent.clear();
    // A closed request answers its peer's chunks with a pause.
    fromServer(responseData(kCamera, kOwnId, kCookie + 1, kChunk, filled(kChunk, 'n')));
    const std::vector<Datagram> pauses = sent.ofType(p2p::kPause);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].packet, cookieOnly(p2p::kPause, kOwnId, kCamera, kCookie + 1));
}

TEST_F(P2PStreamTest, PauseIsSentOnlyForTheCurrentRequestsPeerAndOnlyByAViewer) {
    make(0, kCamera);
    client->sentRequestToPeer(kCamera, 1, kCookie);
    sent.clear();
    client->sendPausePeer(kCamera + 1, true, kCookie);
    EXPECT_EQ(sent.count(), 0u);
    client->sendPausePeer(kCamera, true, kCookie);
    EXPECT_EQ(sent.ofType(p2p::kPause).size(), 1u);
    make(1, kCamera);
    client->sendPausePeer(kCamera, true, kCookie);
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(P2PStreamTest, RequestForStoredVideoPausesThePeerLocallyAndLiveResumesIt) {
    make(0, kCamera);
    client->sentRequestToPeer(kCamera, 2, kCookie);
    p2p::Peer peer;
    ASSERT_TRUE(client->findPeer(kCamera, &peer));
    EXPECT_TRUE(peer.isPaused);
    client->sentRequestToPeer(kCamera, 1, kCookie + 1);
    ASSERT_TRUE(client->findPeer(kCamera, &peer));
    EXPECT_FALSE(peer.isPaused);
    sent.clear();
    client->requestClosed(kCamera, kCookie + 1);
    EXPECT_EQ(sent.ofType(p2p::kRequestClosed).size(), 1u);
    bool closed = false;
    client->withCurrentRequest([&](p2p::HttpRequest* request) { closed = request->getIsClosed(); });
    EXPECT_TRUE(closed);
}

TEST_F(P2PStreamTest, ViewerConfirmsOnItsTimerAndAfterFillingAGap) {
    tess::Clock::setManual(1700000000000000, 1000000000);
    make(0, kCamera);
    client->sentRequestToPeer(kCamera, 1, kCookie);
    sent.clear();
    tess::Clock::advance(200000);
    client->runTimers();
    EXPECT_EQ(sent.count(), 0u);
    tess::Clock::advance(50000);
    client->runTimers();
    ASSERT_EQ(sent.ofType(p2p::kDataConfirm).size(), 1u);
    sent.clear();
    const std::string record = liveRecord(1, 3, filled(4 * kChunk, 'v'));
    for (uint32_t chunk : {0u, 1u, 3u}) {
        fromServer(responseData(kCamera, kOwnId, kCookie, chunk * kChunk, record.substr(chunk * kChunk, kChunk)));
    }
    EXPECT_EQ(sent.count(), 0u);
    // Chunk 2 fills the gap in front of chunk 3: confirmed at once.
    fromServer(responseData(kCamera, kOwnId, kCookie, 2 * kChunk, record.substr(2 * kChunk, kChunk)));
    std::vector<Datagram> confirms = sent.ofType(p2p::kDataConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].packet, dataConfirm(kOwnId, kCamera, kCookie, 4 * kChunk, 0));
    fromServer(responseData(kCamera, kOwnId, kCookie, 5 * kChunk, filled(kChunk, 'z')));
    EXPECT_EQ(sent.ofType(p2p::kDataConfirm).size(), 1u);
    fromServer(responseData(kCamera, kOwnId, kCookie, 4 * kChunk, record.substr(4 * kChunk) + filled(kChunk - 9, 'z')));
    confirms = sent.ofType(p2p::kDataConfirm);
    ASSERT_EQ(confirms.size(), 2u);
    EXPECT_EQ(confirms[1].packet, dataConfirm(kOwnId, kCamera, kCookie, 6 * kChunk, 0));
    EXPECT_EQ(records.live().size(), 1u);
    tess::Clock::useSystem();
}

TEST_F(P2PStreamTest, ViewerConfirmsOnceHalfTheRingWasTakenOut) {
    make(0, kCamera);
    client->sentRequestToPeer(kCamera, 1, kCookie);
    sent.clear();
    (void)tess::test::captureStdout([&] {
        for (uint32_t chunk = 0; chunk < 600; ++chunk) {
            fromServer(responseData(kCamera, kOwnId, kCookie, chunk * kChunk, filled(kChunk, '\0')));
        }
    });
    const std::vector<Datagram> confirms = sent.ofType(p2p::kDataConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].packet, dataConfirm(kOwnId, kCamera, kCookie, 500 * kChunk, 0));
}

TEST_F(P2PStreamTest, SilentStreamIsClosedOnTheSeventhCheck) {
    tess::Clock::setManual(1700000000000000, 1000000000);
    make(0, kCamera);
    client->sentRequestToPeer(kCamera, 1, kCookie);
    bool closed = false;
    for (int check = 1; check <= 7; ++check) {
        client->withCurrentRequest([&](p2p::HttpRequest* request) { closed = request->getIsClosed(); });
        EXPECT_FALSE(closed) << check;
        tess::Clock::advance(3000000);
        (void)tess::test::captureStdout([&] { client->runTimers(); });
    }
    client->withCurrentRequest([&](p2p::HttpRequest* request) { closed = request->getIsClosed(); });
    EXPECT_TRUE(closed);
    tess::Clock::useSystem();
}

// ----- The receiving stream on its own ----------------------------------------------------

class HttpRequestTest : public P2PStreamTest {
protected:
    HttpRequestTest() { make(0, kCamera); }
    std::unique_ptr<p2p::HttpRequest> request(uint32_t source = 1) {
        auto made = std::make_unique<p2p::HttpRequest>(client.get(), kCamera, source, kCookie, &records);
        made->start();
        return made;
    }
    void put(p2p::HttpRequest& into, const std::string& data, int64_t position) {
        (void)tess::test::captureStdout([&] {
            into.writeOutBuffer(data, position);
            into.hasNewData = true;
            into.flushOutputData();
        });
    }
};

TEST_F(HttpRequestTest, ChunksComeOutInPositionOrder) {
    auto stream = request();
    const std::string first = liveRecord(2, 3, filled(kChunk - 9, 'a'));
    const std::string second = liveRecord(3, 3, filled(kChunk - 9, 'b'));
    const std::string third = liveRecord(3, 3, filled(kChunk - 9, 'c'));
    put(*stream, first, 0);
    put(*stream, third, 2 * kChunk);
    EXPECT_EQ(records.live(), std::vector<std::string>({first}));
    put(*stream, second, kChunk);
    EXPECT_EQ(records.live(), std::vector<std::string>({first, second, third}));
    put(*stream, second, kChunk); // behind: ignored
    EXPECT_EQ(records.liveCount(), 3u);
}

TEST_F(HttpRequestTest, ShortChunkEndsTheStream) {
    auto stream = request();
    put(*stream, filled(kChunk, '\0'), 0);
    const std::string output = tess::test::captureStdout([&] {
        stream->writeOutBuffer(filled(600, '\0'), kChunk);
        stream->hasNewData = true;
        stream->flushOutputData();
    });
    EXPECT_EQ(stream->getLastDataOffset(), static_cast<int64_t>(kChunk + 600));
    EXPECT_NE(output.find("Remote end peer 77 cookieId 33 lastDataOffset\n"), std::string::npos);
    EXPECT_TRUE(stream->getIsClosed());
}

TEST_F(HttpRequestTest, RingHoldsOneLapAheadAndReusesItsSlots) {
    auto stream = request();
    std::string output = tess::test::captureStdout([&] {
        stream->writeOutBuffer(filled(kChunk, 'f'), p2p::kRingSize);
    });
    EXPECT_EQ(output, "**TOO FAST**");
    put(*stream, filled(kChunk, '\0'), p2p::kRingSize - kChunk);
    EXPECT_EQ(stream->getMaxDataOffset(), static_cast<int64_t>(p2p::kRingSize - kChunk));
    put(*stream, filled(kChunk, '\0'), 0);
    EXPECT_EQ(stream->getConfirmPosition(), static_cast<int64_t>(kChunk));
    put(*stream, filled(kChunk, '\0'), p2p::kRingSize); // slot 0 again
    EXPECT_EQ(stream->getMaxDataOffset(), static_cast<int64_t>(p2p::kRingSize));
    // Chunks that do not fill their own slot exactly are refused.
    put(*stream, filled(kChunk + 1, '\0'), 2 * kChunk);
    put(*stream, filled(kChunk, '\0'), 2 * kChunk + 1);
    EXPECT_EQ(stream->getConfirmPosition(), static_cast<int64_t>(kChunk));
    EXPECT_EQ(stream->getMaxDataOffset(), static_cast<int64_t>(p2p::kRingSize));
}

TEST_F(HttpRequestTest, CameraModeClosesOnTheFirstCompleteChunk) {
    account.mode = 2;
    auto stream = request();
    put(*stream, liveRecord(1, 3, filled(kChunk - 9, 'h')), 0);
    EXPECT_TRUE(stream->getIsClosed());
    EXPECT_TRUE(records.live().empty());
    EXPECT_EQ(stream->getConfirmPosition(), 0);
}

TEST_F(HttpRequestTest, BadRecordHeadsCostOneByteEach) {
    tess::test::LogCapture log;
    auto stream = request();
    const std::string good = liveRecord(2, 3, "payload");
    // A head of type 4, and one with camera id 0, both skipped byte by byte.
    std::string data = bytes({4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) +
                       bytes({2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}) + good;
    data += filled(kChunk - data.size(), '\0');
    put(*stream, data, 0);
    put(*stream, filled(kChunk, '\0'), kChunk);
    EXPECT_EQ(records.live(), std::vector<std::string>({good}));
    EXPECT_TRUE(log.contains("uDataSize:16777215 uCameraId:0"));
}

TEST_F(HttpRequestTest, StoredRecordWaitsForOneMoreByte) {
    auto stream = request(2);
    // A whole record of 9 bytes at the end of the first chunk.
    const std::string record = std::string("\x01", 1) + p2p::u32(4) + "abcd";
    put(*stream, filled(kChunk - record.size(), 'q') + record, 0);
    EXPECT_TRUE(records.stored().empty());
    put(*stream, filled(kChunk, 'q'), kChunk);
    EXPECT_EQ(records.stored(), std::vector<std::string>({"abcd"}));
}

TEST_F(HttpRequestTest, ConfirmCountsTheMissingChunksFromItsPosition) {
    auto stream = request();
    std::string output = tess::test::captureStdout([&] { stream->sendConfirm(); });
    EXPECT_EQ(output, "send data confirm peerid:77,cookieid:33,confirmpos:0,lost:0\n");
    put(*stream, filled(kChunk, '\0'), 0);
    put(*stream, filled(kChunk, '\0'), 3 * kChunk);
    sent.clear();
    output = tess::test::captureStdout([&] { stream->sendConfirm(); });
    EXPECT_EQ(output, "send data confirm peerid:77,cookieid:33,confirmpos:1380,lost:2\n");
    const std::vector<Datagram> confirms = sent.ofType(p2p::kDataConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].packet, dataConfirm(kOwnId, kCamera, kCookie, kChunk, 2));
}

} // namespace
