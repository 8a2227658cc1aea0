// The S3 signing: the key chain and signature against AWS's published GET
// Object example, the request time from the engine clock, and the whole
// signed PUT of a clip against botocore's S3SigV4Auth at the same clock.
#include "app/hub/upload/S3Upload.h"
#include "engine/base/Clock.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hub {
namespace {

TEST(S3Signing, PublishedGetObjectExample) {
    const std::string emptyHash = mySha256("", 0);
    EXPECT_EQ(emptyHash, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string canonical = "GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
                                  "x-amz-content-sha256:" +
                                  emptyHash +
                                  "\nx-amz-date:20130524T000000Z\n\nhost;range;x-amz-content-sha256;x-amz-date\n" +
                                  emptyHash;
    const std::string requestHash = mySha256(canonical.data(), canonical.size());
    EXPECT_EQ(requestHash, "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972");
    const std::string toSign =
        "AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n" + requestHash;
    EXPECT_EQ(s3Signature("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "20130524", "us-east-1", toSign),
              "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

TEST(S3Signing, RequestTimeStorageClassAndPath) {
    tess::Clock::setManual(int64_t(1706745599) * 1000000 + 999999, 0); // 2024-01-31 23:59:59.999999 UTC
    char out[30] = {};
    EXPECT_EQ(GetGmtTime(out), 16);
    EXPECT_STREQ(out, "20240131T235959Z");
    EXPECT_EQ(GetGmtTime(nullptr), -1);
    tess::Clock::useSystem();

    const struct {
        const char* key;
        const char* line;
    } classes[] = {
        {"4h/u/1_2.fm", "x-amz-storage-class:REDUCED_REDUNDANCY"},
        {"30d/u/1_2.fm", "x-amz-storage-class:STANDARD_IA"},
        {"1d/u/1_2.fm", "x-amz-storage-class:STANDARD"},
        {"7d/u/1_2.fm", "x-amz-storage-class:STANDARD"},
        {"4H/u/1_2.fm", "x-amz-storage-class:STANDARD"},
        {"4h", "x-amz-storage-class:REDUCED_REDUNDANCY"},
    };
    for (const auto& c : classes) {
        EXPECT_EQ(s3StorageClassLine(c.key), c.line) << c.key;
    }
    EXPECT_EQ(s3CanonicalUri("7d/user-1/12_1700000000000.fm"), "/7d/user-1/12_1700000000000.fm");
    EXPECT_EQ(s3CanonicalUri("7d/a b+c/é"), "/7d/a%20b%2Bc/%C3%A9");
}

TEST(S3Signing, DigestAsItsOwnKey) {
    // The chain feeds each result back as the next key.
    myHmacSha256_1("key", 3, "The quick brown fox jumps over the lazy dog");
    unsigned char first[32];
    memcpy(first, hmacDigest(), 32);
    myHmacSha256(hmacDigest(), 32, "next");
    unsigned char copy[32];
    memcpy(copy, first, 32);
    unsigned char second[32];
    memcpy(second, hmacDigest(), 32);
    myHmacSha256(copy, 32, "next");
    EXPECT_EQ(memcmp(second, hmacDigest(), 32), 0);
    EXPECT_EQ(first[0], 0xf7);
    EXPECT_EQ(first[1], 0xbc);
    EXPECT_EQ(first[31], 0xd8);
}

// botocore signs the same PUT (same headers, body and clock) and prints
// its Authorization header.
const char* const kBotocoreSigner = R"PY(
import sys, datetime, unittest.mock
import botocore.auth, botocore.awsrequest, botocore.credentials
secret, keyid, region, host, key, body_len, stamp, storage = sys.argv[1:9]
body = b"\x11" * int(body_len)
when = datetime.datetime.strptime(stamp, "%Y%m%dT%H%M%SZ")
class Fixed(datetime.datetime):
    @classmethod
    def utcnow(cls): return when
    @classmethod
    def now(cls, tz=None): return when.replace(tzinfo=tz) if tz else when
request = botocore.awsrequest.AWSRequest(method="PUT", url="https://%s/%s" % (host, key), data=body,
    headers={"Content-Type": "application/octet-stream", "x-amz-acl": "public-read",
             "x-amz-storage-class": storage, "Content-Length": str(len(body))})
request.context["payload_signing_enabled"] = True
signer = botocore.auth.S3SigV4Auth(botocore.credentials.Credentials(keyid, secret), "s3", region)
with unittest.mock.patch.object(botocore.auth.datetime, "datetime", Fixed):
    signer.add_auth(request)
print(request.headers["Authorization"])
)PY";

TEST(S3Signing, PutSignatureEqualsBotocores) {
    struct Case {
        std::string key;
        std::string region;
        size_t size;
    };
    const Case cases[] = {
        {"4h/tessuser/17_1706745599000.fm", "us-east-1", 70000},
        {"30d/tessuser/17_1706745599000.fm", "cn-north-1", 1},
        {"7d/tessuser/17_1706745599000.fm", "eu-central-1", 0},
    };
    const std::string secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
    const std::string keyId = "AKIAIOSFODNN7EXAMPLE";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string clip(c.size, '\x11');
        const std::string host = "tess-clips.s3." + c.region + ".amazonaws.com";
        S3SignedPut put;
        ASSERT_TRUE(buildS3Put(secret, keyId, c.region, host, c.key,
                               reinterpret_cast<const unsigned char*>(clip.data()), clip.size(), "20240131T235959Z",
                               &put));
        const std::string ours = put.headerLines[2].substr(std::string("Authorization: ").size());
        const tess::test::RunResult oracle =
            tess::test::runPython(kBotocoreSigner, {secret, keyId, c.region, host, c.key, std::to_string(c.size),
                                                    "20240131T235959Z", s3StorageClassLine(c.key).substr(20)});
        ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
        EXPECT_EQ(ours + "\n", oracle.output);
        EXPECT_EQ(put.url, "https://" + host + "/" + c.key);
        EXPECT_EQ(put.headerLines[0], "Content-Type: application/octet-stream");
        EXPECT_EQ(put.headerLines[1], "x-amz-acl: public-read");
        EXPECT_EQ(put.headerLines[3], "X-Amz-Date:20240131T235959Z");
        EXPECT_EQ(put.headerLines[4], s3StorageClassLine(c.key));
        EXPECT_EQ(put.headerLines[5], "x-amz-content-sha256:" + mySha256(clip.data(), clip.size()));
    }
}

} // namespace
} // namespace hub
