// The hub controller's command numbers that a controller-progress push
// (command 144, kind 3) names in "data"."command": which operation its
// "commandStata" reports on. One list for the inclusion, exclusion and
// failed-node screens. No state; any thread.
#pragma once

namespace zwave {

enum class ControllerCommand : int {
    AddDevice = 1,
    RemoveDevice = 4,
    RemoveFailedNode = 5,
    HasNodeFailed = 6,
};

// Whether a push's "command" number names the given operation.
inline bool isControllerCommand(long long number, ControllerCommand command) {
    return number == static_cast<long long>(command);
}

} // namespace zwave
