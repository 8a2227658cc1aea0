// The alarm panel's state as the service reports it: a JSON object with the
// arm level ("arm_level") and the arm status ("arm_status"). It comes three
// ways, read the same: the status push (48) as its payload, the status
// reply (49) as the text of its "security_status", and the sign-in reply as
// the text of its "panel" "status".
//
// Pure functions: any thread.
#pragma once

#include "app/common/MYJson.h"

namespace account {

struct PanelReport {
    int armLevel = 0;
    int armStatus = 0;
};

// The pair of a report. No report (a null value: the member was missing,
// or its text did not parse) reads (0, 0); in an object a missing member
// reads 0 and a number reads as the integer it holds, its fraction
// dropped. False, the report dropped whole, for a report that is no
// object, or a member that is no number (a boolean, a text, a null, an
// array, an object) or a number beyond an int.
[[nodiscard]] bool readPanelReport(const MYJson::Value& report, PanelReport* out);

} // namespace account
