// This computer's own hub record as the hub service reads it: through camera
// mode's hub record holder (app/cameramode/HubData.h) when the account store
// holds one, otherwise from the plain holder's hub object text. Any thread.
#pragma once

#include "app/net/NetRecords.h"

#include <string>

namespace hub {

// The own hub's record (id 0 when there is none).
strTag_Hub_Info ownHubRecord();
// Whether the own hub's siren is enabled ("siren" 1 in its parameters; on
// when the parameters do not say).
bool ownHubSirenEnabled();
// HubData::setHubInfo3 on the own hub's holder: name and parameters from a
// JSON object text. Nothing with the plain holder.
void applyOwnHubSettings(const std::string& text);

} // namespace hub
