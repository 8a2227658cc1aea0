#include "app/hub/upload/GoogleDriveClient.h"

#include "app/common/QelUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

namespace hub {

namespace {

std::mutex& endpointsLock() {
    static std::mutex lock;
    return lock;
}
DriveEndpoints*& endpointsSlot() {
    static DriveEndpoints* slot = nullptr;
    return slot;
}

const char* const kBoundary = "foo_bar_baz";

// Ids are put into paths percent-encoded (every byte but the unreserved).
std::string pathSegment(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 0x0f]);
        }
    }
    return out;
}

std::string compactJson(const MYJson::Value& value) {
    std::string text = QelUtils::getFastString(value);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

enum class Method { Get, Post, Delete };

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<std::string> headers;
    const std::string* body = nullptr;
    bool upload = false;
};

// One transfer; false when it failed (the reason on the error stream).
bool perform(const Request& request, Tools_UploadFiles::MemoryStruct* reply) {
    const DriveEndpoints endpoints = Tools_UploadFiles::endpoints();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return false;
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers) {
        headers = curl_slist_append(headers, line.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!endpoints.caBundle.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, endpoints.caBundle.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, endpoints.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT,
                     request.upload ? endpoints.uploadTimeoutSeconds : endpoints.requestTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, endpoints.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, endpoints.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Tools_UploadFiles::writeMemoryCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
    if (request.method == Method::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    } else if (request.method == Method::Delete) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(code));
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return code == CURLE_OK;
}

std::string authorization(const std::string& token) { return "Authorization: Bearer " + token; }
std::string driveUrl(const std::string& path) { return "https://" + Tools_UploadFiles::endpoints().driveHost + path; }

// The reply's error code when it is an object whose "error" is an object
// (0 without "code"); -1 for an object without "error"; -2 otherwise.
int errorCode(const MYJson::Value& reply) {
    if (!reply.isObject()) {
        return -2;
    }
    if (!reply.isMember("error")) {
        return -1;
    }
    const MYJson::Value& error = reply["error"];
    if (!error.isObject()) {
        return -2;
    }
    return error["code"].isIntegral() ? error["code"].asInt() : 0;
}

std::string textMember(const MYJson::Value& value, const char* name) {
    return value[name].isString() ? value[name].asString() : std::string();
}

} // namespace

DriveEndpoints DriveEndpoints::fromSettings() {
    DriveEndpoints endpoints;
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    endpoints.driveHost = settings->getStringForKey("GOOGLE_DRIVE_HOST", endpoints.driveHost);
    endpoints.oauthHost = settings->getStringForKey("GOOGLE_OAUTH_HOST", endpoints.oauthHost);
    endpoints.caBundle = settings->getStringForKey("CLOUD_CA_BUNDLE", "");
    return endpoints;
}

void Tools_UploadFiles::setEndpoints(const DriveEndpoints& endpoints) {
    std::lock_guard<std::mutex> hold(endpointsLock());
    delete endpointsSlot();
    endpointsSlot() = new DriveEndpoints(endpoints);
}

DriveEndpoints Tools_UploadFiles::endpoints() {
    std::lock_guard<std::mutex> hold(endpointsLock());
    if (endpointsSlot() == nullptr) {
        endpointsSlot() = new DriveEndpoints(DriveEndpoints::fromSettings());
    }
    return *endpointsSlot();
}

size_t Tools_UploadFiles::writeMemoryCallback(void* data, size_t size, size_t count, void* target) {
    const size_t length = size * count;
    static_cast<MemoryStruct*>(target)->str.append(static_cast<const char*>(data), length);
    return length;
}

std::string Tools_UploadFiles::getFileNameFromPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Tools_UploadFiles::multipartBody(const std::string& fileName, const std::string& folderId,
                                             const std::string& bytes) {
    MYJson::Value metadata(MYJson::objectValue);
    metadata["title"] = fileName;
    MYJson::Value parent(MYJson::objectValue);
    parent["id"] = folderId;
    metadata["parents"].append(parent);
    const std::string boundary = std::string("--") + kBoundary;
    return boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + compactJson(metadata) +
           "\r\n\r\n" + boundary + "\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n" + boundary +
           "--";
}

std::string Tools_UploadFiles::multipartUpload(const std::string& token, const std::string& path,
                                               std::string& folderId) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "";
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return "";
    }
    const std::string body = multipartBody(getFileNameFromPath(path), folderId, bytes);
    Request request;
    request.method = Method::Post;
    request.url = driveUrl("/upload/drive/v2/files?uploadType=multipart");
    request.headers = {authorization(token), std::string("Content-Type: multipart/related; boundary=") + kBoundary};
    request.body = &body;
    request.upload = true;
    MemoryStruct reply;
    if (!perform(request, &reply)) {
        return "";
    }
    return judgeUploadReply(reply.str);
}

std::string Tools_UploadFiles::judgeUploadReply(const std::string& body) {
    const MYJson::Value value = QelUtils::getJsonFromWire(body);
    const int code = errorCode(value);
    if (code == -1) {
        return textMember(value, "id");
    }
    return code == 401 ? "401" : code == 404 ? "404" : "";
}

std::string Tools_UploadFiles::createFolder(const std::string& token, const std::string& folderName) {
    MYJson::Value metadata(MYJson::objectValue);
    metadata["name"] = folderName;
    metadata["mimeType"] = "application/vnd.google-apps.folder";
    const std::string body = compactJson(metadata);
    Request request;
    request.method = Method::Post;
    request.url = driveUrl("/drive/v3/files");
    request.headers = {authorization(token), "Content-Type: application/json; charset=UTF-8"};
    request.body = &body;
    MemoryStruct reply;
    if (!perform(request, &reply)) {
        return "";
    }
    return judgeFolderReply(reply.str);
}

std::string Tools_UploadFiles::judgeFolderReply(const std::string& body) {
    const MYJson::Value value = QelUtils::getJsonFromWire(body);
    const int code = errorCode(value);
    return code == -1 ? textMember(value, "id") : code == 401 ? "401" : "";
}

uint64_t Tools_UploadFiles::getspace(const std::string& token) {
    uint64_t mib = 0;
    readSpace(token, &mib);
    return mib;
}

bool Tools_UploadFiles::readSpace(const std::string& token, uint64_t* mib) {
    *mib = 0;
    Request request;
    request.url = driveUrl("/drive/v2/about");
    request.headers = {authorization(token)};
    MemoryStruct reply;
    if (!perform(request, &reply)) {
        return false;
    }
    return judgeSpaceReply(reply.str, mib);
}

bool Tools_UploadFiles::judgeSpaceReply(const std::string& body, uint64_t* mib) {
    *mib = 0;
    const MYJson::Value value = QelUtils::getJsonFromWire(body);
    if (!value.isObject() || !value.isMember("quotaBytesTotal") || !value.isMember("quotaBytesUsed")) {
        return false;
    }
    const std::string totalText = value["quotaBytesTotal"].asString();
    const std::string usedText = value["quotaBytesUsed"].asString();
    char* totalEnd = nullptr;
    char* usedEnd = nullptr;
    const uint64_t total = strtoull(totalText.c_str(), &totalEnd, 10);
    const uint64_t used = strtoull(usedText.c_str(), &usedEnd, 10);
    *mib = used > total ? 0 : (total - used) / 1024 / 1024;
    // Only two decimal numbers are a quota read.
    return !totalText.empty() && !usedText.empty() && *totalEnd == '\0' && *usedEnd == '\0';
}

bool Tools_UploadFiles::getFileTitle(const std::string& token, const std::string& fileId, std::string* result) {
    result->clear();
    Request request;
    request.url = driveUrl("/drive/v2/files/" + pathSegment(fileId));
    request.headers = {authorization(token)};
    MemoryStruct reply;
    if (!perform(request, &reply)) {
        return false;
    }
    return judgeTitleReply(reply.str, result);
}

bool Tools_UploadFiles::judgeTitleReply(const std::string& body, std::string* result) {
    result->clear();
    const MYJson::Value value = QelUtils::getJsonFromWire(body);
    const int code = errorCode(value);
    if (code == -1 && value["title"].isString()) {
        *result = value["title"].asString();
        return true;
    }
    if (code == 401) {
        *result = "401";
    }
    return false;
}

std::string Tools_UploadFiles::getFileList(const std::string& token, const std::string& folderId) {
    Request request;
    request.url = driveUrl("/drive/v2/files/" + pathSegment(folderId) + "/children?orderBy=createdDate&maxResults=20");
    request.headers = {authorization(token)};
    MemoryStruct reply;
    if (!perform(request, &reply)) {
        return "";
    }
    return judgeListReply(reply.str);
}

std::string Tools_UploadFiles::judgeListReply(const std::string& body) {
    const int code = errorCode(QelUtils::getJsonFromWire(body));
    return code == -1 ? body : code == 401 ? "401" : "";
}

int32_t Tools_UploadFiles::deleteFile(const std::string& token, const std::string& fileId) {
    Request request;
    request.method = Method::Delete;
    request.url = driveUrl("/drive/v3/files/" + pathSegment(fileId));
    request.headers = {authorization(token)};
    MemoryStruct reply;
    if (!perform(request, &reply)) {
        return -1;
    }
    return judgeDeleteReply(reply.str);
}

int32_t Tools_UploadFiles::judgeDeleteReply(const std::string& body) {
    const int code = errorCode(QelUtils::getJsonFromWire(body));
    return code == -1 ? 200 : code == -2 ? 0 : code;
}

std::string Tools_UploadFiles::retrieveToken(const std::string& refreshToken, const std::string& clientId,
                                             const std::string& clientSecret) {
    char* id = curl_easy_escape(nullptr, clientId.data(), static_cast<int>(clientId.size()));
    char* secret = curl_easy_escape(nullptr, clientSecret.data(), static_cast<int>(clientSecret.size()));
    char* refresh = curl_easy_escape(nullptr, refreshToken.data(), static_cast<int>(refreshToken.size()));
    const std::string body = std::string("client_id=") + (id ? id : "") + "&client_secret=" + (secret ? secret : "") +
                             "&refresh_token=" + (refresh ? refresh : "") + "&grant_type=refresh_token";
    curl_free(id);
    curl_free(secret);
    curl_free(refresh);
    Request request;
    request.method = Method::Post;
    request.url = "https://" + endpoints().oauthHost + "/o/oauth2/token";
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    request.body = &body;
    MemoryStruct reply;
    if (!perform(request, &reply)) {
        return "";
    }
    return judgeTokenReply(reply.str);
}

std::string Tools_UploadFiles::judgeTokenReply(const std::string& body) {
    const MYJson::Value value = QelUtils::getJsonFromWire(body);
    if (value.isObject() && value["error"].isString()) {
        return value["error"].asString() == "invalid_grant" ? "401" : "";
    }
    const int code = errorCode(value);
    return code == -1 ? textMember(value, "access_token") : code == 401 ? "401" : "";
}

} // namespace hub
