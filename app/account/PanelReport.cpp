#include "app/account/PanelReport.h"

#include <cmath>
#include <limits>

namespace account {

namespace {

bool readMember(const MYJson::Value& report, const char* key, PanelMembers members, int* out) {
    if (!report.isMember(key)) {
        *out = 0;
        return true;
    }
    const MYJson::Value& member = report[key];
    switch (member.type()) {
    case MYJson::intValue:
    case MYJson::uintValue:
        if (!member.isInt()) {
            return false;
        }
        *out = member.asInt();
        return true;
    case MYJson::realValue: {
        // Dropping the fraction must leave an int: (-2^31 - 1, 2^31).
        const double value = member.asDouble();
        constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
        constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
        if (std::isnan(value) || value <= below || value >= above) {
            return false;
        }
        *out = static_cast<int>(value);
        return true;
    }
    default:
        if (members == PanelMembers::NumbersOnly) {
            return false;
        }
        *out = member.asInt(); // true 1; false, null, a text or a container 0
        return true;
    }
}

} // namespace

bool readPanelReport(const MYJson::Value& report, PanelReport* out, PanelMembers members) {
    PanelReport read;
    if (report.isNull()) {
        *out = read;
        return true;
    }
    if (!report.isObject() || !readMember(report, "arm_level", members, &read.armLevel) ||
        !readMember(report, "arm_status", members, &read.armStatus)) {
        return false;
    }
    *out = read;
    return true;
}

} // namespace account
