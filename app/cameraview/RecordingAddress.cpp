/*
 * Turns one item of the server's recording list into a record that carries a download address.
 * recordingHostsFromSettings gathers the hosts, and the result is handed on by reference, so one
 * set can serve a whole list. recordingFromArchiveItem fills in storage type and protocol first,
 * then has the address built from them: the storage type gives a host and a path, and the bucket
 * may replace both.
 */
#include "app/cameraview/RecordingAddress.h"

#include "app/common/Globals.h"
#include "engine/base/UserDefault.h"

using namespace recording_address;

namespace {

constexpr const char* kDefaultProtocol = "http";
constexpr const char* kSchemeSeparator = "://";
constexpr const char* kDrivePathPrefix = "/drive/v3/files/";
constexpr const char* kDrivePathSuffix = "?alt=media";
constexpr const char* kB2PathPrefix = "/b2api/v1/b2_download_file_by_id?fileId=";
constexpr const char* kGoogleDriveStorage = "googleDrive";
constexpr const char* kB2Storage = "B2";
// The website endpoints answer plain http only (the clips are encrypted).
constexpr const char* kWebsiteScheme = "http://";

std::string setting(const char* key, const std::string& fallback) {
    return tess::UserDefault::getInstance()->getStringForKey(key, fallback);
}

} // namespace

RecordingHosts recordingHostsFromSettings() {
    RecordingHosts hosts;
    hosts.googleDriveApiHost = setting(kGoogleDriveApiHostSetting, kDefaultGoogleDriveApiHost);
    hosts.b2DownloadHost = setting(kB2DownloadHostSetting, kDefaultB2DownloadHost);
    hosts.fakeS3Bucket = setting(kFakeS3BucketSetting, "");
    hosts.fakeS3Bucket2Name = setting(kFakeS3Bucket2NameSetting, "");
    hosts.fakeS3Bucket2 = setting(kFakeS3Bucket2Setting, "");
    hosts.s3WebsiteSuffix = setting(kS3WebsiteSuffixSetting, kDefaultS3WebsiteSuffix);
    // The globals get the same texts as the result, so they agree with the hosts returned by the
    // latest call.
    fake_s3_bucket = hosts.fakeS3Bucket;
    fake_s3_bucket2 = hosts.fakeS3Bucket2;
    return hosts;
}

void setRecordingAddress(VideoRecordData& record, const std::string& filename, const std::string& bucket,
                         const RecordingHosts& hosts) {
    const std::string plainPath = "/" + filename;
    if (record.storageType == kGoogleDriveStorage) {
        record.host = record.protocol + kSchemeSeparator + hosts.googleDriveApiHost;
        record.url = kDrivePathPrefix + filename + kDrivePathSuffix;
    } else if (record.storageType == kB2Storage) {
        record.host = record.protocol + kSchemeSeparator + hosts.b2DownloadHost;
        record.url = kB2PathPrefix + filename;
    } else {
        // S3 buckets, and a hub's local storage, whose bucket names the
        // reserved local-storage host and the hub.
        record.host = record.protocol + kSchemeSeparator + bucket;
        record.url = plainPath;
    }
    // Whatever the storage type, the bucket may redirect: the first rule
    // that matches wins.
    if (!hosts.fakeS3Bucket.empty() && bucket == kFakeS3BucketName) {
        // The setting is taken whole as the host, without record.protocol, so any scheme must be
        // in the setting itself. The path chosen by storage type, query included, is dropped.
        record.host = hosts.fakeS3Bucket;
        record.url = plainPath;
    } else if (!hosts.fakeS3Bucket2Name.empty() && !hosts.fakeS3Bucket2.empty() &&
               bucket == hosts.fakeS3Bucket2Name) {
        record.host = hosts.fakeS3Bucket2;
        record.url = plainPath;
    } else if (bucket.find(kWebsiteBucketMark) != std::string::npos) {
        record.host = kWebsiteScheme + bucket + hosts.s3WebsiteSuffix;
        record.url = plainPath;
    }
}

VideoRecordData recordingFromArchiveItem(const MYJson::Value& item, const RecordingHosts& hosts) {
    VideoRecordData record;
    record.eventTime = item["event_time"].asInt64();
    record.cameraId = item["camera_id"].asUInt();
    record.startTime = item["start_time"].asInt64();
    record.endTime = item["end_time"].asInt64();
    record.storageType = item["storage_type"].asString();
    record.protocol = item["protocol"].asString();
    // This has to come before setRecordingAddress, which puts the protocol in front of the host:
    // an empty one would leave a host beginning with "://".
    if (record.protocol.empty()) {
        record.protocol = kDefaultProtocol;
    }
    setRecordingAddress(record, item["filename"].asString(), item["bucket"].asString(), hosts);
    record.cameraType = item["camera_type"].asInt();
    record.expiredTime = item["expired_time"].asInt64();
    return record;
}
