// The clock text's formatting: the engine clock's wall time as local time,
// "MM/DD/YY hh:mm:ss" for format 1 and "hh:mm:ss" for any other value.
#include "app/widgets/CurrentTimeText.h"

#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class TimeStrTest : public ::testing::Test {
protected:
    void TearDown() override {
        tess::Clock::useSystem();
        unsetenv("TZ");
        tzset();
    }
    static void at(const char* zone, int64_t seconds, int64_t micros = 0) {
        setenv("TZ", zone, 1);
        tzset();
        tess::Clock::setManual(seconds * 1000000 + micros, 1);
    }
};

TEST_F(TimeStrTest, FormatsTheLocalTimeInBothForms) {
    struct Case {
        const char* zone;
        int64_t seconds;
        int64_t micros;
        const char* full;
        const char* clock;
    };
    const Case cases[] = {
        // 5 March 2024, 09:07:03 local time.
        {"UTC", 1709629623, 0, "03/05/24 09:07:03", "09:07:03"},
        {"Asia/Tokyo", 1709597223, 999999, "03/05/24 09:07:03", "09:07:03"},
        // 31 December 2099, 23:59:59; the year 2000 shows as 00.
        {"UTC", 4102444799, 0, "12/31/99 23:59:59", "23:59:59"},
        {"UTC", 946684800, 0, "01/01/00 00:00:00", "00:00:00"},
        // Local time, not UTC: New York is five hours behind in winter.
        {"America/New_York", 1709629623, 0, "03/05/24 04:07:03", "04:07:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        at(c.zone, c.seconds, c.micros);
        EXPECT_EQ(getTimeStr(1), c.full);
        for (int other : {0, 2, -1, 100}) {
            EXPECT_EQ(getTimeStr(other), c.clock);
        }
    }
}

} // namespace
