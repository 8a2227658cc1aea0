/*
 * Checks value semantics of the recording record: a copy owns its own strings, while move
 * construction and move assignment carry them over and leave the source's strings empty.
 */
#include "app/recordings/VideoRecordData.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

VideoRecordData sample() {
    VideoRecordData r;
    r.startTime = 1700000000000;
    r.endTime = 1700000060000;
    r.url = "/clip.fm";
    r.host = "http://store";
    r.storageType = "B2";
    r.protocol = "http";
    // The explicit length 11 keeps the zero bytes, at which a plain C string would end; nine bytes
    // precede the text, so index 9 is 'x'.
    r.motionData = std::string("\x83\0\0\0\1\0\0\0\2xy", 11);
    return r;
}

TEST(VideoRecordDataTest, CopiesShareNothingAndMovesEmptyTheSource) {
    VideoRecordData source = sample();
    VideoRecordData copy = source;
    copy.motionData[9] = 'z';
    EXPECT_EQ(source.motionData[9], 'x');

    VideoRecordData moved(std::move(source));
    EXPECT_EQ(moved.url, "/clip.fm");
    EXPECT_EQ(moved.startTime, 1700000000000);
    for (const std::string* s : {&source.url, &source.host, &source.storageType, &source.protocol, &source.motionData})
        EXPECT_TRUE(s->empty());

    VideoRecordData target;
    target = std::move(moved);
    EXPECT_EQ(target.storageType, "B2");
    EXPECT_TRUE(moved.storageType.empty());
    // Self-assignment must leave the strings intact.
    target = target;
    EXPECT_EQ(target.host, "http://store");

    VideoRecordIntervalData window;
    EXPECT_EQ(window.requestState, 0);
    EXPECT_EQ(window.motionState, 0);
    EXPECT_TRUE(window.recordings.empty());
    EXPECT_TRUE(window.offlinePeriods.empty());
}

} // namespace
