// Date and time texts of the clock and of stored timestamps, in local time.
#include "app/common/QelUtils.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int maxStampDigits = 18;
constexpr long long secondsPerDay = 86400;

long long nowSeconds() {
    return static_cast<long long>(tess::Clock::wallNow().seconds);
}

bool localTime(long long seconds, std::tm* out) {
    const time_t value = static_cast<time_t>(seconds);
    return localtime_r(&value, out) != nullptr;
}

std::string dateTimeText(const std::tm& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Three fields joined by the separator: the first with its own format, the
// others in two digits.
std::string joined(int first, int second, int third, const std::string& separator,
                   const char* firstFormat) {
    char head[16];
    char middle[16];
    char tail[16];
    std::snprintf(head, sizeof head, firstFormat, first);
    std::snprintf(middle, sizeof middle, "%02d", second);
    std::snprintf(tail, sizeof tail, "%02d", third);
    return head + separator + middle + separator + tail;
}

long long powerOfTen(int digits) {
    long long value = 1;
    for (int i = 0; i < digits; ++i) {
        value *= 10;
    }
    return value;
}

// The fraction's format after the date for the stamp's number of digits.
const char* fractionFormat(int digits) {
    switch (digits) {
    case 0: return "";
    case 3: return " %03d";
    case 6: return " %06d";
    default: return " %d";
    }
}

} // namespace

std::string QelUtils::getCurrentTimeYYMMDDHHMMSS() {
    std::tm t{};
    if (!localTime(nowSeconds(), &t)) {
        return "";
    }
    return dateTimeText(t);
}

std::string QelUtils::getTimeStringFromTimeStamp(long long stamp, int digits, int mode) {
    TESS_CHECK(digits >= 0 && digits <= maxStampDigits, "time stamp digits must be 0 to 18", "");
    const long long unit = powerOfTen(digits);
    std::tm t{};
    if (!localTime(stamp / unit, &t)) {
        return "";
    }
    std::string text = dateTimeText(t);
    if (mode == 1 && digits != 0) {
        char fraction[32];
        std::snprintf(fraction, sizeof fraction, fractionFormat(digits),
                      static_cast<int>(stamp % unit));
        text += fraction;
    }
    return text;
}

int QelUtils::printTimeStamp(long long stamp, int digits) {
    TESS_CHECK(digits >= 0 && digits <= maxStampDigits, "time stamp digits must be 0 to 18", 0);
    const long long unit = powerOfTen(digits);
    std::tm t{};
    if (!localTime(stamp / unit, &t)) {
        return 0;
    }
    std::printf("%s", dateTimeText(t).c_str());
    if (digits == 0) {
        return std::printf(" \n");
    }
    const std::string format = std::string(fractionFormat(digits)) + "\n";
    return std::printf(format.c_str(), static_cast<int>(stamp % unit));
}

std::string QelUtils::getCurrentDate(std::string separator) {
    std::tm t{};
    if (!localTime(nowSeconds(), &t)) {
        return "";
    }
    return joined(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, separator, "%04d");
}

std::string QelUtils::getCurrentDateMMDD(int dayOffset) {
    std::tm t{};
    if (!localTime(nowSeconds() + static_cast<long long>(dayOffset) * secondsPerDay, &t)) {
        return "";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d", t.tm_mon + 1, t.tm_mday);
    return text;
}

std::string QelUtils::getCurrentTime(std::string separator) {
    std::tm t{};
    if (!localTime(nowSeconds(), &t)) {
        return "";
    }
    return joined(t.tm_hour, t.tm_min, t.tm_sec, separator, "%02d");
}

long long QelUtils::getTimeDiff(long long seconds) {
    return nowSeconds() - seconds;
}
