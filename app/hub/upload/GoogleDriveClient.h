// The Google Drive REST requests the hub's Drive queue makes: a multipart
// upload of a local file into a folder, folder creation, the free quota,
// a folder's oldest children, deletion, and an access token from a refresh
// token. Each call makes its own HTTP handle and blocks its thread; calls on
// different threads share nothing but the endpoint settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hub {

// Where the requests go. Read from the settings on first use
// (GOOGLE_DRIVE_HOST, GOOGLE_OAUTH_HOST, CLOUD_CA_BUNDLE); tests replace it.
// A host may carry a port; "https://" is put before it.
struct DriveEndpoints {
    std::string driveHost = "www.googleapis.com";
    std::string oauthHost = "accounts.google.com";
    std::string caBundle; // empty: the system's store
    long connectTimeoutSeconds = 30;
    long requestTimeoutSeconds = 30; // every request but the upload
    long uploadTimeoutSeconds = 600;
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 60;

    static DriveEndpoints fromSettings();
};

class Tools_UploadFiles {
public:
    Tools_UploadFiles() = delete;

    struct MemoryStruct {
        std::string str;
    };

    static void setEndpoints(const DriveEndpoints& endpoints);
    static DriveEndpoints endpoints();

    // The new file's id, "401", "404" or "".
    static std::string multipartUpload(const std::string& token, const std::string& path, std::string& folderId);
    // The new folder's id, "401" or "".
    static std::string createFolder(const std::string& token, const std::string& folderName);
    // Free space in whole MiB; 0 when it cannot be read.
    static uint64_t getspace(const std::string& token);
    // The same, false when the quota could not be read (then *mib is 0).
    static bool readSpace(const std::string& token, uint64_t* mib);
    // A file's title; false when it could not be read ("401" in *result
    // when the token was refused).
    static bool getFileTitle(const std::string& token, const std::string& fileId, std::string* result);
    // The whole reply listing the folder's first 20 children, oldest first;
    // "401" or "".
    static std::string getFileList(const std::string& token, const std::string& folderId);
    // 200, the reply's error code, 0 (no answer to judge) or -1 (no transfer).
    static int32_t deleteFile(const std::string& token, const std::string& fileId);
    // A new access token, "401" when the refresh token is refused, or "".
    static std::string retrieveToken(const std::string& refreshToken, const std::string& clientId,
                                     const std::string& clientSecret);
    // The part after the last "/".
    static std::string getFileNameFromPath(const std::string& path);
    static size_t writeMemoryCallback(void* data, size_t size, size_t count, void* target);

    // How each request's reply body is judged, whatever its HTTP status.
    static std::string judgeUploadReply(const std::string& body);
    static std::string judgeFolderReply(const std::string& body);
    static bool judgeSpaceReply(const std::string& body, uint64_t* mib);
    static bool judgeTitleReply(const std::string& body, std::string* result);
    static std::string judgeListReply(const std::string& body);
    static int32_t judgeDeleteReply(const std::string& body);
    static std::string judgeTokenReply(const std::string& body);

    // The multipart body of an upload of the file bytes named fileName into
    // the folder.
    static std::string multipartBody(const std::string& fileName, const std::string& folderId,
                                     const std::string& bytes);
};

} // namespace hub
