// Signing of the S3 uploads: the request time, hex SHA-256, the HMAC chain
// into a per-thread digest, and the whole signed PUT of one clip (its URL,
// header lines and the texts that led to its signature). Pure functions of
// their inputs, so the upload session and the tests share them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hub {

// The last HMAC-SHA-256 result of this thread (32 bytes, digest_hmacsha256);
// the next step of the signing key chain takes its key from here.
unsigned char* hmacDigest();

// The engine clock's wall time in UTC as "%Y%m%dT%H%M%SZ" into out (at least
// 17 bytes); its length (16), or -1 without a buffer.
int GetGmtTime(char* out);
// SHA-256 of the bytes as 64 lower-case hex digits.
std::string mySha256(const char* data, size_t length);
// HMAC-SHA-256(key, message) into digest_hmacsha256; the key may be the
// digest itself.
void myHmacSha256(const unsigned char* key, size_t keyLength, const std::string& message);
void myHmacSha256_1(const char* key, size_t keyLength, const std::string& message);

// The signature of a string to sign under the key chain of the secret, the
// date stamp (yyyymmdd), the region and the service "s3".
std::string s3Signature(const std::string& secretKey, const std::string& dateStamp, const std::string& region,
                        const std::string& stringToSign);

// The storage-class line for the object key's retention folder.
std::string s3StorageClassLine(const std::string& objectKey);
// "/" and the key, each segment percent-encoded once (unreserved letters,
// digits, "-", ".", "_", "~" kept; "/" between segments kept).
std::string s3CanonicalUri(const std::string& objectKey);

// One signed PUT of a clip.
struct S3SignedPut {
    std::string url;
    std::string host;
    std::vector<std::string> headerLines; // in sending order
    std::string canonicalRequest;
    std::string stringToSign;
    std::string signature;
};

// The signed PUT of size bytes under objectKey at host (bucket "." endpoint)
// at the request time (yyyymmddThhmmssZ); false when a hash came out empty.
bool buildS3Put(const std::string& secretKey, const std::string& accessKeyId, const std::string& region,
                const std::string& host, const std::string& objectKey, const unsigned char* data, size_t size,
                const std::string& requestTime, S3SignedPut* out);

} // namespace hub
