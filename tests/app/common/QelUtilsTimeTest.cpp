// Date and time texts of QelUtils under fixed time zones and a set clock.
#include "app/common/QelUtils.h"

#include "engine/base/Clock.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for the test and puts the old value back.
class QelUtilsTimeTest : public ::testing::Test {
protected:
    void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadZone = old != nullptr;
        oldZone = hadZone ? old : "";
        useZone("UTC");
    }
    void TearDown() override {
        tess::Clock::useSystem();
        if (hadZone) {
            setenv("TZ", oldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // The clock stands at the given Unix second.
    void setNow(long long seconds) { tess::Clock::setManual(seconds * 1000000, 0); }

    bool hadZone = false;
    std::string oldZone;
};

} // namespace

TEST_F(QelUtilsTimeTest, StampTextsCarryTheFractionInMode1) {
    struct Row {
        long long stamp;
        int digits;
        int mode;
        const char* text;
    };
    for (const Row& row : std::vector<Row>{
             {1000, 3, 1, "1970-01-01 00:00:01 000"},
             {1500, 3, 1, "1970-01-01 00:00:01 500"},
             {1500, 3, 0, "1970-01-01 00:00:01"},
             {1234567, 6, 1, "1970-01-01 00:00:01 234567"},
             {105, 2, 1, "1970-01-01 00:00:01 5"},
             {86399, 0, 1, "1970-01-01 23:59:59"},
             {1700000000, 0, 0, "2023-11-14 22:13:20"},
             {1700000000, 0, 7, "2023-11-14 22:13:20"},
         }) {
        EXPECT_EQ(QelUtils::getTimeStringFromTimeStamp(row.stamp, row.digits, row.mode), row.text)
            << row.stamp << " " << row.digits << " " << row.mode;
    }
}

TEST_F(QelUtilsTimeTest, StampTextsFollowTheZoneAcrossADaylightSavingChange) {
    useZone("America/New_York");
    // 2024-03-10: 02:00 EST becomes 03:00 EDT at 07:00 UTC.
    EXPECT_EQ(QelUtils::getTimeStringFromTimeStamp(1710053999, 0, 0), "2024-03-10 01:59:59");
    EXPECT_EQ(QelUtils::getTimeStringFromTimeStamp(1710054000, 0, 0), "2024-03-10 03:00:00");
    useZone("Asia/Tokyo");
    EXPECT_EQ(QelUtils::getTimeStringFromTimeStamp(0, 0, 0), "1970-01-01 09:00:00");
}

TEST_F(QelUtilsTimeTest, StampsThatCannotBeBrokenDownGiveNothing) {
    tess::test::LogCapture log;
    EXPECT_EQ(QelUtils::getTimeStringFromTimeStamp(LLONG_MAX, 0, 0), "");
    EXPECT_EQ(QelUtils::getTimeStringFromTimeStamp(1000, 19, 1), "");
    EXPECT_EQ(QelUtils::getTimeStringFromTimeStamp(1000, -1, 1), "");
    EXPECT_TRUE(log.contains("Assert failed: time stamp digits must be 0 to 18"));
    EXPECT_EQ(QelUtils::printTimeStamp(LLONG_MAX, 0), 0);
}

TEST_F(QelUtilsTimeTest, PrintedStampsEndTheirLineWithTheSuffix) {
    testing::internal::CaptureStdout();
    int last = QelUtils::printTimeStamp(1000, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1970-01-01 00:16:40 \n");
    EXPECT_EQ(last, 2);
    testing::internal::CaptureStdout();
    last = QelUtils::printTimeStamp(1500, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1970-01-01 00:00:01 500\n");
    EXPECT_EQ(last, 5);
    testing::internal::CaptureStdout();
    QelUtils::printTimeStamp(105, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1970-01-01 00:00:01 5\n");
}

TEST_F(QelUtilsTimeTest, CurrentTextsReadTheEngineClock) {
    setNow(1804204800 + 3 * 3600 + 4 * 60 + 5); // 2027-03-05 03:04:05 UTC
    EXPECT_EQ(QelUtils::getCurrentTimeYYMMDDHHMMSS(), "2027-03-05 03:04:05");
    EXPECT_EQ(QelUtils::getCurrentDate("/"), "2027/03/05");
    EXPECT_EQ(QelUtils::getCurrentDate(""), "20270305");
    EXPECT_EQ(QelUtils::getCurrentDate(" -- "), "2027 -- 03 -- 05");
    EXPECT_EQ(QelUtils::getCurrentTime(":"), "03:04:05");
    EXPECT_EQ(QelUtils::getCurrentTime(""), "030405");
    useZone("Asia/Tokyo");
    EXPECT_EQ(QelUtils::getCurrentTimeYYMMDDHHMMSS(), "2027-03-05 12:04:05");
}

TEST_F(QelUtilsTimeTest, DayOffsetsCrossMonthAndYearEnds) {
    setNow(1830211200 + 12 * 3600); // 2027-12-31 12:00 UTC
    EXPECT_EQ(QelUtils::getCurrentDateMMDD(0), "1231");
    EXPECT_EQ(QelUtils::getCurrentDateMMDD(1), "0101");
    setNow(1803859200 + 12 * 3600); // 2027-03-01 12:00 UTC
    EXPECT_EQ(QelUtils::getCurrentDateMMDD(-1), "0228");
    EXPECT_EQ(QelUtils::getCurrentDateMMDD(-365), "0301");
}

TEST_F(QelUtilsTimeTest, TimeDiffIsNowMinusTheArgument) {
    setNow(1700000000);
    EXPECT_EQ(QelUtils::getTimeDiff(1700000000 - 5), 5);
    EXPECT_EQ(QelUtils::getTimeDiff(1700000010), -10);
}
