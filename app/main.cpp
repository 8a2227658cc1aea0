// The process entry: the application delegate and the engine's run loop.
// Before the loop starts, every area that a lower one calls registers its
// part in the lower area's registry, in the order the areas are built: the
// localisation service (the common helpers' texts), the account store and
// the shell (the server link's hooks), the local-network links (the link's
// discovery socket, the store's datagram sender), the sign-in area (the
// shell's scenes and pages), the peer-to-peer transport (the server link's
// client maker), the recorded-video sources (the ranged readers' kept-alive
// queue), the camera view (the shell's camera page), the camera settings
// area (the settings, firmware, camera information and add-camera pages),
// camera mode (the store's own records, the camera-mode scene, the settings
// page's camera links), the hub area (the store's clip reads, the storage providers), the Z-Wave
// area (the shell's start-up model), the schedules area (the settings pages' schedule list), the
// plans area (the storage plans page of the settings pages and the day lists),
// profile area (the side menu's user list and contact page). The command line is read only by
// the sign-in area: a second start that carries a
// social sign-in's hand-back passes it to the running program and exits
// without a window.
#include "app/account/AccountArea.h"
#include "app/alerts/AlertsArea.h"
#include "app/cameramode/CameraModeArea.h"
#include "app/camerasettings/CameraInfoArea.h"
#include "app/camerasettings/CameraSettingsArea.h"
#include "app/cameraview/CameraViewArea.h"
#include "app/hub/HubArea.h"
#include "app/i18n/I18nArea.h"
#include "app/lan/LanArea.h"
#include "app/p2p/P2PArea.h"
#include "app/plans/PlansArea.h"
#include "app/profile/ProfileArea.h"
#include "app/recordings/RecordingsArea.h"
#include "app/schedules/SchedulesArea.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ShellArea.h"
#include "app/signin/SignInArea.h"
#include "app/zwave/ZWaveArea.h"
#include "engine/platform/linux/LibraryLeakSuppressions.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESS_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESS_LEAK_CHECK 1
#endif
#endif

#ifdef TESS_LEAK_CHECK
// The sanitizer build's leak report at the end names only our own leaks:
// the libraries' are suppressed, and the GL driver stays mapped after the
// window closes so that the checker still knows whose its leaks are.
extern "C" const char* __lsan_default_suppressions() { return tess::libraryLeakSuppressions(); }
extern "C" void glfwTerminate() { tess::terminateWindowLibrary(); }
#endif

int main(int argc, char** argv) {
    if (signin::forwardHandBack(argc, argv)) {
        return 0;
    }
    i18n::registerI18nArea();
    account::registerAccountArea();
    lan::registerLanArea();
    shell::registerShellArea();
    signin::registerSignInArea();
    camerasettings::registerCameraSettingsArea();
    p2p::registerP2PArea();
    recordings::registerRecordingsArea();
    cameraview::registerCameraViewArea();
    camerasettings::registerCameraInfoArea();
    cameramode::registerCameraModeArea();
    hub::registerHubArea();
    zwave::registerZWaveArea();
    schedules::registerSchedulesArea();
    plans::registerPlansArea();
    profile::registerProfileArea();
    alerts::registerAlertsArea();
    AppDelegate app;
    return tess::Application::getInstance()->run();
}
