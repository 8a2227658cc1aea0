// The storage providers' upload session of one cloud cache: one reusable
// HTTP handle for the cache's B2 uploads (a POST to the upload URL the
// server issued) and S3 uploads (a signed PUT into the account's bucket),
// and the uploader that makes such sessions from the endpoint settings.
#pragma once

#include "app/hub/upload/CloudUploader.h"
#include "app/hub/upload/GoogleDriveClient.h"

#include <cstddef>
#include <string>

namespace hub {

using MemoryStruct = Tools_UploadFiles::MemoryStruct;

// libcurl's write callback of the uploads, as the Drive requests' one:
// appends size × count bytes to the MemoryStruct the target points to and
// returns size × count.
size_t writeMemoryCallback2(void* data, size_t size, size_t count, void* target);

// The result a B2 upload reply body gives: its "status" in decimal when it
// has one (an error), else its "fileId", else "".
std::string judgeB2Reply(const std::string& body);
// Sets *target to the value of an ETag header line (any case), without its
// quotes and blanks; other lines leave it alone.
void etagOfHeaderLine(const std::string& line, std::string* target);

// Where the uploads go and how long they may take. Read from the settings
// when a session is made.
struct UploadEndpoints {
    // The regional S3 endpoint host; "{region}" stands for the region name
    // (setting S3_REGION_HOST). A port may follow the host.
    std::string s3RegionHost = "s3.{region}.amazonaws.com";
    // The endpoint host for "cn-north-1" (setting S3_CHINA_HOST).
    std::string s3ChinaHost = "s3.cn-north-1.amazonaws.com.cn";
    // PEM bundle of the certificate authorities trusted for the uploads
    // (setting CLOUD_CA_BUNDLE); empty: the system's store.
    std::string caBundle;
    long connectTimeoutSeconds = 30;
    // A transfer slower than this many bytes a second for this long ends.
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 60;
    // No transfer takes longer than this.
    long transferTimeoutSeconds = 600;

    static UploadEndpoints fromSettings();
    // The host S3 uploads of the bucket in the region go to.
    std::string s3Host(const std::string& bucket, const std::string& region) const;
};

class ProviderUploadSession : public CloudUploadSession {
public:
    ProviderUploadSession(RunningCheck isRunning, UploadEndpoints endpoints);
    ~ProviderUploadSession() override;
    ProviderUploadSession(const ProviderUploadSession&) = delete;
    ProviderUploadSession& operator=(const ProviderUploadSession&) = delete;

    std::string B2fileUpload(const std::string& token, const std::string& fileName, const unsigned char* data,
                             size_t size, const std::string& uploadUrl) override;
    std::string S3FileUpload(const std::string& secretKey, const std::string& objectKey, const unsigned char* data,
                             size_t size, const std::string& bucket, const std::string& region,
                             const std::string& accessKeyId) override;

private:
    // Resets the handle and sets what every upload shares (no signals, TLS
    // verification, time limits, the stop check, the reply buffer).
    void prepare(MemoryStruct* reply);
    bool running() const { return !m_isRunning || m_isRunning(); }

    RunningCheck m_isRunning;
    UploadEndpoints m_endpoints;
    void* m_pCurl = nullptr;
};

class ProviderUploader : public CloudUploader {
public:
    std::unique_ptr<CloudUploadSession> openSession(RunningCheck isRunning) override;
};

} // namespace hub
