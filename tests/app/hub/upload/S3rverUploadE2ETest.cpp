// A clip stored through a cache's session in s3rver over HTTPS at
// "<bucket>.s3.localhost" (its certificate names that host, under the test
// CA), answered with its ETag, and read back byte for byte with an
// unsigned curl GET (the object is public-read).
#include "app/hub/upload/B2Upload.h"
#include "tests/app/hub/UploadPeer.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hub {
namespace {

TEST(S3rverUpload, ClipStoredAndReadBack) {
    if (test::UploadPeer::s3rverPath().empty()) {
        // ./setup installs it from the npm registry; a machine that cannot
        // reach the registry runs every other upload test.
        GTEST_SKIP() << "s3rver is not installed in the build folder (./setup installs it)";
    }
    tess::test::TempHome home;
    const std::string bucket = "tess-clips";
    // The peer's certificates name the bucket's host; its own server is not
    // used here.
    test::UploadPeer certificates;
    ASSERT_TRUE(certificates.start(home.path(), bucket));
    tess::test::ProgramRunner server;
    const uint16_t port = certificates.startS3rver(server, bucket);
    ASSERT_NE(port, 0) << server.output();

    UploadEndpoints endpoints;
    endpoints.caBundle = certificates.caFile();
    endpoints.s3RegionHost = "s3.localhost:" + std::to_string(port);
    ProviderUploadSession session([] { return true; }, endpoints);
    std::string clip(300000, '\0');
    for (size_t i = 0; i < clip.size(); ++i) {
        clip[i] = static_cast<char>((i * 7919) >> 3);
    }
    const std::string key = "7d/tessuser/17_1706745599000.fm";
    // s3rver checks no signature (botocore is the signing's oracle).
    const std::string etag = session.S3FileUpload("S3RVER", key, reinterpret_cast<const unsigned char*>(clip.data()),
                                                  clip.size(), bucket, "us-east-1", "S3RVER");
    const tess::test::RunResult md5 = tess::test::runProgram({"md5sum"}, clip);
    EXPECT_EQ(etag, md5.output.substr(0, 32));

    const std::string readBack = home.path() + "/read.fm";
    ASSERT_TRUE(tess::test::runTool({"curl", "-sSf", "--cacert", certificates.caFile(), "-o", readBack,
                                     "https://" + bucket + ".s3.localhost:" + std::to_string(port) + "/" + key}));
    std::ifstream in(readBack, std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == clip) << "stored " << stored.size() << " bytes";

    server.stop();
}

} // namespace
} // namespace hub
