/*
 * Builds an S3 upload request signed with AWS Signature Version 4. buildS3Put hashes the payload,
 * joins the canonical request, hashes that into the string to sign, and has s3Signature run the
 * key chain before it fills the URL and header lines. The HMAC steps pass their result through one
 * buffer per thread, so another HMAC on the same thread in the middle of a chain would spoil the
 * signature. The signed texts and the sent values come from the same strings, because a single
 * differing byte makes S3 refuse the request.
 */
#include "app/hub/upload/S3Upload.h"

#include "engine/base/Clock.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace hub {

namespace {

// Overwritten by each myHmacSha256 call, so a caller of hmacDigest must use or copy the bytes
// before the next one.
thread_local unsigned char digest_hmacsha256[32];

// The high four bits come first: byte 0xaf gives "af", and 32 bytes give 64 digits.
std::string hexOf(const unsigned char* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0f]);
    }
    return text;
}

// The names must match the header lines in buildS3Put's canonicalHeaders, in the same alphabetical
// order; a header added to one must be added to the other.
const char* const kSignedHeaders = "content-length;content-type;host;x-amz-acl;x-amz-content-sha256;x-amz-date;"
                                   "x-amz-storage-class";

} // namespace

unsigned char* hmacDigest() { return digest_hmacsha256; }

int GetGmtTime(char* out) {
    if (out == nullptr) {
        return -1;
    }
    char work[30] = {};
    const time_t seconds = static_cast<time_t>(tess::Clock::wallMicros() / 1000000);
    struct tm utc {};
    gmtime_r(&seconds, &utc);
    const size_t length = strftime(work, sizeof work, "%Y%m%dT%H%M%SZ", &utc);
    // The copy takes the terminating zero too: 16 characters plus one make the 17 bytes the caller
    // must provide.
    memcpy(out, work, length + 1);
    return static_cast<int>(length);
}

// "" means that OpenSSL failed. Empty input still gives a full 64-digit hash, so callers can test
// for failure with empty().
std::string mySha256(const char* data, size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        return "";
    }
    const bool ok = EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, data, length) == 1 &&
                    EVP_DigestFinal_ex(context, digest, &digestLength) == 1;
    EVP_MD_CTX_free(context);
    std::string hex = ok ? hexOf(digest, digestLength) : std::string();
    OPENSSL_cleanse(digest, sizeof digest);
    return hex;
}

void myHmacSha256(const unsigned char* key, size_t keyLength, const std::string& message) {
    // The key may be the digest itself: copy it before the result lands there.
    unsigned char keyCopy[64];
    std::string longKey;
    const unsigned char* useKey = key;
    if (keyLength <= sizeof keyCopy) {
        memcpy(keyCopy, key, keyLength);
        useKey = keyCopy;
    } else {
        // A key over 64 bytes does not fit the stack copy and goes to the heap instead; both
        // copies are wiped below.
        longKey.assign(reinterpret_cast<const char*>(key), keyLength);
        useKey = reinterpret_cast<const unsigned char*>(longKey.data());
    }
    unsigned int length = 0;
    HMAC(EVP_sha256(), useKey, static_cast<int>(keyLength), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest_hmacsha256, &length);
    OPENSSL_cleanse(keyCopy, sizeof keyCopy);
    if (!longKey.empty()) {
        OPENSSL_cleanse(&longKey[0], longKey.size());
    }
}

void myHmacSha256_1(const char* key, size_t keyLength, const std::string& message) {
    myHmacSha256(reinterpret_cast<const unsigned char*>(key), keyLength, message);
}

std::string s3Signature(const std::string& secretKey, const std::string& dateStamp, const std::string& region,
                        const std::string& stringToSign) {
    // The order of these steps is fixed by the signing scheme: each digest is the key of the next
    // HMAC, from date to region, service and the closing word, and only the last step signs the
    // text.
    std::string firstKey = "AWS4" + secretKey;
    myHmacSha256_1(firstKey.data(), firstKey.size(), dateStamp);
    OPENSSL_cleanse(&firstKey[0], firstKey.size());
    myHmacSha256(digest_hmacsha256, 32, region);
    myHmacSha256(digest_hmacsha256, 32, "s3");
    myHmacSha256(digest_hmacsha256, 32, "aws4_request");
    myHmacSha256(digest_hmacsha256, 32, stringToSign);
    return hexOf(digest_hmacsha256, 32);
}

std::string s3StorageClassLine(const std::string& objectKey) {
    // Without a "/" find gives npos and the whole key counts as the folder. "4h/a.bin" gives "4h",
    // while "14h/a.bin" matches neither case and gets STANDARD.
    const std::string folder = objectKey.substr(0, objectKey.find('/'));
    if (folder == "4h") {
        return "x-amz-storage-class:REDUCED_REDUNDANCY";
    }
    if (folder == "30d") {
        return "x-amz-storage-class:STANDARD_IA";
    }
    return "x-amz-storage-class:STANDARD";
}

std::string s3CanonicalUri(const std::string& objectKey) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string uri = "/";
    for (const char c : objectKey) {
        // As a signed char, a UTF-8 byte above 0x7f would be negative and index outside kDigits. A
        // space (0x20) becomes "%20"; the scheme asks for upper-case hex.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/') {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            uri.push_back(kDigits[byte >> 4]);
            uri.push_back(kDigits[byte & 0x0f]);
        }
    }
    return uri;
}

// On false, out may already hold some of the texts, so use it only after true.
bool buildS3Put(const std::string& secretKey, const std::string& accessKeyId, const std::string& region,
                const std::string& host, const std::string& objectKey, const unsigned char* data, size_t size,
                const std::string& requestTime, S3SignedPut* out) {
    if (requestTime.size() < 8) {
        return false;
    }
    // "20240131T120000Z" gives "20240131", which goes into both the key chain and the scope.
    const std::string dateStamp = requestTime.substr(0, 8);
    const std::string payloadHash = mySha256(reinterpret_cast<const char*>(data), data ? size : 0);
    if (payloadHash.empty()) {
        return false;
    }
    const std::string storageClass = s3StorageClassLine(objectKey);
    const std::string canonicalHeaders = "content-length:" + std::to_string(size) +
                                         "\ncontent-type:application/octet-stream\nhost:" + host +
                                         "\nx-amz-acl:public-read\nx-amz-content-sha256:" + payloadHash +
                                         "\nx-amz-date:" + requestTime + "\n" + storageClass;
    const std::string uri = s3CanonicalUri(objectKey);
    // The empty line after the path stands for an empty query string. The one after the headers
    // ends the header block, since storageClass brings no newline of its own.
    out->canonicalRequest =
        "PUT\n" + uri + "\n\n" + canonicalHeaders + "\n\n" + kSignedHeaders + "\n" + payloadHash;
    const std::string requestHash = mySha256(out->canonicalRequest.data(), out->canonicalRequest.size());
    if (requestHash.empty()) {
        return false;
    }
    const std::string scope = dateStamp + "/" + region + "/s3/aws4_request";
    out->stringToSign = "AWS4-HMAC-SHA256\n" + requestTime + "\n" + scope + "\n" + requestHash;
    out->signature = s3Signature(secretKey, dateStamp, region, out->stringToSign);
    if (out->signature.empty()) {
        return false;
    }
    out->host = host;
    out->url = "https://" + host + uri;
    // Host and Content-Length are signed but not listed here, so the request must carry them with
    // the values signed above.
    out->headerLines = {
        "Content-Type: application/octet-stream",
        "x-amz-acl: public-read",
        "Authorization: AWS4-HMAC-SHA256 Credential=" + accessKeyId + "/" + scope + ", SignedHeaders=" +
            kSignedHeaders + ", Signature=" + out->signature,
        "X-Amz-Date:" + requestTime,
        storageClass,
        "x-amz-content-sha256:" + payloadHash,
    };
    return true;
}

} // namespace hub
