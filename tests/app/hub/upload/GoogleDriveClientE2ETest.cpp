// The Drive REST requests against a loopback HTTPS peer under a test CA:
// what each sends (method, path with its ids percent-encoded, header lines,
// the multipart and JSON bodies) and how each reply is judged.
#include "app/hub/upload/GoogleDriveClient.h"
#include "tests/app/hub/UploadPeer.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hub {
namespace {

class DriveE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.start(home.path(), "drive"));
        DriveEndpoints endpoints;
        endpoints.driveHost = "127.0.0.1:" + std::to_string(peer.port());
        endpoints.oauthHost = endpoints.driveHost;
        endpoints.caBundle = peer.caFile();
        Tools_UploadFiles::setEndpoints(endpoints);
    }
    void TearDown() override { Tools_UploadFiles::setEndpoints(DriveEndpoints()); }
    MYJson::Value last() const {
        const std::vector<MYJson::Value> all = peer.requests();
        return all.empty() ? MYJson::Value() : all.back();
    }
    static bool hasLine(const MYJson::Value& request, const std::string& line) {
        for (const MYJson::Value& header : request["headers"]) {
            if (header.asString() == line) {
                return true;
            }
        }
        return false;
    }

    tess::test::TempHome home;
    test::UploadPeer peer;
};

TEST_F(DriveE2ETest, UploadSendsTheMultipartBodyAndJudgesTheReply) {
    const std::string path = home.path() + "/staging/7_1700000000000.fm";
    std::filesystem::create_directories(home.path() + "/staging");
    std::ofstream(path, std::ios::binary) << std::string("\x00\x01clip", 6);
    std::string folder = "1AbC-dEf";
    const struct {
        int status;
        std::string reply;
        std::string expected;
    } cases[] = {
        {200, R"({"id": "1xYz", "title": "7_1700000000000.fm"})", "1xYz"},
        {200, R"({"title": "no id"})", ""},
        {401, R"({"error": {"code": 401, "message": "Invalid Credentials"}})", "401"},
        {404, R"({"error": {"code": 404, "message": "File not found"}})", "404"},
        {403, R"({"error": {"code": 403, "message": "Rate limit"}})", ""},
        {200, "<html>proxy</html>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        peer.answerAll(c.status, c.reply);
        EXPECT_EQ(Tools_UploadFiles::multipartUpload("ya29.token", path, folder), c.expected);
        const MYJson::Value request = last();
        EXPECT_EQ(request["method"].asString(), "POST");
        EXPECT_EQ(request["path"].asString(), "/upload/drive/v2/files?uploadType=multipart");
        EXPECT_TRUE(hasLine(request, "Authorization: Bearer ya29.token"));
        EXPECT_TRUE(hasLine(request, "Content-Type: multipart/related; boundary=foo_bar_baz"));
        EXPECT_EQ(request["body"].asString(),
                  Tools_UploadFiles::multipartBody("7_1700000000000.fm", folder, std::string("\x00\x01clip", 6)));
    }
    const size_t sent = peer.requests().size();
    EXPECT_EQ(Tools_UploadFiles::multipartUpload("t", home.path() + "/missing.fm", folder), "");
    EXPECT_EQ(peer.requests().size(), sent) << "a missing file sends nothing";
}

TEST(DriveMultipartBody, LayoutAndQuoting) {
    EXPECT_EQ(Tools_UploadFiles::multipartBody("a.fm", "F1", ""),
              "--foo_bar_baz\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n"
              "{\"parents\":[{\"id\":\"F1\"}],\"title\":\"a.fm\"}\r\n\r\n"
              "--foo_bar_baz\r\nContent-Type: application/octet-stream\r\n\r\n\r\n--foo_bar_baz--");
    // A name or id with quotes stays one JSON text.
    const std::string body = Tools_UploadFiles::multipartBody("x\"}],\"title\":\"y", "F\"2", "B");
    EXPECT_NE(body.find(R"({"parents":[{"id":"F\"2"}],"title":"x\"}],\"title\":\"y"})"), std::string::npos);
    const struct {
        const char* path;
        const char* name;
    } names[] = {{"/a/b/c/7_1.fm", "7_1.fm"}, {"7_1.fm", "7_1.fm"}, {"/a/b/", ""}};
    for (const auto& n : names) {
        EXPECT_EQ(Tools_UploadFiles::getFileNameFromPath(n.path), n.name);
    }
}

TEST_F(DriveE2ETest, FolderQuotaListDeleteAndToken) {
    peer.answerAll(200, R"({"id": "1Folder"})");
    EXPECT_EQ(Tools_UploadFiles::createFolder("tok", "tess \"7d\""), "1Folder");
    EXPECT_EQ(last()["path"].asString(), "/drive/v3/files");
    EXPECT_EQ(last()["body"].asString(),
              R"({"mimeType":"application/vnd.google-apps.folder","name":"tess \"7d\""})");
    EXPECT_TRUE(hasLine(last(), "Content-Type: application/json; charset=UTF-8"));
    peer.answerAll(404, R"({"error": {"code": 404}})");
    EXPECT_EQ(Tools_UploadFiles::createFolder("tok", "n"), "");
    peer.answerAll(401, R"({"error": {"code": 401}})");
    EXPECT_EQ(Tools_UploadFiles::createFolder("tok", "n"), "401");

    const struct {
        std::string reply;
        uint64_t mib;
    } quotas[] = {
        {R"({"quotaBytesTotal": "16106127360", "quotaBytesUsed": "15032385536"})", 1024},
        {R"({"quotaBytesTotal": "16106127360"})", 0},
        {R"({"quotaBytesTotal": "100", "quotaBytesUsed": "200"})", 0},
        {"not json", 0},
    };
    for (const auto& q : quotas) {
        peer.answerAll(200, q.reply);
        EXPECT_EQ(Tools_UploadFiles::getspace("tok"), q.mib) << q.reply;
    }
    EXPECT_EQ(last()["path"].asString(), "/drive/v2/about");
    EXPECT_EQ(last()["method"].asString(), "GET");

    const std::string list = R"({"items": [{"id": "a"}, {"id": "b"}]})";
    peer.answerAll(200, list);
    EXPECT_EQ(Tools_UploadFiles::getFileList("tok", "F/../x"), list);
    EXPECT_EQ(last()["path"].asString(), "/drive/v2/files/F%2F..%2Fx/children?orderBy=createdDate&maxResults=20");
    peer.answerAll(401, R"({"error": {"code": 401}})");
    EXPECT_EQ(Tools_UploadFiles::getFileList("tok", "F"), "401");

    const struct {
        int status;
        std::string reply;
        int32_t result;
    } deletions[] = {
        {204, "", 0}, {404, R"({"error": {"code": 404}})", 404}, {200, "{}", 200}, {403, R"({"error": {"code": 403}})", 403}};
    for (const auto& d : deletions) {
        peer.answerAll(d.status, d.reply);
        EXPECT_EQ(Tools_UploadFiles::deleteFile("tok", "id?x=1"), d.result) << d.reply;
    }
    EXPECT_EQ(last()["method"].asString(), "DELETE");
    EXPECT_EQ(last()["path"].asString(), "/drive/v3/files/id%3Fx%3D1");

    const struct {
        std::string reply;
        std::string result;
    } tokens[] = {
        {R"({"access_token": "ya29.new", "expires_in": 3599})", "ya29.new"},
        {R"({"error": "invalid_grant"})", "401"},
        {R"({"error": "invalid_client"})", ""},
    };
    for (const auto& t : tokens) {
        peer.answerAll(200, t.reply);
        EXPECT_EQ(Tools_UploadFiles::retrieveToken("1//refresh", "client&id", "s3cr=t"), t.result) << t.reply;
    }
    EXPECT_EQ(last()["path"].asString(), "/o/oauth2/token");
    EXPECT_EQ(last()["body"].asString(),
              "client_id=client%26id&client_secret=s3cr%3Dt&refresh_token=1%2F%2Frefresh&grant_type=refresh_token");
    EXPECT_FALSE(hasLine(last(), "Authorization: Bearer tok"));
}

TEST(DriveTransferFailure, RefusedPortGivesEachNoResultValue) {
    const uint16_t closed = tess::test::freePort();
    ASSERT_NE(closed, 0);
    DriveEndpoints endpoints;
    endpoints.driveHost = "127.0.0.1:" + std::to_string(closed);
    endpoints.oauthHost = endpoints.driveHost;
    Tools_UploadFiles::setEndpoints(endpoints);
    EXPECT_EQ(Tools_UploadFiles::createFolder("t", "n"), "");
    EXPECT_EQ(Tools_UploadFiles::getspace("t"), 0u);
    EXPECT_EQ(Tools_UploadFiles::getFileList("t", "f"), "");
    EXPECT_EQ(Tools_UploadFiles::deleteFile("t", "f"), -1);
    EXPECT_EQ(Tools_UploadFiles::retrieveToken("r", "c", "s"), "");
    Tools_UploadFiles::setEndpoints(DriveEndpoints());
}

TEST(DriveWriteCallback, TakesEveryByte) {
    Tools_UploadFiles::MemoryStruct reply;
    char data[12] = {'a', 0, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'};
    EXPECT_EQ(Tools_UploadFiles::writeMemoryCallback(data, 4, 3, &reply), 12u);
    EXPECT_EQ(reply.str, std::string(data, 12));
}

} // namespace
} // namespace hub
