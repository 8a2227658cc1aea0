// Utils: where the application asks the operating system for what differs
// between platforms. On this Linux desktop:
//   - a stable machine identifier (32 hexadecimal digits), derived from
//     /etc/machine-id by a keyed hash specific to this program, so the raw
//     id never leaves the computer; where that file is missing (containers)
//     a random identifier made once and kept in the settings;
//   - the local time-zone name (TZ, else /etc/localtime) and the zone list
//     of the tz database;
//   - web addresses opened in the browser (tess::Application::openWebAddress:
//     http and https only, xdg-open with the address as one argument, no
//     shell);
//   - a name lookup of the probe host; no camera torch (reported absent);
//   - finished clips moved into the user's Videos folder (renamed there,
//     or copied where it lies on another file system);
//   - fixed answers for the other platforms' services.
//
// Static members only; no state of its own but the album's copy threads.
// Call on the main thread (the lookup and saveToAlbum's copy block;
// saveToAlbumInBackground copies on a thread of its own). Returned C texts are constants the
// caller does not free, never null. Failures are the results named below.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Utils {
public:
    Utils() = delete;

    // 32 upper-case hexadecimal digits, the same on every call and run.
    static std::string getUUID();
    // The IANA name of the local time zone ("Europe/Berlin"); "UTC" when
    // nothing names one.
    static std::string getTimeZone();
    // Every zone and link name of the tz database, in the database's order.
    static std::vector<std::string> getTimeZoneList();
    // Opens an http or https address in the default browser; anything else,
    // or a text that does not parse as such an address, opens nothing.
    static void openURL(const char* url);
    // Opens the support page (the setting "SupportURL").
    static void showSupport();
    // True when the probe host (the setting "ProbeHost") resolves.
    static bool hasConnection();
    // No capture device with a torch is known here: false.
    static bool checkSupportLight();
    // No torch to switch: no effect.
    static void setLightOn(bool on);
    // Logs the clip's extension and "MP4" (for "mp4") or "Other", then
    // moves the file into the Videos folder (XDG "VIDEOS", else ~/Videos)
    // under its own name, or "name (n).ext" where that is taken: renamed
    // onto that name where both folders share a file system (the source
    // is then gone), copied otherwise (the source is kept). True when the
    // whole file arrived; after a failure the album holds no part of it.
    static bool saveToAlbum(const char* path);
    // How saveToAlbumInBackground went: the clip renamed into the album,
    // refused, or being copied.
    enum class AlbumSave { Failed, Saved, Copying };
    // Called on the copy's thread with true when the whole file arrived.
    using AlbumCopied = std::function<void(bool saved)>;
    // saveToAlbum, with the copy between two file systems on a thread the
    // album owns: the name is reserved and the source opened here, so a new
    // file at the same path later changes nothing. The album's name is
    // albumName where one is given (a bare file name), else the source's.
    // Saved or Failed when it is settled here (a rename, a refusal);
    // Copying when the copy runs, and `copied` says how it ended; a whole
    // copy removes the source (unless another file took its path). A copy
    // still running at exit is stopped: no partial file stays, no `copied`
    // call is made, the source is kept.
    static AlbumSave saveToAlbumInBackground(const char* path, AlbumCopied copied,
                                             const std::string& albumName = std::string());
    // "144", "240", "360", "480", "720".
    static std::vector<std::string> getSupportVideoSizes();
    static std::vector<std::string> getBackSupportVideoSizes();
    static std::vector<std::string> getFrontSupportVideoSizes();
    // The decimal text of the number ("%i").
    static std::string itoa(int value);

    // Fixed answers of this platform.
    static const char* getOsVersion();
    static const char* getDiviceName();
    static const char* getSystemName();
    static const char* getRegId();
    static const char* getMessageStr();
    static std::string getDeviceName();
    static std::string getDeviceModel();
    static std::string getDeviceSystemName();
    static std::string getDeviceSystemVersion();
    static std::string getWifiName();
    static int getMessageCount(bool);
    static float getSystemStatusBarHeigth();
    static double getScreenLight();
    static float getVersionIOS();
    static bool IsIphoneX();
    static bool checkAlbumPermission();
    static bool checkCameraPermission();
    static bool checkMicrophonePermission();
    static void alert(const char*);
    static void confirm(const char*);
    static void serverRegister(const char*);
    static void setCrittercismUsername(const char*);
    static void callTheNumber(const char*);
    static void oauthLogin(const char*);
    static void hideSystemStatusBar(bool);
    static void setScreenLight(double);
    static void lpBeginChat();
    static void PerformEndCallAction();
    static void initSupport(std::string identifier);
    static void tappedToShowDropIn(std::string);
    static void buyProductIOS(std::string);
    static void RestorePurchase();
    static void startCrashService();
    static void stopCrashService();

    // getUUID with another machine-id file (tests point it at their own).
    static std::string getUUIDFromMachineIdFile(const std::string& machineIdPath);
};
