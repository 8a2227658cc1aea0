/*
 * Checks how the JSON of an archive item and a set of host settings together become a recording's
 * host and URL path. Most tests build the hosts by hand and pass them with an item to
 * recordingFromArchiveItem, so their results do not depend on stored settings. The last test takes
 * the longer way: it writes the settings through UserDefault, reads them back with
 * recordingHostsFromSettings, and then converts items with the result. Those settings are shared
 * state, so that test clears its keys before the first read and again at its end.
 */
#include "app/cameraview/RecordingAddress.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

namespace {

using namespace recording_address;

// The hosts of an installation with both test stores configured.
RecordingHosts testStoreHosts() {
    RecordingHosts hosts;
    hosts.googleDriveApiHost = "drive.test";
    hosts.b2DownloadHost = "b2.test";
    hosts.fakeS3Bucket = "http://127.0.0.1:9000/s3bkt";
    hosts.fakeS3Bucket2Name = "second.bucket";
    hosts.fakeS3Bucket2 = "http://127.0.0.1:9000/second.bucket";
    // The suffix is joined directly to the bucket name, so it must bring its own leading dot:
    // myvideo01 becomes myvideo01.site.test.
    hosts.s3WebsiteSuffix = ".site.test";
    return hosts;
}

// The same hosts without any test store.
RecordingHosts plainHosts() {
    // Starting from the full set keeps the Drive, B2 and website values identical, so a row that
    // differs between the two sets differs because of the test stores alone.
    RecordingHosts hosts = testStoreHosts();
    hosts.fakeS3Bucket.clear();
    hosts.fakeS3Bucket2Name.clear();
    hosts.fakeS3Bucket2.clear();
    return hosts;
}

// Sets only the four members that decide the address. Times and camera members stay absent, so a
// conversion of this item also has to cope without them.
MYJson::Value item(const std::string& storage, const std::string& protocol, const std::string& filename,
                   const std::string& bucket) {
    MYJson::Value v;
    v["storage_type"] = storage;
    v["protocol"] = protocol;
    v["filename"] = filename;
    v["bucket"] = bucket;
    return v;
}

// The bucket can override the storage type. A B2 item in bucket b goes to b2.test with the file id
// in a query, while the same item in bucket s3bkt goes to the first test store with the plain path
// /f1.
TEST(RecordingAddress, AddressByStorageTypeThenBucket) {
    struct Case {
        const char* what;
        bool testStores;
        const char* storage;
        const char* protocol;
        const char* bucket;
        // Scheme and host, plus the base path for a test store; the file's address is this
        // followed directly by url.
        const char* host;
        const char* url;
    };
    const Case cases[] = {
        {"drive, empty protocol", true, "googleDrive", "", "", "http://drive.test", "/drive/v3/files/f1?alt=media"},
        {"b2 over https", true, "B2", "https", "b", "https://b2.test", "/b2api/v1/b2_download_file_by_id?fileId=f1"},
        {"s3 bucket", true, "S3", "https", "b", "https://b", "/f1"},
        {"hub storage", true, "localStrage", "http", "localstorage:77", "http://localstorage:77", "/f1"},
        {"test bucket wins over drive", true, "googleDrive", "https", "s3bkt", "http://127.0.0.1:9000/s3bkt", "/f1"},
        {"test bucket wins over b2", true, "B2", "https", "s3bkt", "http://127.0.0.1:9000/s3bkt", "/f1"},
        {"second test bucket", true, "S3", "https", "second.bucket", "http://127.0.0.1:9000/second.bucket", "/f1"},
        {"website bucket is plain http", true, "S3", "https", "myvideo01", "http://myvideo01.site.test", "/f1"},
        {"website mark anywhere", true, "B2", "https", "xvideo0", "http://xvideo0.site.test", "/f1"},
        // Without test stores configured their buckets are ordinary buckets.
        {"test bucket unset", false, "S3", "https", "s3bkt", "https://s3bkt", "/f1"},
        {"test bucket unset, drive", false, "googleDrive", "https", "s3bkt", "https://drive.test",
         "/drive/v3/files/f1?alt=media"},
        {"second bucket unset", false, "S3", "http", "second.bucket", "http://second.bucket", "/f1"},
        {"no bucket matches an unset name", false, "S3", "http", "", "http://", "/f1"},
        {"website rule stays", false, "S3", "https", "myvideo01", "http://myvideo01.site.test", "/f1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VideoRecordData r =
            recordingFromArchiveItem(item(c.storage, c.protocol, "f1", c.bucket), c.testStores ? testStoreHosts() : plainHosts());
        EXPECT_EQ(r.host, c.host);
        EXPECT_EQ(r.url, c.url);
        EXPECT_EQ(r.storageType, c.storage);
        // The item's protocol is kept even where the host uses another scheme: the myvideo01 row
        // has an http host but still reports https. Only an empty protocol turns into http.
        EXPECT_EQ(r.protocol, *c.protocol ? c.protocol : "http");
    }
}

// A second test bucket is matched only when both of its settings are set.
TEST(RecordingAddress, SecondTestBucketNeedsNameAndBase) {
    RecordingHosts hosts = testStoreHosts();
    hosts.fakeS3Bucket2.clear();
    EXPECT_EQ(recordingFromArchiveItem(item("S3", "https", "f", "second.bucket"), hosts).host, "https://second.bucket");
    // Starts from the full set again, so that just one of the two settings is missing in each
    // half.
    hosts = testStoreHosts();
    hosts.fakeS3Bucket2Name.clear();
    // The item's bucket and the store's name are both empty here. If that counted as a match,
    // every item without a bucket would be sent to the second store.
    EXPECT_EQ(recordingFromArchiveItem(item("S3", "https", "f", ""), hosts).host, "https://");
}

TEST(RecordingAddress, ItemFieldsAndMissingMembers) {
    const MYJson::Value v = QelUtils::getJsonFromString(
        R"({"start_time":1700000000000,"end_time":1700000060000,"event_time":1700000030000,)"
        R"("expired_time":1800000000000,"camera_id":4000000000,"camera_type":2,"storage_type":"B2",)"
        R"("protocol":"https","filename":"id9","bucket":"b"})");
    const VideoRecordData r = recordingFromArchiveItem(v, plainHosts());
    EXPECT_EQ(r.startTime, 1700000000000);
    EXPECT_EQ(r.endTime, 1700000060000);
    EXPECT_EQ(r.eventTime, 1700000030000);
    EXPECT_EQ(r.expiredTime, 1800000000000);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the id has to be read as
    // unsigned.
    EXPECT_EQ(r.cameraId, 4000000000u);
    EXPECT_EQ(r.cameraType, 2);
    EXPECT_FALSE(r.isExpired);
    EXPECT_TRUE(r.motionData.empty());

    // A null value has no members at all: times fall back to 0, the protocol to http, and the
    // address shrinks to a bare scheme and a slash.
    const VideoRecordData empty = recordingFromArchiveItem(MYJson::Value(), plainHosts());
    EXPECT_EQ(empty.startTime, 0);
    EXPECT_EQ(empty.expiredTime, 0);
    EXPECT_EQ(empty.protocol, "http");
    EXPECT_EQ(empty.host, "http://");
    EXPECT_EQ(empty.url, "/");
}

TEST(RecordingAddress, HostsAreUserDefaults) {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    const char* keys[] = {kGoogleDriveApiHostSetting, kB2DownloadHostSetting, kFakeS3BucketSetting,
                          kFakeS3Bucket2NameSetting, kFakeS3Bucket2Setting, kS3WebsiteSuffixSetting};
    // Values left in the settings by an earlier run would otherwise hide the defaults checked
    // next.
    for (const char* key : keys) {
        settings->deleteValueForKey(key);
    }
    RecordingHosts hosts = recordingHostsFromSettings();
    EXPECT_EQ(hosts.googleDriveApiHost, kDefaultGoogleDriveApiHost);
    EXPECT_EQ(hosts.b2DownloadHost, kDefaultB2DownloadHost);
    EXPECT_EQ(hosts.s3WebsiteSuffix, kDefaultS3WebsiteSuffix);
    EXPECT_TRUE(hosts.fakeS3Bucket.empty());
    EXPECT_TRUE(hosts.fakeS3Bucket2Name.empty());
    EXPECT_TRUE(hosts.fakeS3Bucket2.empty());
    EXPECT_TRUE(fake_s3_bucket.empty());
    EXPECT_TRUE(fake_s3_bucket2.empty());
    // By default the test bucket's name is an ordinary bucket.
    EXPECT_EQ(recordingFromArchiveItem(item("S3", "https", "f", "s3bkt"), hosts).host, "https://s3bkt");

    const RecordingHosts wanted = testStoreHosts();
    settings->setStringForKey(kGoogleDriveApiHostSetting, wanted.googleDriveApiHost);
    settings->setStringForKey(kB2DownloadHostSetting, wanted.b2DownloadHost);
    settings->setStringForKey(kFakeS3BucketSetting, wanted.fakeS3Bucket);
    settings->setStringForKey(kFakeS3Bucket2NameSetting, wanted.fakeS3Bucket2Name);
    settings->setStringForKey(kFakeS3Bucket2Setting, wanted.fakeS3Bucket2);
    settings->setStringForKey(kS3WebsiteSuffixSetting, wanted.s3WebsiteSuffix);
    // hosts is a copy taken at the first read, so the new settings show up only after reading
    // again.
    hosts = recordingHostsFromSettings();
    EXPECT_EQ(hosts.googleDriveApiHost, wanted.googleDriveApiHost);
    EXPECT_EQ(hosts.b2DownloadHost, wanted.b2DownloadHost);
    EXPECT_EQ(hosts.fakeS3Bucket, wanted.fakeS3Bucket);
    EXPECT_EQ(hosts.fakeS3Bucket2Name, wanted.fakeS3Bucket2Name);
    EXPECT_EQ(hosts.fakeS3Bucket2, wanted.fakeS3Bucket2);
    EXPECT_EQ(hosts.s3WebsiteSuffix, wanted.s3WebsiteSuffix);
    // The two globals must agree with the bases in the struct after a read, as they did above when
    // both were empty.
    EXPECT_EQ(fake_s3_bucket, wanted.fakeS3Bucket);
    EXPECT_EQ(fake_s3_bucket2, wanted.fakeS3Bucket2);
    EXPECT_EQ(recordingFromArchiveItem(item("S3", "https", "f", "s3bkt"), hosts).host, wanted.fakeS3Bucket);
    // A failed EXPECT does not end the test, so this cleanup is still reached and later tests find
    // no test store configured.
    for (const char* key : keys) {
        settings->deleteValueForKey(key);
    }
}

} // namespace
