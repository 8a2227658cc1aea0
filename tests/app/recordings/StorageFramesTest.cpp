// The storage-frame protocol on both sides: the hub-stored source and the
// frame server wired back to back (the viewer's requests reach the server
// as frames from its address id, the server's replies reach the viewer
// through the server-frame bus), over clips of the python writer in a
// temporary "storage/" folder; the frame server's streams, refusals and
// timers on their own; and the source's buffer rules on replies built by
// hand.
#include "app/recordings/LocalStorageServer.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "app/recordings/NetCameraFileOtherClient.h"
#include "app/recordings/StorageFrames.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "tests/app/recordings/ClipFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace tess::test {
namespace {

namespace sf = storageframes;

// Frames are told apart by these two numbers: a request goes to 2002, a reply goes to 1001. The
// back-to-back test picks the side that receives a frame by its destination alone, so the two must
// differ.
constexpr uint32_t kViewer = 1001;
constexpr uint32_t kHub = 2002;
// The hub's address id stands where a URL has its port. A source made from this host sends its
// requests to destination 2002, so the number here and the one the accept test compares with must
// be the same constant.
const std::string kHubHost = std::string("http://") + kDefaultLocalStorageHost + ":" + std::to_string(kHub);

using Frame = RecordingSession::Frame;

// A sent frame's JSON: a request's whole payload, a reply's head.
MYJson::Value jsonOf(const Frame& frame) {
    // The frame type decides how the payload is read: a request is JSON from its first byte, while
    // a reply starts with a length byte and may carry clip bytes after its JSON.
    if (frame.type == sf::kTypeRequest) {
        return QelUtils::getJsonFromString(frame.payload);
    }
    MYJson::Value value;
    std::string binary;
    sf::parseReply(frame.payload, value, binary);
    return value;
}
// A sent reply's bytes after its head.
std::string binaryOf(const Frame& frame) {
    MYJson::Value value;
    std::string bytes;
    sf::parseReply(frame.payload, value, bytes);
    return bytes;
}

// The defaults describe the ordinary case: play from second 0 at normal speed, through the hub. A
// fastSec above 0 asks for key records only, that many seconds apart.
std::string request(int command, const std::string& fileName, int offset = 0, int fastSec = 0, bool isp2p = false) {
    MYJson::Value value;
    value["command"] = command;
    value["fileName"] = fileName;
    value["offset"] = offset;
    value["fastSec"] = fastSec;
    value["isp2p"] = isp2p;
    return QelUtils::getFastString(value);
}

std::string reply(const MYJson::Value& json, const std::string& binary = "") { return sf::buildReply(json, binary); }

MYJson::Value replyJson(int command, const std::string& fileName) {
    MYJson::Value value;
    value["command"] = command;
    value["fileName"] = fileName;
    return value;
}

// Base of all the tests here. The hub's store and the account's server key are reached through
// singletons, so the fixture points both at test values before a server or source exists. Frames
// in either direction go through one session: ask() plays the viewer towards a server, deliver()
// plays the hub towards a source, and sent() shows what either of them sent.
class StorageFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before it is replaced, because the path is process-wide and tests that run later
        // in this program would otherwise look into a deleted folder.
        savedWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(home.path() + "/");
        std::error_code error;
        ASSERT_TRUE(std::filesystem::create_directories(home.file("storage"), error)) << error.message();
        // The same key goes to createFile and encodeClipHead, so the server, the source and the
        // heads built by hand agree on how a clip head is read.
        AccountData::getInstance()->setServerKey(kTestServerKey);
    }
    void TearDown() override {
        FileUtils::getInstance()->setWritablePath(savedWritable);
    }

    // Returns the file's bytes with the offset and size of each second's key record, so that a
    // test can compare what was streamed with what is on disk. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    WrittenClip store(const std::string& name, const ClipSpecification& spec) {
        WrittenClip clip = writeClip(spec, home.file("storage/" + name));
        EXPECT_FALSE(clip.bytes.empty()) << name;
        return clip;
    }
    // A request from peer to the hub (or another address), through the bus
    // the servers hear.
    void ask(const std::string& payload, uint32_t peer = kViewer, uint8_t command = sf::kCommand,
             uint8_t type = sf::kTypeRequest, uint32_t destination = kHub) {
        // The push only queues the frame; the drain hands it to the subscribers. Whatever a server
        // answers directly is therefore already in sent() when ask() returns, without an update.
        session.push(command, payload, type, peer, 1, destination);
        session.drain();
    }
    // The frames sent since the last clear, in order (the server runs on
    // the test's thread, so it sends on this one).
    std::vector<Frame> sent() const { return session.frames(); }
    // Lists requests and replies alike, since jsonOf() reads both. The numbers overlap between the
    // two directions: 2 is a stop request from a viewer, but an end notice from a hub.
    std::vector<int> commandsSent() const {
        std::vector<int> commands;
        for (const Frame& frame : sent()) {
            commands.push_back(jsonOf(frame)["command"].asInt());
        }
        return commands;
    }
    // A viewer-side reply from the hub, through the bus.
    void deliver(const std::string& payload, uint32_t source = kHub, uint8_t command = sf::kCommand) {
        session.push(command, payload, sf::kTypeReply, source, 1);
        session.drain();
    }

    TempHome home;
    std::string savedWritable;
    LogCapture log;
    tess::test::RecordingSession session;
    // The server acts only on frames this accepts. It looks at the destination and not at the
    // sender, so requests from several peers reach the same server.
    LocalStorageServer::AcceptTest toHub = [](const netlink::Reply& request) { return request.destination == kHub; };
};

// ----- Back to back ---------------------------------------------------------

TEST_F(StorageFramesTest, AHubStoredClipPlaysThroughTheFrameServer) {
    const ClipSpecification spec = sampleClip(6);
    store("clip.fm", spec);
    struct Case {
        int offset;
        int code;
        std::vector<size_t> keySeconds; // timelapse: only these seconds' key records
    };
    // With six seconds in the clip, offset 1 and code 2 give seconds 1, 3 and 5; the next step, 7,
    // lies past the end. Code 0 plays every record from the offset on.
    const Case cases[] = {{0, 0, {}}, {2, 0, {}}, {1, 2, {1, 3, 5}}};
    for (const Case& c : cases) {
        // A fresh server for each case, so no stream is carried over. The pool is declared after
        // it and is therefore emptied first, while the server still exists.
        LocalStorageServer server(toHub);
        session.clear();
        AutoreleasePool pool;
        NetCameraFileV3* source = NetCameraFileV3::createFile(kHubHost, "/clip.fm", kViewer, kTestServerKey,
                                                              kTestCameraKey, c.offset, c.code, false);
        ASSERT_NE(nullptr, dynamic_cast<NetCameraFileOtherClient*>(source));
        source->start(c.offset, c.code, nullptr);
        std::vector<std::string> packets;
        // Counts the frames already passed on. It is an index because handing one over can make
        // the other side send more, which lengthens the list during the loop.
        size_t handed = 0;
        // The limit only keeps a stalled fetch from hanging the test: 5000 steps of 1/60 s are
        // about 83 seconds of server time for a clip of six.
        for (int step = 0; step < 5000 && source->getStatus() != NetCameraFileV3::CameraFile_Complete; ++step) {
            // Requests to the hub, replies to the viewer, in the order sent.
            while (handed < session.size()) {
                // The frame is copied out, so it stays valid while ask() or deliver() adds new
                // ones to the session.
                const Frame frame = sent()[handed++];
                if (frame.destination == kHub) {
                    // The two directions differ in encryption: requests are sent under the account
                    // key, replies with none, as their clip bytes come enciphered from the file.
                    ASSERT_EQ(sf::kCryptoAccountKey, frame.crypto);
                    ask(frame.payload);
                } else {
                    ASSERT_EQ(kViewer, frame.destination);
                    ASSERT_EQ(sf::kCryptoNone, frame.crypto);
                    deliver(frame.payload);
                }
            }
            server.update(1.0f / 60.0f);
        }
        ASSERT_EQ(NetCameraFileV3::CameraFile_Complete, source->getStatus()) << c.offset;
        EXPECT_EQ(spec.videoExtradata, source->getVideoExtradata());
        EXPECT_EQ(6, static_cast<int>(source->getHeader().length));
        std::string packet;
        // Nothing has been taken from the source until now. Complete means that the last piece has
        // arrived, while the records still wait in the queue to be read.
        while (source->getPacket(packet) == GetPacket_Success) {
            packets.push_back(packet);
        }
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " code " + std::to_string(c.code));
        expectDecipheredRecords(fetchedRecords(spec, c.offset, c.keySeconds), packets);
        EXPECT_EQ(sf::kRequestStart, commandsSent().front());
        source->stop();
        EXPECT_EQ(sf::kRequestStop, commandsSent().back());
        // The stop request just sent was never handed to the server, so the list is empty because
        // the stream removed itself with its last piece.
        EXPECT_TRUE(server.streams().empty());
    }
}

// ----- The frame server -----------------------------------------------------------

TEST_F(StorageFramesTest, TheServerRefusesWhatItCannotServe) {
    ClipSpecification spec = sampleClip(3);
    store("clip.fm", spec);
    // An index that runs backwards: second 2 claims to start inside second 1.
    t_VideoHeader header{};
    header.time_base = 1000;
    header.length = 3;
    // With second 0 left at offset 0 the index reads 0, 64, 32, so the third entry lies below the
    // second.
    header.key_offset[1] = 64;
    header.key_offset[2] = 32;
    for (size_t s = 0; s < 3; ++s) {
        // Every key record would end within the 256 bytes of body written below, the furthest at
        // 64 + 32 = 96. That leaves the order of the offsets as the reason for the refusal, not a
        // record that runs past the file.
        header.key_size[s] = 32;
    }
    ASSERT_TRUE(writeFile(home.file("storage/backwards.fm"),
                          cliplayout::encodeClipHead(header, "v", "a", kTestServerKey) + std::string(256, 'x')));
    // A reply's head is counted by a single byte. The 240 characters plus some 27 for the rest of
    // the JSON come to more than 255, so the refusal has to go out with an empty file name.
    const std::string longName(240, 'n');
    struct Case {
        const char* what;
        std::string payload;
        std::vector<int> replies;
        std::string refusedName;
    };
    // The replies column shows how far a request gets. A lone 2 is an end notice before anything
    // was sent; 5 then 2 means that the header had gone out before the offset or index was
    // refused. A three-second clip has offsets 0 to 2, so 3 is the first one too many. An empty
    // list means that the request is passed over in silence.
    const Case cases[] = {
        {"a clip not in the store", request(1, "missing.fm"), {2}, "missing.fm"},
        {"a name that leaves the folder", request(1, "../clip.fm"), {2}, "../clip.fm"},
        {"the peer-to-peer path", request(1, "clip.fm", 0, 0, true), {2}, "clip.fm"},
        {"an offset at the clip's end", request(1, "clip.fm", 3), {5, 2}, "clip.fm"},
        {"an index that runs backwards", request(1, "backwards.fm"), {5, 2}, "backwards.fm"},
        {"a name too long for a reply", request(1, longName), {2}, ""},
        {"a header request for no stream", request(6, "clip.fm"), {2}, "clip.fm"},
        {"a picture request", request(8, "clip.fm", 1, 90), {}, ""},
        {"not JSON", "command=1", {}, ""},
    };
    for (const Case& c : cases) {
        LocalStorageServer server(toHub);
        session.clear();
        ask(c.payload);
        EXPECT_EQ(c.replies, commandsSent()) << c.what;
        EXPECT_TRUE(server.streams().empty()) << c.what;
        // The empty check has to come first: back() on an empty vector is undefined, and two of
        // the cases expect no reply.
        if (!c.replies.empty() && c.replies.back() == sf::kReplyEnd) {
            EXPECT_EQ(c.refusedName, jsonOf(sent().back())["fileName"].asString()) << c.what;
            EXPECT_EQ(kViewer, sent().back().destination);
            EXPECT_EQ(sf::kCryptoNone, sent().back().crypto);
        }
        // A second of running time shows that a refused request left nothing queued that would be
        // sent later.
        server.update(1.0f);
        EXPECT_EQ(c.replies.size(), sent().size()) << c.what;
    }
    // Replies, other commands and frames the accept test refuses are not acted on.
    LocalStorageServer server(toHub);
    // Each of the three frames below differs from a request that would be served in one respect
    // only: its type, its command or its destination. The clip exists, so the silence comes from
    // that difference.
    session.clear();
    ask(request(1, "clip.fm"), kViewer, sf::kCommand, sf::kTypeReply);
    ask(request(1, "clip.fm"), kViewer, 85, sf::kTypeRequest);
    ask(request(1, "clip.fm"), kViewer, sf::kCommand, sf::kTypeRequest, 7);
    EXPECT_TRUE(sent().empty());
}

TEST_F(StorageFramesTest, StreamsCarryKeyRecordsAndThirtyPiecesBetweenThem) {
    const WrittenClip clip = store("clip.fm", sampleClip(10));
    LocalStorageServer server(toHub);
    struct Case {
        const char* what;
        int offset;
        int fastSec;
        size_t frames;
    };
    // Three seconds and the tail of the last: 1 + 31 + 31 + 30.
    const Case cases[] = {
        {"normal from second 7", 7, 0, 93},
        {"speed from 1 every 3", 1, 3, 3},
    };
    // Normal play from second 7 of 10 covers seconds 7, 8 and 9, each with one key record and 30
    // pieces: 3 × 31 = 93. At every third second from 1 the key records are those of 1, 4 and 7,
    // since 10 is past the end.
    for (const Case& c : cases) {
        session.clear();
        ask(request(1, "clip.fm", c.offset, c.fastSec));
        ASSERT_EQ(1u, server.streams().size()) << c.what;
        // The whole stream is counted when the request is accepted, before any update. The busy
        // rule relies on this count, which falls as frames are sent.
        EXPECT_EQ(static_cast<int64_t>(c.frames), server.streams().front()->frameCount) << c.what;
        ASSERT_EQ(std::vector<int>{5}, commandsSent());
        // The header reply goes out from within the request itself and holds the first 708 bytes
        // of the file unchanged. Record offsets count from the end of that head, hence the 708
        // added to them below.
        EXPECT_EQ(clip.bytes.substr(0, 708), binaryOf(sent()[0]));
        EXPECT_EQ(708, jsonOf(sent()[0])["length"].asInt());
        session.clear();
        for (int step = 0; step < 1000 && !server.streams().empty(); ++step) {
            server.update(1.0f / 60.0f);
        }
        const std::vector<Frame> streamed = sent();
        ASSERT_EQ(c.frames, streamed.size()) << c.what;
        std::string joined;
        for (size_t i = 0; i < streamed.size(); ++i) {
            const MYJson::Value json = jsonOf(streamed[i]);
            EXPECT_EQ(sf::kReplyData, json["command"].asInt());
            // The viewer learns the end of the clip from this member alone, so it must appear on
            // the last frame and on no earlier one.
            EXPECT_EQ(i + 1 == streamed.size(), json.isMember("playend")) << i;
            EXPECT_EQ(static_cast<int>(binaryOf(streamed[i]).size()), json["length"].asInt());
            joined += binaryOf(streamed[i]);
        }
        if (c.fastSec == 0) {
            // Everything from second 7's key record to the end of the file, in order.
            EXPECT_EQ(hexOf(clip.bytes.substr(708 + clip.offsets[7])), hexOf(joined));
            EXPECT_TRUE(jsonOf(streamed[0])["iskey"].asBool());
            EXPECT_FALSE(jsonOf(streamed[1])["iskey"].asBool());
            // Frame 0 is second 7's key record and frames 1 to 30 are its pieces, so frame 31 is
            // the key record of second 8.
            EXPECT_TRUE(jsonOf(streamed[31])["iskey"].asBool());
        } else {
            for (size_t i = 0; i < streamed.size(); ++i) {
                const size_t s = 1 + 3 * i;
                EXPECT_EQ(clip.bytes.substr(708 + clip.offsets[s], clip.keys[s]), binaryOf(streamed[i])) << s;
                EXPECT_TRUE(jsonOf(streamed[i])["iskey"].asBool());
            }
        }
    }
}

TEST_F(StorageFramesTest, OnePeerAtATimeGetsNormalStreamsAndIdleStreamsEnd) {
    // Twenty seconds make about 20 × 31 = 620 frames, well above the busy limit, so the first
    // stream blocks further normal ones until roughly half of it has been sent.
    store("clip.fm", sampleClip(20));
    LocalStorageServer server(toHub);
    ask(request(1, "clip.fm"));
    ASSERT_EQ(1u, server.streams().size());
    session.clear();
    ask(request(1, "clip.fm"), 3003);
    EXPECT_EQ(std::vector<int>{2}, commandsSent()); // another peer is being served
    ask(request(1, "clip.fm", 0, 2), 3003);
    EXPECT_EQ(2u, server.streams().size()); // speed streams are never busy
    // The first stream has more than 300 frames queued: the peer's next waits.
    ASSERT_GT(server.streams().front()->frameCount, LocalStorageServer::kBusyFrames);
    session.clear();
    ask(request(1, "clip.fm"));
    EXPECT_EQ(std::vector<int>{2}, commandsSent());
    // The count has to fall to the limit itself, not to zero: a peer may start its next normal
    // stream while the previous one still has up to that many frames to go.
    while (server.streams().front()->frameCount > LocalStorageServer::kBusyFrames) {
        server.update(0.03f);
    }
    ask(request(1, "clip.fm"));
    // The viewer's two normal streams (the speed stream has run out).
    ASSERT_EQ(2u, server.streams().size());
    // Both streams now have the same file name and the same peer. Requests carry nothing else to
    // choose by, so a later request for this pair reaches just one of them.
    EXPECT_EQ(server.streams().front()->fileName, server.streams().back()->fileName);
    EXPECT_EQ(kViewer, server.streams().back()->peerId);
    // A header request for the pair reaches the older stream's peer again.
    session.clear();
    ask(request(7, "clip.fm"));
    ASSERT_EQ(std::vector<int>{5}, commandsSent());
    EXPECT_EQ(kViewer, sent()[0].destination);

    // Frozen: nothing is sent and no timer moves.
    server.stopSendData();
    session.clear();
    // Twenty seconds is twice the idle limit. Had the timers run while sending was stopped, both
    // streams would be gone after this one update.
    server.update(20.0f);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(2u, server.streams().size());
    server.startSendData();
    // Keep-alives (9) hold the older of the viewer's two streams (the pair
    // names the older); the newer ends after 10 s with an end notice.
    session.clear();
    // Each keep-alive comes before its second passes, so the older stream never gets near the
    // limit. The newer one hears nothing and passes 10 s within the twelve steps.
    for (int second = 0; second < 12; ++second) {
        ask(request(9, "clip.fm"));
        server.update(1.0f);
    }
    size_t endNotices = 0;
    for (const Frame& frame : sent()) {
        // Data pieces are sent during the same seconds, so the end notices have to be picked out
        // by command.
        endNotices += jsonOf(frame)["command"].asInt() == sf::kReplyEnd ? 1 : 0;
    }
    EXPECT_EQ(1u, endNotices);
    ASSERT_EQ(1u, server.streams().size());
    EXPECT_EQ(kViewer, server.streams().front()->peerId);
    // A failed send drops the stream without a word.
    session.setLinked(false);
    const size_t before = server.streams().size();
    server.update(0.03f);
    // One stream was left, so fewer than that means none. The two stop requests that follow name a
    // stream that no longer exists, and they must leave the list empty.
    EXPECT_LT(server.streams().size(), before);
    session.setLinked(true);
    ask(request(2, "clip.fm"));
    ask(request(2, "clip.fm"));
    EXPECT_TRUE(server.streams().empty());
}

// ----- The hub-stored source's reply handling ------------------------------------

class OtherClientTest : public StorageFramesTest {
protected:
    void SetUp() override {
        StorageFramesTest::SetUp();
        AutoreleasePool pool;
        source = static_cast<NetCameraFileOtherClient*>(
            NetCameraFileV3::createFile(kHubHost, "/clip.fm", kViewer, kTestServerKey, kTestCameraKey, 0, 0, false));
        // The pool gives up its hold on the source when SetUp returns. Without this retain the
        // pointer would dangle before the test body runs; TearDown releases it.
        source->retain();
    }
    void TearDown() override {
        // Null when a test has already released the source itself.
        if (source) {
            source->stop();
            source->release();
        }
        // The clock is process-wide, and a test that sets it by hand would otherwise leave it
        // standing still for the next one.
        Clock::useSystem();
        StorageFramesTest::TearDown();
    }
    NetCameraFileOtherClient* source = nullptr;
};

TEST_F(OtherClientTest, PiecesAreDecipheredInWholeBlocksAndCutAtRecords) {
    source->start(0, 0, nullptr);
    ASSERT_EQ(std::vector<int>{sf::kRequestStart}, commandsSent());
    const MYJson::Value start = jsonOf(sent()[0]);
    EXPECT_EQ("clip.fm", start["fileName"].asString());
    EXPECT_EQ(kHub, sent()[0].destination);

    // A key piece of 100 bytes: one entry of its 96 whole-block bytes.
    MYJson::Value key = replyJson(4, "clip.fm");
    key["iskey"] = true;
    // The bytes are no real cipher text, as only sizes matter here: 100 holds six whole blocks of
    // 16, which makes 96, and the last 4 are left out of the entry.
    deliver(reply(key, std::string(100, 'k')));
    EXPECT_EQ(1u, source->queuedCount());
    std::string first;
    ASSERT_EQ(GetPacket_Success, source->getPacket(first));
    EXPECT_EQ(96u, first.size());

    // Non-key pieces of 7 and 18 bytes: one block deciphered, 9 bytes wait.
    const std::string records = cliplayout::buildRecord(0x80, 40, std::string(30, 'p')) +
                                cliplayout::buildRecord(0x81, 80, std::string(11, 'q'));
    // The filler puts more than a whole block after the second record. Only complete blocks are
    // deciphered, so without it the end of that record could stay waiting.
    const std::string cipher = cliplayout::encryptUnit(kTestCameraKey, records + std::string(40, '\0'));
    MYJson::Value piece = replyJson(4, "clip.fm");
    deliver(reply(piece, cipher.substr(0, 7)));
    // Seven and not eleven: the 4 bytes left over from the key piece are not carried into the run
    // of non-key pieces.
    EXPECT_EQ(7u, source->cipherBytes());
    EXPECT_EQ(0u, source->plainBytes());
    deliver(reply(piece, cipher.substr(7, 18)));
    // 7 + 18 = 25 bytes, of which one block of 16 is deciphered and 9 remain. The first record has
    // 30 bytes of data alone, so 16 plain bytes cannot complete it and nothing is queued yet.
    EXPECT_EQ(9u, source->cipherBytes());
    EXPECT_EQ(16u, source->plainBytes());
    EXPECT_EQ(0u, source->queuedCount());
    // The rest at odd sizes: both records, then filler blocks cutting.
    deliver(reply(piece, cipher.substr(25, 13)));
    piece["playend"] = 1;
    deliver(reply(piece, cipher.substr(38)));
    std::string packet;
    ASSERT_EQ(GetPacket_Success, source->getPacket(packet));
    EXPECT_EQ(cliplayout::buildRecord(0x80, 40, std::string(30, 'p')), packet);
    ASSERT_EQ(GetPacket_Success, source->getPacket(packet));
    EXPECT_EQ(cliplayout::buildRecord(0x81, 80, std::string(11, 'q')), packet);
    // The end is reported only after both records have been handed out, although its mark arrived
    // before the first of them was read.
    EXPECT_EQ(GetPacket_Finished, source->getPacket(packet)); // "playend"
    // After the end, replies change nothing.
    deliver(reply(key, std::string(32, 'k')));
    EXPECT_EQ(0u, source->queuedCount());
}

TEST_F(OtherClientTest, RepliesThatAreMalformedOrForOthersAndTheEndNotices) {
    struct Case {
        const char* what;
        std::string payload;
        uint32_t from;
        uint8_t command;
        NetCameraFileV3::CameraFileStatus status;
    };
    MYJson::Value other = replyJson(4, "other.fm");
    other["iskey"] = true;
    const std::string good = reply(replyJson(2, "clip.fm"));
    // The same end notice leaves the fetch reading when it comes from the hub but stops it when it
    // comes from the server's own address, so the sender decides. In the malformed case the length
    // byte gives the size of the whole payload, itself included, which is one more than the bytes
    // that follow it.
    const Case cases[] = {
        {"another file", reply(other, std::string(32, 'k')), kHub, sf::kCommand, NetCameraFileV3::CameraFile_Reading},
        {"an end notice alone", good, kHub, sf::kCommand, NetCameraFileV3::CameraFile_Reading},
        {"command 93 like 86", reply(replyJson(3, "clip.fm")), kHub, sf::kReplyCommand2,
         NetCameraFileV3::CameraFile_Stopped},
        {"length byte equal to the payload", std::string(1, static_cast<char>(good.size())) + good.substr(1), kHub,
         sf::kCommand, NetCameraFileV3::CameraFile_Stopped},
        {"from the server itself", good, sf::kServerAddress, sf::kCommand, NetCameraFileV3::CameraFile_Stopped},
    };
    for (const Case& c : cases) {
        // Several cases leave the source stopped, so each begins with a new start that puts it
        // back to reading.
        source->stop();
        source->start(0, 0, nullptr);
        deliver(c.payload, c.from, c.command);
        EXPECT_EQ(c.status, source->getStatus()) << c.what;
        EXPECT_EQ(0u, source->queuedCount()) << c.what;
    }
    // "FrameList error" marks the file as missing on the hub; a motion end does not.
    NetCameraEventsV3::getInstance()->setSDPlayNoFile(false);
    source->stop();
    source->start(0, 0, nullptr);
    MYJson::Value motion = replyJson(2, "clip.fm");
    motion["bGetMotion"] = true;
    motion["errorinfo"] = "FrameList error";
    deliver(reply(motion));
    EXPECT_FALSE(NetCameraEventsV3::getInstance()->getSDPlayNoFile());
    // Only the flag changes between the two replies; the error text is the same, so the flag alone
    // keeps the first from marking the file as missing.
    motion["bGetMotion"] = false;
    deliver(reply(motion));
    EXPECT_TRUE(NetCameraEventsV3::getInstance()->getSDPlayNoFile());
    // The mark lives in a singleton and would be seen by tests that run later.
    NetCameraEventsV3::getInstance()->setSDPlayNoFile(false);
}

TEST_F(OtherClientTest, KeepAlivesGoOutAtMostEveryTwoSecondsAndAskForTheHeader) {
    Clock::setManual(Clock::wallMicros(), Clock::monotonicMicros());
    source->start(0, 0, nullptr);
    MYJson::Value piece = replyJson(4, "clip.fm");
    session.clear();
    // One byte never fills a block, so these pieces queue nothing; they serve only to make the
    // source look at the clock.
    deliver(reply(piece, "x"));
    EXPECT_TRUE(sent().empty()); // within the start's second
    Clock::advance(2'000'000);
    deliver(reply(piece, "x"));
    // The header is asked for again because no header reply has come since the start.
    EXPECT_EQ((std::vector<int>{sf::kRequestKeepAlive, sf::kRequestHeader}), commandsSent());
    deliver(reply(piece, "x"));
    EXPECT_EQ(2u, sent().size()); // the same second: no second keep-alive
}

TEST_F(OtherClientTest, AHeaderReplyIsAcceptedOrStopsTheFetch) {
    const ClipSpecification spec = sampleClip(2);
    const WrittenClip clip = store("clip.fm", spec);
    source->start(0, 0, nullptr);
    deliver(reply(replyJson(5, "clip.fm"), clip.bytes.substr(0, 708)));
    EXPECT_TRUE(source->headerOK());
    EXPECT_EQ(spec.audioExtradata, source->getAudioExtradate());
    EXPECT_EQ(1000, static_cast<int>(source->getHeader().time_base));

    // Time base 0, and extradata longer than the head holds, are refused.
    t_VideoHeader header{};
    header.length = 1;
    const std::string noTimeBase = cliplayout::encodeClipHead(header, "v", "a", kTestServerKey);
    header.time_base = 1000;
    // The extradata fill the head to its end; a head cut short lacks them.
    const std::string full =
        cliplayout::encodeClipHead(header, std::string(100, 'v'), std::string(19, 'a'), kTestServerKey);
    ASSERT_EQ(708u, full.size());
    for (const std::string& head : {noTimeBase, full.substr(0, 700)}) {
        source->stop();
        source->start(0, 0, nullptr);
        // Cleared after the restart, so that the one stop request expected below is the source's
        // own answer to the refused header.
        session.clear();
        deliver(reply(replyJson(5, "clip.fm"), head));
        EXPECT_EQ(NetCameraFileV3::CameraFile_Stopped, source->getStatus());
        EXPECT_EQ(std::vector<int>{sf::kRequestStop}, commandsSent());
    }
}

TEST_F(OtherClientTest, APictureFetchHandsItsFirstRecordOrNothingToTheCallback) {
    AutoreleasePool pool;
    auto* picture = static_cast<NetCameraFileOtherClient*>(
        NetCameraFileV3::createFile(kHubHost, "/clip.fm", kViewer, kTestServerKey, kTestCameraKey, 2, 90, false));
    std::vector<std::string> delivered;
    const auto collect = [&](NetCameraFileV3*, std::string data) { delivered.push_back(data); };
    session.clear();
    picture->start(2, 90, collect);
    ASSERT_EQ(std::vector<int>{sf::kRequestPicture}, commandsSent());
    EXPECT_EQ(90, jsonOf(sent()[0])["fastSec"].asInt());
    deliver(reply(replyJson(2, "clip.fm")));
    ASSERT_EQ(1u, delivered.size());
    // A picture fetch that ends without data still calls back, with an empty string, so whoever
    // asked is not left waiting.
    EXPECT_EQ("", delivered[0]);

    const std::string record = cliplayout::buildRecord(0x82, 2000, std::string(40, 'f'));
    picture->start(2, 90, collect);
    MYJson::Value six = replyJson(6, "clip.fm");
    six["iskey"] = true;
    deliver(reply(six, cliplayout::encryptUnit(kTestCameraKey, record)));
    ASSERT_EQ(2u, delivered.size());
    // Compared as a prefix, because the data are deciphered in whole blocks and may carry padding
    // after the record.
    EXPECT_EQ(0u, delivered[1].find(record));
    EXPECT_FALSE(picture->getIsRunning());
    // Held now: the next start asks nobody.
    session.clear();
    // The offset differs from the first fetch, yet the held picture is handed out again: once it
    // has one, the source does not look at the second asked for.
    picture->start(5, 90, collect);
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(3u, delivered.size());
    EXPECT_EQ(delivered[1], delivered[2]);
    EXPECT_EQ(NetCameraFileV3::CameraFile_Stopped, picture->getStatus());
}

TEST_F(OtherClientTest, StopSendsTheEndRequestOnceAndTheSourceLeavesTheBusWhenItGoes) {
    qel::EventCustonListenerManager* bus = qel::EventCustonListenerManager::getInstance();
    // Taken after SetUp has created the source but before it starts, so the two added below belong
    // to start().
    const size_t subscribers = bus->subscriberCount();
    source->stop(); // made running, never started: still says so to the hub
    source->stop();
    EXPECT_EQ(std::vector<int>{sf::kRequestStop}, commandsSent());
    source->start(0, 0, nullptr);
    EXPECT_EQ(subscribers + 2, bus->subscriberCount()) << "the answers of its two reply commands";
    // This drops the last reference without a stop first. The source must take itself off the bus
    // as it is destroyed, or the next reply would call into freed memory.
    source->release(); // gone while registered
    // Keeps TearDown from stopping and releasing it a second time.
    source = nullptr;
    EXPECT_EQ(subscribers, bus->subscriberCount());
}

} // namespace
} // namespace tess::test
