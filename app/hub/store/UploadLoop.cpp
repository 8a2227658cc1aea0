// The cloud cache's upload thread: one pass every 100 ms takes a clip the
// cache handed over, stores it with the account's provider (B2 or S3, by
// the account's recording type read on every pass), reports a stored clip
// to the server with command 87 and sends a plain failure note otherwise;
// the clip buffer is then given back. A report the link refuses is kept
// and sent again on the following passes. A stop during an S3 upload ends
// the pass with no note (a stored clip is still reported).
#include "app/hub/store/CloudCache.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"

#include <chrono>

namespace hub {

namespace {

constexpr int kRecordingTypeS3Local = 2;
constexpr int kRecordingTypeB2 = 3;
// The wait is counted in passes, not read from a clock: a pass without credentials adds
// kPassSeconds, so 15 s is about 150 passes, and somewhat longer in real time because the work of
// a pass is not counted.
constexpr float kRequestEvery = 15.0f;  // seconds between credential requests
constexpr float kPassSeconds = 0.1f;
// Parts a note's heading from its detail. The std::string at the front of each note is needed: a
// literal plus a char would move a pointer instead of joining text.
const char kNoteSeparator = '\xCA';

// The codes tested below ("000", "401", "404") have three characters, so a longer result stands
// for a stored clip; an empty or shorter one counts as a failure.
bool stored(const std::string& result) { return result.size() > 3; }

std::string cameraJson(uint32_t cameraId) {
    MYJson::Value request(MYJson::objectValue);
    request["cameraId"] = cameraId;
    return QelUtils::getFastString(request);
}

} // namespace

// The cache is used through a plain pointer until the loop ends, so it must outlive this thread.
// The running flag is tested between passes: a stop lets the pass in progress and its sleep finish
// first. With any other recording type a pass does nothing, and refused reports wait too.
void* UpLoadFileThread2(void* argument) {
    auto* cache = static_cast<LocalStorageB2Cache*>(argument);
    if (!cache) {
        return nullptr;
    }
    while (cache->IsRuning()) {
        const int type = cache->m_env->recordingType();
        if (type == kRecordingTypeB2) {
            cache->upLoadFile();
        } else if (type == kRecordingTypeS3Local) {
            cache->upLoadS3File();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

void LocalStorageB2Cache::sendPendingReports() {
    // Reports leave oldest first. One is removed only after the session has taken it, so a refusal
    // ends the loop with that report still in front and those behind it untouched.
    while (!m_pendingReports.empty()) {
        if (!netlink::session().sendFrame(FRAME_CMD_UPLOAD_RECORD, FRAME_CMD_REQ, m_pendingReports.front(), kCryptoAES,
                                          netlink::kServerAddress)) {
            return;
        }
        m_pendingReports.pop_front();
    }
}

// Reads the clip's times and size from the members that describe the upload in progress, so it has
// to run before the status returns to 0.
void LocalStorageB2Cache::sendReport(const std::string& fileName, const std::string& storageType,
                                     const std::string& protocol, const std::string& bucket) {
    MYJson::Value report(MYJson::objectValue);
    report["cameraId"] = m_uCameraId;
    report["fileName"] = fileName;
    report["startTime"] = static_cast<MYJson::UInt64>(m_uUploadStartTime);
    report["endTime"] = static_cast<MYJson::UInt64>(m_uUploadEndTime);
    report["expired_time"] = static_cast<MYJson::UInt64>(m_uUploadExpiredTime);
    report["storageType"] = storageType;
    report["protocol"] = protocol;
    report["bucket"] = bucket;
    report["event_time"] = static_cast<MYJson::UInt64>(m_uUploadEventTime);
    report["size"] = m_uUploadSize;
    // The event time goes with one clip: cleared here, it does not reappear in a later report
    // unless it is set again.
    m_uUploadEventTime = 0;
    // Queued before sending, so a new report goes out behind older ones and a refusal leaves it in
    // the list.
    m_pendingReports.push_back(QelUtils::getFastString(report));
    sendPendingReports();
}

// Returns false on every path, as upLoadS3File does; the outcome shows in the report or the note,
// not in the result.
bool LocalStorageB2Cache::upLoadFile() {
    sendPendingReports();
    std::string token;
    std::string url;
    {
        std::unique_lock<std::mutex> hold(m_lockUploadStatus);
        if (m_strAuthorizationToken.empty() || m_strUploadUrl.empty()) {
            m_fWaitingUrlTime += kPassSeconds;
            // The first request goes out at once. While m_bWaitingUrl is set, another follows only
            // when the count passes 15 s, and the count starts anew whether or not the link takes
            // the frame.
            if (!m_bWaitingUrl || m_fWaitingUrlTime > kRequestEvery) {
                m_bWaitingUrl = true;
                m_fWaitingUrlTime = 0.0f;
                // The request's number is kept before its reply can be
                // taken: updateUrl waits for this lock.
                int sequence = 0;
                const bool sent = netlink::session().sendFrame2(FRAME_CMD_B2_UPLOAD_URL, FRAME_CMD_REQ, cameraJson(m_uCameraId),
                                                                &sequence, kCryptoAES, netlink::kServerAddress);
                if (sent) {
                    m_uUrlRequestSeq = static_cast<uint32_t>(sequence);
                }
            }
            return false;
        }
        // Status 1 is a clip waiting for upload, 2 one being uploaded, 0 no clip in hand. The step
        // from 1 to 2 is made under the lock that guards the test, so the clip is claimed once.
        if (m_uUploadStatus != 1 || !m_session) {
            return false;
        }
        m_uUploadStatus = 2;
        // Copies let the upload run without the lock; held across the transfer, it would keep
        // updateUrl waiting until the end.
        token = m_strAuthorizationToken;
        url = m_strUploadUrl;
    }
    std::string result = m_session->B2fileUpload(token, strFileName, m_uploadBuffer.get(), m_uUploadSize, url);
    // One immediate second try with the same token and address. A second "000" is too short to
    // count as stored and ends in the last branch, as a note with that code.
    if (result == "000") {
        result = m_session->B2fileUpload(token, strFileName, m_uploadBuffer.get(), m_uUploadSize, url);
    }
    const std::string camera = std::to_string(m_uCameraId);
    if (result == "401") {
        {
            // Status and credentials change under one hold of the lock. With both strings empty,
            // the following pass asks for a new pair before it looks at a clip.
            std::lock_guard<std::mutex> hold(m_lockUploadStatus);
            m_uUploadStatus = 0;
            m_strAuthorizationToken.clear();
            m_strUploadUrl.clear();
        }
        sendNote(std::string("B2 file Upload failed") + kNoteSeparator + "Upload Token error cameraId:" + camera);
    } else if (result == "404") {
        setUploadStatus(0);
        sendNote(std::string("B2 file Upload failed") + kNoteSeparator + "Upload Url error cameraId:" + camera);
    } else if (stored(result)) {
        // The success text itself is the reported file name; the S3 path reports the object key it
        // built.
        sendReport(result, "B2", "https", m_env->b2DownloadHost());
        setUploadStatus(0);
    } else {
        setUploadStatus(0);
        sendNote(std::string("B2 file Upload failed") + kNoteSeparator + "Upload error code :" + result +
                 " cameraId:" + camera);
    }
    return false;
}

bool LocalStorageB2Cache::upLoadS3File() {
    sendPendingReports();
    StorageCredentials keys = m_env->storageCredentials();
    if (keys.secretAccessKey.empty() || keys.accessKeyId.empty()) {
        m_fWaitingUrlTime += kPassSeconds;
        if (m_fWaitingUrlTime > kRequestEvery) {
            m_fWaitingUrlTime = 0.0f;
            int sequence = 0;
            // The lock spans the send and the storing of its number, in the same order as in
            // upLoadFile.
            std::lock_guard<std::mutex> hold(m_lockUploadStatus);
            if (netlink::session().sendFrame2(FRAME_CMD_IAM_GET_KEY, FRAME_CMD_REQ, cameraJson(m_uCameraId), &sequence,
                                              kCryptoAES, netlink::kServerAddress)) {
                m_uUrlRequestSeq = static_cast<uint32_t>(sequence);
            }
        }
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(m_lockUploadStatus);
        if (m_uUploadStatus != 1 || !m_session) {
            return false;
        }
        m_uUploadStatus = 2;
    }
    const std::vector<std::string> parts = QelUtils::split(strFileName, "/");
    // The object key puts the account's user name between the two parts: "clips/7_100.fm" with
    // user "u1" becomes "clips/u1/7_100.fm". A name that does not split in two is given up without
    // report or note.
    if (parts.size() != 2) {
        setUploadStatus(0);
        return false;
    }
    const std::string objectKey = parts[0] + "/" + keys.userName + "/" + parts[1];
    std::string result = m_session->S3FileUpload(keys.secretAccessKey, objectKey, m_uploadBuffer.get(), m_uUploadSize,
                                                 keys.bucket, keys.region, keys.accessKeyId);
    // The second try reads the credentials again, so a set replaced during the first one is used,
    // and the report then names the bucket of the try that stored the clip.
    if (result == "000" && IsRuning()) {
        keys = m_env->storageCredentials();
        result = m_session->S3FileUpload(keys.secretAccessKey, objectKey, m_uploadBuffer.get(), m_uUploadSize,
                                         keys.bucket, keys.region, keys.accessKeyId);
    }
    if (!IsRuning()) {
        // A stop ends the pass: no failure note, no second try; a clip the
        // provider stored is still reported, so none is lost.
        tess::log("LocalStorageB2Cache stop S3FileUpload");
        if (stored(result)) {
            sendReport(objectKey, "S3Local", "http", keys.bucket);
        }
        setUploadStatus(0);
        return false;
    }
    const std::string camera = std::to_string(m_uCameraId);
    if (result == "401") {
        setUploadStatus(0);
        sendNote(std::string("S3 file Upload failed") + kNoteSeparator + "Upload Token error cameraId:" + camera);
    } else if (result == "404") {
        setUploadStatus(0);
        sendNote(std::string("S3 file Upload failed") + kNoteSeparator + "Upload Url error cameraId:" + camera);
    } else if (stored(result)) {
        sendReport(objectKey, "S3Local", "http", keys.bucket);
        setUploadStatus(0);
    } else {
        setUploadStatus(0);
        sendNote(std::string("S3 file Upload failed") + kNoteSeparator + "Upload error code :" + result +
                 " cameraId:" + camera);
    }
    return false;
}

} // namespace hub
