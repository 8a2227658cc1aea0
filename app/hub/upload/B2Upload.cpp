#include "app/hub/upload/B2Upload.h"

#include "app/common/QelUtils.h"
#include "app/hub/upload/S3Upload.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

#include <curl/curl.h>
#include <openssl/sha.h>

#include <cctype>
#include <cstring>

namespace hub {

namespace {

CURL* handleOf(void* handle) { return static_cast<CURL*>(handle); }

curl_slist* listOf(const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        list = curl_slist_append(list, line.c_str());
    }
    return list;
}

// Ends the transfer once the cache stops.
int stopCheck(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<RunningCheck*>(session)->operator()() ? 0 : 1;
}

size_t collectEtag(char* data, size_t size, size_t count, void* target) {
    const size_t length = size * count;
    etagOfHeaderLine(std::string(data, length), static_cast<std::string*>(target));
    return length;
}

// The first characters of a key id, the rest masked.
std::string maskedKeyId(const std::string& keyId) {
    return keyId.substr(0, keyId.size() > 8 ? 4 : 0) + "****";
}

} // namespace

void etagOfHeaderLine(const std::string& line, std::string* target) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return;
    }
    std::string name = line.substr(0, colon);
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name == "etag") {
        const std::string value = line.substr(colon + 1);
        const size_t first = value.find_first_not_of(" \t\"");
        const size_t last = value.find_last_not_of(" \t\r\n\"");
        *target = first == std::string::npos || last < first ? std::string() : value.substr(first, last - first + 1);
    }
}

std::string judgeB2Reply(const std::string& body) {
    const MYJson::Value value = QelUtils::getJsonFromWire(body);
    if (value.isObject() && value.isMember("status")) {
        return QelUtils::itoa(value["status"].asInt(), 0);
    }
    if (value.isObject() && value["fileId"].isString()) {
        return value["fileId"].asString();
    }
    return "";
}

size_t writeMemoryCallback2(void* data, size_t size, size_t count, void* target) {
    return Tools_UploadFiles::writeMemoryCallback(data, size, count, target);
}

UploadEndpoints UploadEndpoints::fromSettings() {
    UploadEndpoints endpoints;
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    endpoints.s3RegionHost = settings->getStringForKey("S3_REGION_HOST", endpoints.s3RegionHost);
    endpoints.s3ChinaHost = settings->getStringForKey("S3_CHINA_HOST", endpoints.s3ChinaHost);
    endpoints.caBundle = settings->getStringForKey("CLOUD_CA_BUNDLE", "");
    return endpoints;
}

std::string UploadEndpoints::s3Host(const std::string& bucket, const std::string& region) const {
    std::string endpoint = region == "cn-north-1" ? s3ChinaHost : s3RegionHost;
    const size_t mark = endpoint.find("{region}");
    if (mark != std::string::npos) {
        endpoint.replace(mark, 8, region);
    }
    return bucket + "." + endpoint;
}

ProviderUploadSession::ProviderUploadSession(RunningCheck isRunning, UploadEndpoints endpoints)
    : m_isRunning(std::move(isRunning)), m_endpoints(std::move(endpoints)), m_pCurl(curl_easy_init()) {}

ProviderUploadSession::~ProviderUploadSession() {
    if (m_pCurl != nullptr) {
        curl_easy_cleanup(handleOf(m_pCurl));
    }
}

void ProviderUploadSession::prepare(MemoryStruct* reply) {
    CURL* curl = handleOf(m_pCurl);
    // Options of the handle's last request (another provider's method or
    // header delivery) never carry over; the connection does.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_endpoints.caBundle.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_endpoints.caBundle.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeMemoryCallback2);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_endpoints.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, m_endpoints.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_endpoints.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_endpoints.transferTimeoutSeconds);
    if (m_isRunning) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &stopCheck);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_isRunning);
    }
}

std::string ProviderUploadSession::B2fileUpload(const std::string& token, const std::string& fileName,
                                                const unsigned char* data, size_t size,
                                                const std::string& uploadUrl) {
    tess::log("LocalStorageB2Cache::B2fileUpload 1");
    MemoryStruct reply;
    std::string result;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(data, data ? size : 0, digest);
    char sha1[SHA_DIGEST_LENGTH * 2 + 1] = {};
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) {
        snprintf(sha1 + i * 2, 3, "%02x", digest[i]);
    }
    curl_slist* headers = listOf({"Authorization:" + token, "X-Bz-File-Name:" + fileName,
                                  "Content-Type: application/octet-stream", std::string("X-Bz-Content-Sha1:") + sha1});
    tess::log("LocalStorageB2Cache::B2fileUpload 2");
    if (m_pCurl != nullptr && running()) {
        CURL* curl = handleOf(m_pCurl);
        prepare(&reply);
        curl_easy_setopt(curl, CURLOPT_URL, uploadUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, size > 0 ? reinterpret_cast<const char*>(data) : "");
        if (running()) {
            const CURLcode code = curl_easy_perform(curl);
            if (code != CURLE_OK) {
                if (code == CURLE_COULDNT_RESOLVE_HOST) {
                    tess::log("LocalStorageB2Cache::B2fileUpload resolve failed %lu", static_cast<unsigned long>(code));
                    result = "000";
                }
            } else {
                result = judgeB2Reply(reply.str);
            }
        }
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    }
    curl_slist_free_all(headers);
    return result;
}

std::string ProviderUploadSession::S3FileUpload(const std::string& secretKey, const std::string& objectKey,
                                                const unsigned char* data, size_t size, const std::string& bucket,
                                                const std::string& region, const std::string& accessKeyId) {
    tess::log("LocalStorageB2Cache::S3FileUpload 1 fileName=%s bucketName=%s region=%s accessKeyId=%s",
              objectKey.c_str(), bucket.c_str(), region.c_str(), maskedKeyId(accessKeyId).c_str());
    if (objectKey.empty() || secretKey.empty() || bucket.empty() || region.empty() || accessKeyId.empty()) {
        return "";
    }
    char requestTime[30] = {};
    if (GetGmtTime(requestTime) <= 0) {
        return "";
    }
    S3SignedPut put;
    if (!buildS3Put(secretKey, accessKeyId, region, m_endpoints.s3Host(bucket, region), objectKey, data, size,
                    requestTime, &put)) {
        return "";
    }
    tess::log("LocalStorageB2Cache::S3FileUpload 2");
    if (m_pCurl == nullptr || !running()) {
        tess::log("LocalStorageB2Cache::S3FileUpload 3");
        return "";
    }
    CURL* curl = handleOf(m_pCurl);
    MemoryStruct reply;
    std::string etag;
    curl_slist* headers = listOf(put.headerLines);
    prepare(&reply);
    curl_easy_setopt(curl, CURLOPT_URL, put.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &collectEtag);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &etag);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, size > 0 ? reinterpret_cast<const char*>(data) : "");
    std::string result;
    if (running()) {
        const CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK) {
            tess::log("LocalStorageB2Cache::S3FileUpload 23");
            if (code == CURLE_COULDNT_RESOLVE_HOST) {
                tess::log("LocalStorageB2Cache::S3FileUpload resolve failed %lu", static_cast<unsigned long>(code));
                result = "000";
            }
        } else {
            tess::log("LocalStorageB2Cache::S3FileUpload 24");
            long status = 0;
            if (running() && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
                if (status != 200) {
                    result = QelUtils::itoa(static_cast<int>(status), 0);
                } else if (!etag.empty()) {
                    result = etag;
                } else {
                    tess::log("LocalStorageB2Cache::S3FileUpload 25");
                }
            }
        }
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    tess::log("LocalStorageB2Cache::S3FileUpload 3");
    return result;
}

std::unique_ptr<CloudUploadSession> ProviderUploader::openSession(RunningCheck isRunning) {
    auto session = std::make_unique<ProviderUploadSession>(std::move(isRunning), UploadEndpoints::fromSettings());
    return session;
}

} // namespace hub
