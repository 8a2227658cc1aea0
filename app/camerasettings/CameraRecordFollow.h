// The camera's record as the account holds it now, for the camera's pages
// (the settings page and the information editor): each keeps
// a copy of the record it opened with and takes the account's record when
// that changes by another road (a sign-in's camera list, a list read, the
// server's "camera edit" notice), so the rows the person left alone show
// it and a save carries the person's changes over it; a record the page
// reads itself is shown likewise. Main thread.
#pragma once

#include "app/net/NetRecords.h"

#include <string>

namespace camerasettings {

// The fields of a camera record that the account's camera list carries and
// the camera's pages show or save: the same in both records.
[[nodiscard]] bool sameListedFields(const strTag_Camera_Info& a, const strTag_Camera_Info& b);

// Those fields of `listed` copied into `copy`; the copy's own type, MAC
// address and camera-mode flags stay (the list does not carry them as the
// record read does).
void takeListedFields(const strTag_Camera_Info& listed, strTag_Camera_Info& copy);

// The account's record of camera `id` when the account lists it; an empty
// record (id 0) otherwise.
[[nodiscard]] strTag_Camera_Info listedCamera(uint32_t id);

// An index as a pick list of `count` choices shows it.
[[nodiscard]] int choiceShown(int index, int count);

} // namespace camerasettings
