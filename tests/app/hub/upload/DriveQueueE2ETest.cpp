// The Google Drive queue against a loopback HTTPS peer under a test CA, the
// passes called one by one as the workers call them: uploads into a folder
// made on first use and told to the server, reports under the Drive file
// id, the token refresh through the server, a lost folder made again, the
// queue's limits, and the cleanup (only after a quota read below 1024 MiB,
// only ".fm" titles, deletions retried). Then the workers themselves.
#include "app/hub/upload/DriveQueue.h"

#include "app/hub/upload/GoogleDriveClient.h"
#include "app/net/FrameCommands.h"
#include "tests/app/hub/UploadPeer.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hub {
namespace {

using SentFrame = tess::test::RecordingSession::Frame;

using Answers = std::vector<std::pair<int, std::string>>;

const std::string kFolderReply = R"({"id": "1Fold", "name": "videoData"})";
const std::string kUploaded = R"({"id": "1Drive", "title": "x.fm"})";

class DriveQueueE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.start(home.path(), "drive"));
        DriveEndpoints endpoints;
        endpoints.driveHost = "127.0.0.1:" + std::to_string(peer.port());
        endpoints.caBundle = peer.caFile();
        Tools_UploadFiles::setEndpoints(endpoints);
        staging = home.path() + "/googeldrivestorage";
        std::filesystem::create_directories(staging);
        queue = std::make_unique<GoogleDriveQueue>();
        queue->setEnabled(true);
    }
    void TearDown() override {
        queue.reset();
        Tools_UploadFiles::setEndpoints(DriveEndpoints());
    }
    UpLoadStorage stage(const std::string& name, const std::string& bytes = "clip bytes") {
        UpLoadStorage clip;
        clip.fileName = name;
        clip.filePath = staging + "/" + name;
        clip.cameraId = 7;
        clip.startTime = 1700000000000ull;
        clip.endTime = 1700000060000ull;
        std::ofstream(clip.filePath, std::ios::binary) << bytes;
        return clip;
    }
    void giveTokens() {
        queue->setGoogleRefreshToken("1//refresh");
        queue->setGoogleToken("ya29.access");
    }
    std::vector<SentFrame> framesOf(int cmd) {
        std::vector<SentFrame> found;
        for (const SentFrame& frame : session.frames()) {
            if (frame.cmd == cmd) {
                found.push_back(frame);
            }
        }
        return found;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> all;
        for (const MYJson::Value& request : peer.requests()) {
            all.push_back(request["method"].asString() + " " + request["path"].asString());
        }
        return all;
    }

    tess::test::TempHome home;
    test::UploadPeer peer;
    std::string staging;
    tess::test::RecordingSession session;
    std::unique_ptr<GoogleDriveQueue> queue;
};

TEST_F(DriveQueueE2ETest, UploadsIntoANewFolderAndReportsTheDriveId) {
    const UpLoadStorage clip = stage("7_1700000000.fm", std::string("\x00\x7Fhead", 6));
    queue->pushUpLoadStorage(clip);
    EXPECT_FALSE(queue->upLoadFile()) << "no tokens yet";
    EXPECT_TRUE(peer.requests().empty());

    giveTokens();
    peer.route({{"POST /drive/v3/files", {{200, kFolderReply}}}, {"POST /upload/drive/v2/files", {{200, kUploaded}}}});
    EXPECT_TRUE(queue->upLoadFile());
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /drive/v3/files",
                                                 "POST /upload/drive/v2/files?uploadType=multipart"}));
    const std::vector<MYJson::Value> requests = peer.requests();
    // The access token of the server's reply is the one Drive gets.
    for (const MYJson::Value& request : requests) {
        bool bearer = false;
        for (const MYJson::Value& header : request["headers"]) {
            bearer = bearer || header.asString() == "Authorization: Bearer ya29.access";
        }
        EXPECT_TRUE(bearer);
    }
    EXPECT_EQ(requests[0]["body"].asString(), R"({"mimeType":"application/vnd.google-apps.folder","name":"videoData"})");
    std::string folder = "1Fold";
    EXPECT_EQ(requests[1]["body"].asString(),
              Tools_UploadFiles::multipartBody(clip.fileName, folder, std::string("\x00\x7Fhead", 6)));

    const std::vector<SentFrame> folders = framesOf(FRAME_CMD_GOOGLE_DRIVE_FOLDER);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].payload, "{\"folderId\":\"1Fold\"}\n");
    EXPECT_EQ(folders[0].crypto, kCryptoAES);
    const std::vector<SentFrame> reports = framesOf(FRAME_CMD_UPLOAD_RECORD);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].payload, "{\"cameraId\":7,\"endTime\":1700000060000,\"fileName\":\"1Drive\","
                                  "\"protocol\":\"https\",\"startTime\":1700000000000,\"storageType\":\"googleDrive\"}\n");
    EXPECT_EQ(reports[0].crypto, kCryptoAES);
    EXPECT_FALSE(std::filesystem::exists(clip.filePath)) << "the staged clip goes once uploaded";
    EXPECT_EQ(queue->queuedCount(), 0u);
    EXPECT_EQ(queue->curFolderName(), "videoData");

    EXPECT_FALSE(queue->upLoadFile()) << "an empty queue waits";
    EXPECT_EQ(peer.requests().size(), 2u);
    queue->setCurFolderID("other");
    EXPECT_EQ(queue->curFolderID(), "1Fold") << "a folder id already set stays";
}

TEST_F(DriveQueueE2ETest, ARefusedTokenAsksTheServerAndWaitsForNewOnes) {
    queue->setGoogleRefreshToken("1//refresh");
    EXPECT_FALSE(queue->upLoadFile()) << "a refresh token without access token asks for both";
    ASSERT_EQ(framesOf(FRAME_CMD_GOOGLE_DRIVE_TOKEN).size(), 1u);
    EXPECT_EQ(framesOf(FRAME_CMD_GOOGLE_DRIVE_TOKEN)[0].payload, "{}");
    EXPECT_FALSE(queue->upLoadFile());
    EXPECT_EQ(framesOf(FRAME_CMD_GOOGLE_DRIVE_TOKEN).size(), 1u) << "nothing more until the server answers";
    EXPECT_EQ(queue->refreshGoogleToken(), "");

    const UpLoadStorage clip = stage("7_2.fm");
    queue->pushUpLoadStorage(clip);
    queue->setCurFolderID("1Fold");
    giveTokens();
    peer.route({{"POST /upload/drive/v2/files", {{401, R"({"error": {"code": 401}})"}, {200, kUploaded}}}});
    EXPECT_TRUE(queue->upLoadFile());
    EXPECT_EQ(framesOf(FRAME_CMD_GOOGLE_DRIVE_TOKEN).size(), 3u);
    EXPECT_FALSE(queue->upLoadFile()) << "both tokens were dropped";
    EXPECT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(queue->queuedCount(), 1u) << "the clip stays queued";
    EXPECT_TRUE(std::filesystem::exists(clip.filePath));

    giveTokens();
    EXPECT_TRUE(queue->upLoadFile());
    EXPECT_EQ(framesOf(FRAME_CMD_UPLOAD_RECORD).size(), 1u);
    EXPECT_EQ(queue->queuedCount(), 0u);
}

TEST_F(DriveQueueE2ETest, AFolderDriveNoLongerFindsIsMadeAgain) {
    giveTokens();
    queue->setCurFolderID("1Gone");
    queue->pushUpLoadStorage(stage("7_3.fm"));
    peer.route({{"POST /upload/drive/v2/files", {{404, R"({"error": {"code": 404}})"}, {200, kUploaded}}},
                {"POST /drive/v3/files", {{200, R"({"id": "1New"})"}}}});
    EXPECT_TRUE(queue->upLoadFile());
    EXPECT_EQ(queue->curFolderID(), "");
    EXPECT_EQ(queue->queuedCount(), 1u) << "with fewer than 9 queued the clip stays";
    EXPECT_TRUE(queue->upLoadFile());
    const std::vector<SentFrame> folders = framesOf(FRAME_CMD_GOOGLE_DRIVE_FOLDER);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].payload, "{\"folderId\":\"1New\"}\n");
    EXPECT_EQ(framesOf(FRAME_CMD_UPLOAD_RECORD).size(), 1u);
    const std::vector<MYJson::Value> requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[2]["body"].asString().find(R"("parents":[{"id":"1New"}])"), std::string::npos);
}

TEST_F(DriveQueueE2ETest, FailedUploadsKeepTheClipUntilNineAreQueuedAndAFullQueueDropsNewClips) {
    giveTokens();
    queue->setCurFolderID("1Fold");
    std::vector<UpLoadStorage> clips;
    for (int i = 0; i < 8; ++i) {
        clips.push_back(stage("7_" + std::to_string(100 + i) + ".fm"));
        queue->pushUpLoadStorage(clips.back());
    }
    const struct {
        int status;
        std::string reply;
    } failures[] = {{503, R"({"error": {"code": 503}})"}, {200, "<html>proxy</html>"}, {403, R"({"error": {"code": 403}})"}};
    for (const auto& failure : failures) {
        peer.answerAll(failure.status, failure.reply);
        EXPECT_FALSE(queue->upLoadFile()) << failure.reply;
        EXPECT_EQ(queue->queuedCount(), 8u);
        EXPECT_TRUE(std::filesystem::exists(clips[0].filePath));
    }
    clips.push_back(stage("7_108.fm"));
    queue->pushUpLoadStorage(clips.back());
    EXPECT_FALSE(queue->upLoadFile());
    EXPECT_EQ(queue->queuedCount(), 8u) << "nine queued: the front clip is dropped";
    EXPECT_FALSE(std::filesystem::exists(clips[0].filePath));

    for (int i = 0; i < 2; ++i) {
        clips.push_back(stage("7_" + std::to_string(109 + i) + ".fm"));
        queue->pushUpLoadStorage(clips.back());
    }
    ASSERT_EQ(queue->queuedCount(), 10u);
    const UpLoadStorage eleventh = stage("7_111.fm");
    queue->pushUpLoadStorage(eleventh);
    EXPECT_EQ(queue->queuedCount(), 10u);
    EXPECT_FALSE(std::filesystem::exists(eleventh.filePath));
    EXPECT_TRUE(framesOf(FRAME_CMD_UPLOAD_RECORD).empty());

    queue->deleteUpLoadStorage(clips[1].fileName);
    EXPECT_EQ(queue->queuedCount(), 9u);
    EXPECT_FALSE(std::filesystem::exists(clips[1].filePath));
    queue->deleteUpLoadStorage("no-such.fm");
    EXPECT_EQ(queue->queuedCount(), 9u);
}

TEST_F(DriveQueueE2ETest, AReportTheLinkRefusedIsSentWithTheNextPass) {
    giveTokens();
    queue->setCurFolderID("1Fold");
    peer.route({{"POST /upload/drive/v2/files", {{200, kUploaded}}}});
    queue->pushUpLoadStorage(stage("7_5.fm"));
    session.answerWith([](const tess::test::RecordingSession::Frame&) { return false; });
    EXPECT_TRUE(queue->upLoadFile());
    session.answerWith(nullptr);
    EXPECT_FALSE(queue->upLoadFile());
    const std::vector<SentFrame> reports = framesOf(FRAME_CMD_UPLOAD_RECORD);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].payload, reports[1].payload);
}

// The cleanup pass: when due (at first, then after every 10 uploads), a
// quota read below 1024 MiB lists the folder, and only clips are deleted.
TEST_F(DriveQueueE2ETest, CleanupDeletesOnlyClipsAndOnlyAfterAQuotaRead) {
    const std::string total = "16106127360"; // 15 GiB
    const struct {
        std::string quota;
        bool lists;
    } quotas[] = {
        {R"({"quotaBytesTotal": ")" + total + R"(", "quotaBytesUsed": "15033434112"})", true},  // 1023 MiB free
        {R"({"quotaBytesTotal": ")" + total + R"(", "quotaBytesUsed": "15032385536"})", false}, // 1024 MiB
        {R"({"quotaBytesTotal": ")" + total + R"("})", false},                                   // no used member
        {"<html>quota service down</html>", false},
        {R"({"quotaBytesTotal": "lots", "quotaBytesUsed": "many"})", false},
    };
    const std::string listing = R"({"items": [{"id": "a"}, {"id": "b"}, {"id": "c"}, {"id": "d"}]})";
    for (const auto& q : quotas) {
        SCOPED_TRACE(q.quota);
        std::filesystem::remove(home.path() + "/requests.jsonl");
        GoogleDriveQueue cleanup;
        cleanup.setEnabled(true);
        cleanup.setGoogleRefreshToken("1//refresh");
        cleanup.setGoogleToken("ya29.access");
        cleanup.setCurFolderID("1Fold");
        peer.route({{"GET /drive/v2/about", {{200, q.quota}}},
                    {"GET /drive/v2/files/1Fold/children", {{200, listing}}},
                    {"GET /drive/v2/files/a", {{200, R"({"id": "a", "title": "7_1.fm"})"}}},
                    {"GET /drive/v2/files/b", {{200, R"({"id": "b", "title": "holiday.jpg"})"}}},
                    {"GET /drive/v2/files/c", {{200, R"({"id": "c", "title": "7_2.fm"})"}}},
                    {"GET /drive/v2/files/d", {{404, R"({"error": {"code": 404}})"}}},
                    {"DELETE /drive/v3/files/a", {{204, ""}, {404, R"({"error": {"code": 404}})"}}},
                    {"DELETE /drive/v3/files/c", {{200, "{}"}}}});
        EXPECT_FALSE(cleanup.deleteFile());
        if (!q.lists) {
            EXPECT_EQ(paths(), std::vector<std::string>{"GET /drive/v2/about"});
            EXPECT_TRUE(cleanup.pendingDeletes().empty());
            continue;
        }
        EXPECT_EQ(paths(), (std::vector<std::string>{"GET /drive/v2/about",
                                                     "GET /drive/v2/files/1Fold/children?orderBy=createdDate&maxResults=20",
                                                     "GET /drive/v2/files/a", "GET /drive/v2/files/b",
                                                     "GET /drive/v2/files/c", "GET /drive/v2/files/d"}));
        EXPECT_EQ(cleanup.pendingDeletes(), (std::vector<std::string>{"a", "c"}));
        EXPECT_FALSE(cleanup.deleteFile());
        EXPECT_EQ(cleanup.pendingDeletes(), std::vector<std::string>{"a"}) << "an empty answer keeps the id";
        EXPECT_FALSE(cleanup.deleteFile());
        EXPECT_TRUE(cleanup.pendingDeletes().empty()) << "404: already gone";
        const size_t before = peer.requests().size();
        EXPECT_FALSE(cleanup.deleteFile());
        EXPECT_EQ(peer.requests().size(), before) << "the next check waits for 10 uploads";
    }
}

TEST_F(DriveQueueE2ETest, TheNextSpaceCheckComesAfterTenUploads) {
    giveTokens();
    queue->setCurFolderID("1Fold");
    peer.route({{"GET /drive/v2/about", {{200, R"({"quotaBytesTotal": "1099511627776", "quotaBytesUsed": "0"})"}}},
                {"POST /upload/drive/v2/files", {{200, kUploaded}}}});
    EXPECT_FALSE(queue->deleteFile());
    auto aboutRequests = [this] {
        size_t count = 0;
        for (const std::string& path : paths()) {
            count += path == "GET /drive/v2/about";
        }
        return count;
    };
    EXPECT_EQ(aboutRequests(), 1u);
    for (int i = 0; i < 10; ++i) {
        queue->pushUpLoadStorage(stage("7_" + std::to_string(200 + i) + ".fm"));
        ASSERT_TRUE(queue->upLoadFile());
        EXPECT_FALSE(queue->deleteFile());
        EXPECT_EQ(aboutRequests(), i == 9 ? 2u : 1u) << "after " << i + 1 << " uploads";
    }
}

TEST_F(DriveQueueE2ETest, OffModeDoesNothing) {
    queue->setEnabled(false);
    giveTokens();
    queue->pushUpLoadStorage(stage("7_9.fm"));
    EXPECT_FALSE(queue->upLoadFile());
    EXPECT_FALSE(queue->deleteFile());
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_TRUE(session.frames().empty());
}

TEST_F(DriveQueueE2ETest, TheWorkersUploadAQueuedClipAndStopPromptly) {
    peer.route({{"POST /drive/v3/files", {{200, kFolderReply}}},
                {"POST /upload/drive/v2/files", {{200, kUploaded}}},
                {"GET /drive/v2/about", {{200, R"({"quotaBytesTotal": "1099511627776", "quotaBytesUsed": "0"})"}}}});
    queue->start(staging);
    EXPECT_TRUE(queue->IsRuning());
    EXPECT_TRUE(queue->IsRuning2());
    giveTokens();
    queue->pushUpLoadStorage(stage("7_10.fm"));
    ASSERT_TRUE(session.waitFor(
        [&] {
            const std::vector<SentFrame> frames = session.frames();
            return std::any_of(frames.begin(), frames.end(),
                               [](const SentFrame& f) { return f.cmd == FRAME_CMD_UPLOAD_RECORD; });
        },
        std::chrono::seconds(30)));
    queue->stop();
    EXPECT_FALSE(queue->IsRuning());
    EXPECT_FALSE(queue->IsRuning2());
    EXPECT_EQ(queue->queuedCount(), 0u);
}

} // namespace
} // namespace hub
