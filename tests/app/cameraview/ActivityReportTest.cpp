// The activity report's payload, byte for byte.
#include "app/cameraview/VideoPlayView.h"

#include <gtest/gtest.h>

TEST(ActivityReport, PayloadCarriesTheCameraRecordThenTheUserRecord) {
    // Keys stand in alphabetical order within each object, so "info" comes before "user_activity"
    // in the second record.
    const std::string expected =
        "[{\"camera_activity\":\"live_start\",\"camera_id\":7,\"info\":{\"camera_id\":7,\"user_id\":3}},"
        "{\"info\":{\"camera_id\":7,\"user_id\":3},\"user_activity\":\"live_start\",\"user_id\":3}]";
    std::string payload = histyPayload(7, "live_start", 3);
    // A closing line feed is removed if there is one, so that the comparison covers the JSON text
    // alone.
    if (!payload.empty() && payload.back() == '\n') {
        payload.pop_back();
    }
    EXPECT_EQ(payload, expected);
}

TEST(ActivityReport, CameraZeroIsStillReported) {
    // Id 0 must not be read as "no camera": it has to appear in the record and in its info.
    const std::string payload = histyPayload(0, "history_end", 3);
    EXPECT_NE(payload.find("\"camera_id\":0,\"info\":{\"camera_id\":0,"), std::string::npos) << payload;
}

TEST(ActivityReport, RecordedPlayStartNamesItsMomentInBothRecords) {
    const std::string expected =
        "[{\"camera_activity\":\"history_start\",\"camera_id\":7,\"info\":{\"camera_id\":7,\"time\":1700000012000,"
        "\"user_id\":3}},{\"info\":{\"camera_id\":7,\"time\":1700000012000,\"user_id\":3},"
        "\"user_activity\":\"history_start\",\"user_id\":3}]";
    // The optional fourth argument adds "time" to both infos; the first test, without it, expects
    // no such key. The value exceeds 32 bits.
    std::string payload = histyPayload(7, "history_start", 3, 1700000012000LL);
    if (!payload.empty() && payload.back() == '\n') {
        payload.pop_back();
    }
    EXPECT_EQ(payload, expected);
}
