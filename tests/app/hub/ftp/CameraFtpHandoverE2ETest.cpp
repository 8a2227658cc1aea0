// An alarm clip's hand-over to the fake back end after a real sign-in: the
// opening frame 67 describing the clip, then, when the server accepts, the
// clip in 1024-byte chunks numbered from 1; a refusal sends no chunk. The
// upload ids wrap after 20000.
#include "app/hub/ftp/ClipHandover.h"
#include "app/net/Session.h"

#include "tests/app/net/SignInFixture.h"
#include "tests/support/TempHome.h"

#include <fstream>

namespace {

class CameraFtpHandoverE2ETest : public nettest::SignInFixture {};

// Joins two bytes with the high one first, so 0x01 0x02 gives 258. The uint8_t casts stop a
// negative char from filling the upper bits with ones.
uint16_t word(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]));
}

TEST_F(CameraFtpHandoverE2ETest, AcceptedClipsGoOutInChunksAndRefusedOnesDoNot) {
    signIn();
    struct Case {
        size_t size;
        int answer;
        std::vector<size_t> chunks;
    };
    // An exact multiple of 1024 ends without an empty chunk, and an empty clip that is accepted
    // still sends its opening frame.
    const Case cases[] = {
        {2049, 1, {1024, 1024, 1}},
        {2048, 1, {1024, 1024}},
        {0, 1, {}},
        {2049, 0, {}},
    };
    const std::string path = tess::test::homeFile("handover.fm");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, answer " + std::to_string(c.answer));
        std::string clip;
        for (size_t i = 0; i < c.size; ++i) {
            // The pattern repeats every 251 bytes, which does not divide 1024, so chunks start
            // differently (the first with 0, the second with 9) and a swapped or repeated one
            // shows.
            clip += static_cast<char>((i * 13) % 251);
        }
        {
            // The inner block closes the stream, so the whole clip is on disk before the hand-over
            // reads it.
            std::ofstream out(path, std::ios::binary);
            out << clip;
        }
        application.setFtpFileAnswer(c.answer);
        // Frames pile up over the cases; those from this index on belong to the current one.
        const size_t before = application.received().size();
        std::atomic<bool> done{false};
        std::thread recorder([&] {
            hub::sendFtpFile(*netlink::makeLinkSession(link.get(), nullptr), path, 7, 1700000000000ull, 1700000060000ull);
            done = true;
        });
        // Not an ASSERT: returning here would destroy a joinable thread, which terminates the
        // program.
        EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 30));
        recorder.join();

        // The chunks left before the hand-over returned; the back end reads on.
        std::vector<fakeserver::WireFrame> frames;
        pumpUntil([&] {
            // Each look collects anew, or frames already seen would be counted twice.
            frames.clear();
            const auto all = application.received();
            for (size_t i = before; i < all.size(); ++i) {
                if (all[i].cmd == 67) {
                    frames.push_back(all[i]);
                }
            }
            return frames.size() >= 1 + c.chunks.size();
        });
        ASSERT_EQ(frames.size(), 1 + c.chunks.size());
        const uint16_t fileId = word(frames[0].payload, 0);
        EXPECT_EQ(word(frames[0].payload, 2), 0);
        const MYJson::Value opening = QelUtils::getJsonFromString(frames[0].payload.substr(4));
        EXPECT_EQ(opening["cameraId"].asUInt(), 7u);
        EXPECT_EQ(opening["type"].asInt(), 1);
        EXPECT_EQ(opening["startTime"].asUInt64(), 1700000000000ull);
        EXPECT_EQ(opening["endTime"].asUInt64(), 1700000060000ull);
        EXPECT_EQ(opening["md5"].asString(), "");
        // Rounds up: 2049 bytes give 3, 2048 give 2 and 0 gives 0. A refused clip announces its
        // count too.
        EXPECT_EQ(opening["totle"].asUInt(), (c.size + 1023) / 1024);
        std::string joined;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const std::string& payload = frames[1 + i].payload;
            EXPECT_EQ(word(payload, 0), fileId);
            EXPECT_EQ(word(payload, 2), i + 1);
            EXPECT_EQ(payload.size() - 4, c.chunks[i]);
            joined += payload.substr(4);
        }
        if (c.answer == 1) {
            EXPECT_EQ(joined, clip);
        }
        EXPECT_EQ(link->getUploadFile(fileId), nullptr); // unregistered when over
    }
    unlink(path.c_str());
}

TEST(CameraFtpUploadIdTest, IdsRunFromOneToTwentyThousandAndWrap) {
    uint32_t id = hub::nextFtpFileId();
    // The first id may be any, as earlier hand-overs can have used some. The ASSERT ends the loop
    // at the first gap, so it cannot step past 20000 and run on.
    while (id != 20000) {
        const uint32_t next = hub::nextFtpFileId();
        ASSERT_EQ(next, id + 1);
        id = next;
    }
    EXPECT_EQ(hub::nextFtpFileId(), 1u);
    EXPECT_EQ(hub::nextFtpFileId(), 2u);
}

} // namespace
