// The search list's filter over time-zone names: a typed area, a typed
// city, any case, spaces for underscores.
#include "app/widgets/SearchListView.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchRowMatchesTest, ARowPassesByItsStartOrTheStartOfAPartAfterASlash) {
    struct Case {
        const char* row;
        const char* typed;
        bool passes;
    };
    // The false rows mark the limits: kyo sits inside Tokyo but starts no part, and /Berlin begins
    // with the slash while a part begins after it. argentina/b passes, so a match from a part's
    // start may run on over a later slash.
    const Case cases[] = {
        {"Asia/Tokyo", "Tokyo", true},
        {"Asia/Tokyo", "tok", true},
        {"Asia/Tokyo", "asia/t", true},
        {"Asia/Tokyo", "ASIA", true},
        {"Asia/Tokyo", "", true},
        {"America/New_York", "new york", true},
        {"America/New_York", "New_Y", true},
        {"America/Argentina/Buenos_Aires", "buenos", true},
        {"America/Argentina/Buenos_Aires", "argentina/b", true},
        {"UTC", "utc", true},
        {"Asia/Tokyo", "kyo", false},
        {"Asia/Tokyo", "Osaka", false},
        {"Europe/Berlin", "/Berlin", false},
        {"UTC", "zzz", false},
    };
    for (const Case& c : cases) {
        // The loop shares one EXPECT line, so the trace names the failing row and typed text.
        SCOPED_TRACE(std::string(c.row) + " / " + c.typed);
        EXPECT_EQ(searchRowMatches(c.row, c.typed), c.passes);
    }
}

} // namespace
