// The B2 and S3 uploads of a cache's session against a loopback HTTPS peer
// under a test CA: the B2 request's header lines byte for byte and its
// body's SHA-1 beside sha1sum's, the results the upload loop judges (file
// id, provider status, "000", empty), a stalled transfer ended by the stop
// check, and the signed S3 PUT with its ETag taken from the reply headers.
#include "app/hub/upload/B2Upload.h"
#include "app/hub/upload/S3Upload.h"
#include "engine/base/Clock.h"
#include "tests/app/hub/UploadPeer.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace hub {
namespace {

const char* const kBucket = "tess-clips";

// True when a logged line holds the text.
bool logged(const tess::test::LogCapture& log, const std::string& text) {
    for (const std::string& line : log.lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class UploadE2ETest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.start(home.path(), kBucket)); }

    UploadEndpoints endpoints() const {
        UploadEndpoints e;
        e.caBundle = peer.caFile();
        e.s3RegionHost = std::string(test::kUploadPeerS3Endpoint) + ":" + std::to_string(peer.port());
        e.s3ChinaHost = e.s3RegionHost;
        return e;
    }
    std::string sha1sum(const std::string& bytes) {
        const tess::test::RunResult run = tess::test::runProgram({"sha1sum"}, bytes);
        return run.output.substr(0, 40);
    }

    tess::test::TempHome home;
    test::UploadPeer peer;
};

TEST_F(UploadE2ETest, B2ResultsHeadersAndBody) {
    struct Case {
        std::string path;
        std::string body;
        std::string expected;
    };
    const std::string clip(70000, '\x5a');
    const Case cases[] = {
        {"/ok", clip, "4_z27c88f1d182b150646ff0b16_f1004ba650fe24e6b_d20231231"},
        {"/ok", "", "4_z27c88f1d182b150646ff0b16_f1004ba650fe24e6b_d20231231"},
        {"/401", clip, "401"},
        {"/404", clip, "404"},
        {"/503", clip, "503"},
        {"/html", clip, ""},
        {"/empty", clip, ""},
        {"/noid", clip, ""},
    };
    ProviderUploadSession session([] { return true; }, endpoints());
    size_t taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " of " + std::to_string(c.body.size()) + " bytes");
        const std::string name = "7d/1234_1700000000000.fm";
        EXPECT_EQ(session.B2fileUpload("4_0022token", name, reinterpret_cast<const unsigned char*>(c.body.data()),
                                       c.body.size(), peer.url(c.path)),
                  c.expected);
        const std::vector<MYJson::Value> requests = peer.requests();
        ASSERT_EQ(requests.size(), ++taken);
        const MYJson::Value& request = requests.back();
        EXPECT_EQ(request["method"].asString(), "POST");
        EXPECT_EQ(request["path"].asString(), c.path);
        EXPECT_EQ(request["length"].asUInt64(), c.body.size());
        EXPECT_EQ(request["sha1"].asString(), sha1sum(c.body));
        std::vector<std::string> lines;
        for (const MYJson::Value& line : request["headers"]) {
            lines.push_back(line.asString());
        }
        const std::vector<std::string> wanted = {"Authorization:4_0022token", "X-Bz-File-Name:" + name,
                                                 "Content-Type: application/octet-stream",
                                                 "X-Bz-Content-Sha1:" + sha1sum(c.body)};
        size_t at = 0;
        for (const std::string& line : lines) {
            if (at < wanted.size() && line == wanted[at]) {
                ++at;
            }
        }
        EXPECT_EQ(at, wanted.size()) << "header lines in order, byte for byte";
    }
}

TEST_F(UploadE2ETest, B2TransferFailures) {
    tess::test::LogCapture log;
    ProviderUploadSession session([] { return true; }, endpoints());
    const unsigned char byte = 1;
    EXPECT_EQ(session.B2fileUpload("t", "n", &byte, 1, "https://upload.tess-test.invalid/b2"), "000");
    EXPECT_TRUE(logged(log, "resolve failed 6"));
    const uint16_t closed = tess::test::freePort();
    ASSERT_NE(closed, 0);
    EXPECT_EQ(session.B2fileUpload("t", "n", &byte, 1, "https://127.0.0.1:" + std::to_string(closed) + "/b2"), "");
    // A certificate the trusted bundle did not sign is refused.
    UploadEndpoints untrusted = endpoints();
    untrusted.caBundle = home.path() + "/other-ca.pem";
    ASSERT_TRUE(tess::test::runTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", home.path() + "/other.key",
                                     "-out", untrusted.caBundle, "-days", "2", "-subj", "/CN=Other CA"}));
    ProviderUploadSession strict([] { return true; }, untrusted);
    EXPECT_EQ(strict.B2fileUpload("t", "n", &byte, 1, peer.url("/ok")), "");
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(UploadE2ETest, StoppedCacheEndsOrSkipsTheTransfer) {
    std::atomic<bool> running{false};
    ProviderUploadSession session([&] { return running.load(); }, endpoints());
    const std::string clip(1000, 'c');
    const auto* bytes = reinterpret_cast<const unsigned char*>(clip.data());
    EXPECT_EQ(session.B2fileUpload("t", "n", bytes, clip.size(), peer.url("/ok")), "");
    EXPECT_EQ(session.S3FileUpload("secret", "1d/u/7_1.fm", bytes, clip.size(), kBucket, "us-east-1", "AKIDEXAMPLE"),
              "");
    EXPECT_TRUE(peer.requests().empty()) << "nothing sent while the cache is stopped";

    running = true;
    const size_t mark = peer.server().mark();
    std::thread stopper([&] {
        if (peer.server().waitFor("stalled", mark)) {
            running = false;
        }
    });
    EXPECT_EQ(session.B2fileUpload("t", "n", bytes, clip.size(), peer.url("/stall")), "");
    stopper.join();
    EXPECT_FALSE(running.load()) << "the stalled transfer ended once the cache stopped";
}

TEST_F(UploadE2ETest, S3SignedPutAndItsResults) {
    tess::test::LogCapture log;
    const std::string clip(4096, '\x11');
    const auto* bytes = reinterpret_cast<const unsigned char*>(clip.data());
    ProviderUploadSession session([] { return true; }, endpoints());
    struct Case {
        std::string key;
        std::string region;
        std::string expected;
        std::string storageClass;
    };
    const Case cases[] = {
        {"4h/user/7_1.fm", "us-east-1", "9b2cf535f27731c974343645a3985328", "x-amz-storage-class:REDUCED_REDUNDANCY"},
        {"30d/user/7_2.fm", "cn-north-1", "9b2cf535f27731c974343645a3985328", "x-amz-storage-class:STANDARD_IA"},
        {"7d/403/7_3.fm", "eu-west-1", "403", "x-amz-storage-class:STANDARD"},
        {"1d/noetag/7_4.fm", "eu-west-1", "", "x-amz-storage-class:STANDARD"},
    };
    size_t taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(session.S3FileUpload("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", c.key, bytes, clip.size(), kBucket,
                                       c.region, "AKIAIOSFODNN7EXAMPLE"),
                  c.expected);
        const std::vector<MYJson::Value> requests = peer.requests();
        ASSERT_EQ(requests.size(), ++taken);
        const MYJson::Value& request = requests.back();
        EXPECT_EQ(request["method"].asString(), "PUT");
        EXPECT_EQ(request["path"].asString(), "/" + c.key);
        EXPECT_EQ(request["length"].asUInt64(), clip.size());
        bool classSent = false, scope = false;
        for (const MYJson::Value& line : request["headers"]) {
            classSent = classSent || line.asString() == c.storageClass;
            scope = scope || line.asString().find("/" + c.region + "/s3/aws4_request, SignedHeaders=") !=
                                 std::string::npos;
        }
        EXPECT_TRUE(classSent);
        EXPECT_TRUE(scope);
    }
    EXPECT_FALSE(logged(log, "wJalrXUtnFEMI")) << "the secret key is never logged";
    EXPECT_FALSE(logged(log, "AKIAIOSFODNN7EXAMPLE")) << "the key id is logged masked";
    EXPECT_TRUE(logged(log, "accessKeyId=AKIA****"));

    EXPECT_EQ(session.S3FileUpload("", "1d/u/x.fm", bytes, clip.size(), kBucket, "us-east-1", "AKID"), "");
    EXPECT_EQ(session.S3FileUpload("s", "1d/u/x.fm", bytes, clip.size(), kBucket, "us-east-1", ""), "");
    EXPECT_EQ(session.S3FileUpload("s", "", bytes, clip.size(), kBucket, "us-east-1", "AKID"), "");
    EXPECT_EQ(peer.requests().size(), taken) << "empty inputs send nothing";

    UploadEndpoints unresolvable = endpoints();
    unresolvable.s3RegionHost = "s3.tess-test.invalid";
    ProviderUploadSession lost([] { return true; }, unresolvable);
    EXPECT_EQ(lost.S3FileUpload("s", "1d/u/x.fm", bytes, clip.size(), kBucket, "us-east-1", "AKID"), "000");
}

TEST(WriteMemoryCallback2, AppendsEveryPieceInOrder) {
    MemoryStruct reply;
    char first[] = {'a', '\0', 'b', 'c'};
    EXPECT_EQ(writeMemoryCallback2(first, 4, 1, &reply), 4u);
    char second[] = "0123456789ab";
    EXPECT_EQ(writeMemoryCallback2(second, 4, 3, &reply), 12u);
    EXPECT_EQ(reply.str, std::string("a\0bc", 4) + "0123456789ab");
}

} // namespace
} // namespace hub
