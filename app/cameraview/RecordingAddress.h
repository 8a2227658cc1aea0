// Where a recording of the server's recording list is downloaded from: one
// item of "data"."Items" becomes a VideoRecordData whose `host` and `url`
// join into the file's address, chosen by the item's storage type (Google
// Drive, Backblaze B2, an S3 bucket or a hub's local storage) and then by
// its bucket (two test stores and the S3 static-website buckets).
//
// The six hosts are user defaults, read by recordingHostsFromSettings():
//   "google_drive_api_host"  default "www.googleapis.com"
//   "b2_download_host"       default "f001.backblazeb2.com"
//   "fake_s3_bucket"         default "" (base address ending in "/s3bkt")
//   "fake_s3_bucket2_name"   default "" (name of a second test bucket)
//   "fake_s3_bucket2"        default "" (base address ending in "/" + that name)
//   "s3_website_suffix"      default ".s3-website.cn-north-1.amazonaws.com.cn"
// A test-store override acts only while its setting is set, so a plain
// installation sends no request to a test store.
//
// Used by the camera view's recording-list replies ("updateRecording" and
// "updateAdd"). Main thread only (the settings read also refreshes the
// globals fake_s3_bucket and fake_s3_bucket2). No failure: missing item
// members read as 0 or empty text.
#pragma once

#include "app/common/MYJson.h"
#include "app/recordings/VideoRecordData.h"

#include <string>

namespace recording_address {
constexpr const char* kGoogleDriveApiHostSetting = "google_drive_api_host";
constexpr const char* kB2DownloadHostSetting = "b2_download_host";
constexpr const char* kFakeS3BucketSetting = "fake_s3_bucket";
constexpr const char* kFakeS3Bucket2NameSetting = "fake_s3_bucket2_name";
constexpr const char* kFakeS3Bucket2Setting = "fake_s3_bucket2";
constexpr const char* kS3WebsiteSuffixSetting = "s3_website_suffix";

constexpr const char* kDefaultGoogleDriveApiHost = "www.googleapis.com";
constexpr const char* kDefaultB2DownloadHost = "f001.backblazeb2.com";
constexpr const char* kDefaultS3WebsiteSuffix = ".s3-website.cn-north-1.amazonaws.com.cn";

// The bucket the first test store serves, and the text that marks a bucket
// served as an S3 static website.
constexpr const char* kFakeS3BucketName = "s3bkt";
constexpr const char* kWebsiteBucketMark = "video0";
} // namespace recording_address

// The hosts a recording's address is built from.
struct RecordingHosts {
    std::string googleDriveApiHost = recording_address::kDefaultGoogleDriveApiHost;
    std::string b2DownloadHost = recording_address::kDefaultB2DownloadHost;
    std::string fakeS3Bucket;      // empty: bucket "s3bkt" is not redirected
    std::string fakeS3Bucket2Name; // empty (or fakeS3Bucket2 empty): no second test bucket
    std::string fakeS3Bucket2;
    std::string s3WebsiteSuffix = recording_address::kDefaultS3WebsiteSuffix;
};

// The six settings as they stand now; also copies the two test-store bases
// into the globals fake_s3_bucket and fake_s3_bucket2.
RecordingHosts recordingHostsFromSettings();

// Sets `host` and `url` of a record whose storageType and protocol are set,
// from the item's file name (or file id) and bucket.
void setRecordingAddress(VideoRecordData& record, const std::string& filename, const std::string& bucket,
                         const RecordingHosts& hosts);

// One item of a recording list as a record: times, camera, storage type,
// protocol ("http" when empty) and address. `isExpired` stays false; the
// caller marks expiry where it applies.
VideoRecordData recordingFromArchiveItem(const MYJson::Value& item, const RecordingHosts& hosts);
