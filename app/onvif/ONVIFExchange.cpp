// The SOAP exchange over libcurl and the WS-Security user-name token.
#include "app/onvif/ONVIFEnvelopes.h"
#include "app/onvif/ONVIFText.h"
#include "app/onvif/ONVIFUtil.h"

#include "app/common/QelUtils.h"
#include "engine/base/Base64.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace {

constexpr long kConnectTimeoutSeconds = 3;
constexpr long kExchangeTimeoutSeconds = 3;
constexpr long kHttpOk = 200;

// libcurl's write callback: appends the chunk to the reply text.
size_t curl_callback(void* data, size_t size, size_t count, void* reply) {
    const size_t n = size * count;
    try {
        static_cast<std::string*>(reply)->append(static_cast<const char*>(data), n);
    } catch (const std::bad_alloc&) {
        return 0; // libcurl ends the run with a write error
    }
    return n;
}

// libcurl's process-wide set-up, once, before the first exchange (the
// engine's HTTP client does the same; libcurl counts the calls).
void initialiseCurlOnce() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            tess::log("onvif: libcurl could not be initialised: %s", curl_easy_strerror(result));
        }
    }
}

std::string base64Of(const unsigned char* bytes, size_t length) {
    char* encoded = nullptr;
    base64Encode(bytes, static_cast<unsigned int>(length), &encoded);
    if (encoded == nullptr) {
        return "";
    }
    std::string text = encoded;
    free(encoded);
    return text;
}

// A value from 0 to 2147483647 drawn from OpenSSL's generator: the top bit
// of four random bytes cleared leaves every value equally likely.
uint32_t nonceValue() {
    unsigned char bytes[4] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        tess::log("onvif: random generator failed, nonce from the system's source");
        std::random_device device;
        return static_cast<uint32_t>(device()) & 0x7FFFFFFFu;
    }
    return tess::bytes::loadU32BE(bytes) & 0x7FFFFFFFu;
}

// xsd:dateTime in UTC with the fixed fraction ".123".
std::string createdText() {
    const time_t now = static_cast<time_t>(tess::Clock::wallNow().seconds);
    struct tm utc = {};
    gmtime_r(&now, &utc);
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.123Z", utc.tm_year + 1900, utc.tm_mon + 1,
             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

} // namespace

std::string ONVIFUtil::getUUID() {
    return QelUtils::getUUID();
}

std::string ONVIFUtil::generateAuthStr(std::string user, std::string password) {
    const std::string created = createdText();
    const std::string nonce = std::to_string(nonceValue());

    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int digestLength = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context != nullptr) {
        EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
        EVP_DigestUpdate(context, nonce.data(), nonce.size());
        EVP_DigestUpdate(context, created.data(), created.size());
        EVP_DigestUpdate(context, password.data(), password.size());
        EVP_DigestFinal_ex(context, digest, &digestLength);
        EVP_MD_CTX_free(context);
    }

    return onvif::fillPlaceholders(onvif::envelope::authFmtStr,
                                   {{"[Auth_UserName]", onvif::xmlEscape(user)},
                                    {"[Auth_Nonce]", base64Of(reinterpret_cast<const unsigned char*>(nonce.data()),
                                                              nonce.size())},
                                    {"[Auth_TimeStamp]", created},
                                    {"[Auth_Digest]", base64Of(digest, digestLength)}});
}

std::string ONVIFUtil::unicastExcuteAction(std::string host, std::string port, std::string request, std::string path,
                                           std::string user, std::string password) {
    initialiseCurlOnce();
    // The body goes up to its first zero byte.
    request.resize(strlen(request.c_str()));

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, "Content-Type: application/soap+xml;charset=utf-8");
    const std::string address = "http://" + host + ":" + port + path;

    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        curl_slist_free_all(headers);
        return "";
    }
    std::string reply;
    const std::string credentials = user + ":" + password;
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kExchangeTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    if (!user.empty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
        curl_easy_setopt(handle, CURLOPT_USERPWD, credentials.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.c_str());
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curl_callback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);

    const CURLcode result = curl_easy_perform(handle);
    // Requests and replies are logged without the WS-Security header and
    // without the user part of any address.
    tess::log("onvif unicastExcuteAction response: %s \n", onvif::redactForLog(reply).c_str());
    if (result != CURLE_OK) {
        tess::log("unicastExcuteAction curl_easy_perform ret: %i, request: %s", static_cast<int>(result),
                  onvif::redactForLog(request).c_str());
        reply.clear();
    } else {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status != kHttpOk) {
            tess::log("unicastExcuteAction curl_easy_perform http code: %i, request: %s", static_cast<int>(status),
                      onvif::redactForLog(request).c_str());
            reply.clear();
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return reply;
}
