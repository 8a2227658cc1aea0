// The alarm panel's state as the service reports it: a JSON object with the
// arm level ("arm_level") and the arm status ("arm_status"). It comes three
// ways, read the same: the status push (48) as its payload, the status
// reply (49) as the text of its "security_status", and the sign-in reply as
// the text of its "panel" "status". The push and the reply take numbers
// alone; the sign-in reply's members read as the rest of that reply does.
//
// Pure functions: any thread.
#pragma once

#include "app/common/MYJson.h"

namespace account {

struct PanelReport {
    int armLevel = 0;
    int armStatus = 0;
};

// How a member that is no number reads.
enum class PanelMembers {
    // The status push and reply: such a member drops the report.
    NumbersOnly,
    // The sign-in reply, read as the account store reads every reply: true
    // reads 1, false, null, a text, an array or an object 0.
    AsTheAccountStoreReads,
};

// The pair of a report. No report (a null value: the member was missing,
// or its text did not parse) reads (0, 0); in an object a missing member
// reads 0 and a number reads as the integer it holds, its fraction
// dropped; a member that is no number reads as `members` says. False, the
// report dropped whole, for a report that is no object, a number beyond an
// int, or with NumbersOnly a member that is no number.
[[nodiscard]] bool readPanelReport(const MYJson::Value& report, PanelReport* out,
                                   PanelMembers members = PanelMembers::NumbersOnly);

} // namespace account
