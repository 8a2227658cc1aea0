// The back end program's Z-Wave control file, for tests that run the
// client against the fake's Z-Wave hub: the test appends lines to a file
// (one a line, as the test viewer's requests are read), each a push of the
// hub (FakeBackend::pushZWave):
//   "1"                                  the account's device list changed
//   "5 <device id>"                      the device was removed
//   "6 <device id>"                      the device was added
//   "2 <device id> <instance> <class> <index> <value>"
//                                        a value changed (value: JSON text)
//   "3 <hub addr id> <command> <state>"  a controller's progress, from any hub
//   "silent"                             the next inclusion or exclusion
//                                        reports its progress, then nothing
//   "refuse <command>", "accept <command>"
//                                        the hub refuses (status 0) every
//                                        request of that command from now
//                                        on, or takes it again
//   "security entry" / "security alarm" / "security disarm"
//                                        the alarm panel (FakeBackend::triggerSecurity)
//   "150"                                the whole device list, as a reply to 150
// Main thread of the back end program.
#pragma once

#include "tests/support/fakeserver/FakeBackend.h"

#include <string>

namespace fakeserver {

// The installation's device record of that "id" (the script's "zwave"
// object), or null; the pointer lives until the device list changes.
Json::Value* findZWaveDevice(Json::Value& zwave, uint32_t id);

class ZWaveRequestControl {
public:
    // Takes "--zwave-requests FILE"; false for any other option.
    bool takeOption(const std::string& option, const std::string& value);
    // Pushes what was asked for since the last call; each push, or a line
    // that is not one, is a line through `print`.
    void poll(FakeBackend& application, void (*print)(const std::string&));

private:
    std::string requestsPath;
    size_t requestsRead = 0; // bytes of the file taken
};

} // namespace fakeserver
