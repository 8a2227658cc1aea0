// The camera settings page's decisions that need no window: the save
// payload built from what the rows hold, the video pane's bit rates and
// monthly data estimate, the storage plan in force, the device replies'
// outcomes, the SD-card text and the firmware offer.
//
// Pure functions of their arguments (the firmware offer also compares
// versions through the account store's comparison, which keeps no state):
// any thread. The page (CameraSettingView) reads its rows into these
// inputs and acts on the results.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/common/MYJson.h"
#include "app/net/NetRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace camerasettings {

// Keys of the plan cell's entries.
constexpr const char* kPlanKeyDefaultE2EE = "-10002";
constexpr const char* kPlanKeyLocal = "-10001";
constexpr const char* kPlanKeyMoreStorage = "0";
constexpr const char* kPlanKeyNone = "-1";
constexpr int kStorageIdDefaultE2EE = -10002;
constexpr int kStorageIdLocal = -10001;
constexpr int kStorageIdNone = -1;

// Seconds of 30 days, and what one kbit/s fills in them (kilobytes).
constexpr long long kSecondsPerMonth = 2592000;
constexpr int kFrameRateChoices = 25; // "1" to "25"
constexpr int kResolutionPickBitRate = 1;      // selected after a resolution pick
constexpr int kResolutionPickLowBitRate = 3;   // ... when the height is below 720
constexpr int kResolutionPickFrameRate = 9;    // "10"
constexpr int kLowResolutionHeight = 720;

// The SD-card report's fixed places: the size and the share used.
constexpr size_t kCardSizeAt = 25;
constexpr size_t kCardSizeLength = 5;
constexpr size_t kCardUsedAt = 51;
constexpr size_t kCardUsedLength = 4;

// The oldest firmware that answers the SD-card commands.
constexpr const char* kSdCardMinimumFirmware = "002.002.026";

// ----- Video pane ----------------------------------------------------------

// The whole gigabytes that k kbit/s fills in 30 days: k x 2592000 / 8 /
// 1024 / 1024, each division truncating.
[[nodiscard]] long long monthlyEstimateGB(long long kbps);
// The estimate for a bit-rate text such as "512k" (last character dropped,
// the rest read as a leading decimal number); "" for an empty text.
[[nodiscard]] std::string monthlyEstimateForText(const std::string& bitRateText);
// The bit-rate index selected after a resolution pick: 3 when the size
// splits at ":" into exactly two parts whose second is below 720, else 1.
[[nodiscard]] int bitRateIndexAfterResolutionPick(const std::string& size);
// The manual pane's estimate number: the numeric bit rates of the size, the
// one at index (the first when index is outside), "" when there are none.
[[nodiscard]] std::string manualEstimate(const std::string& size, int bitRateIndex);
// "1" to "25".
[[nodiscard]] std::vector<std::string> frameRateChoices();

// The keys of the manual video values by camera kind.
struct ManualVideoKeys {
    const char* sizeText;
    const char* sizeIndex;
    const char* bitRate;
    const char* frameRate;
};
// hasVideoSizes: the camera reports its own sizes; else the back lens's
// keys when useBackCamera is 1, the front lens's otherwise.
[[nodiscard]] ManualVideoKeys manualVideoKeys(bool hasVideoSizes, int useBackCamera);

// ----- Storage plan --------------------------------------------------------

// The plan id in force for an E2EE record at Unix time now: the continuous
// plan while const_start < now < motion_start, the motion plan while
// motion_start <= now < end, else "" (also for a record with no DID).
[[nodiscard]] std::string e2eePlanInForce(const E2EEStorageSpaceData& record, uint64_t now);
// The translated label of a space's plan (the five known names), else as stored.
[[nodiscard]] std::string planLabelText(const std::string& stored);
// Whether an unattached space of this type is offered for the camera.
[[nodiscard]] bool offersUnattachedSpace(const StorageSpaceData& space, bool hasVideoSizes,
                                         const std::string& serialNumber);

// ----- Saving ----------------------------------------------------------------

// What the rows hold when "Done" is pressed.
struct SaveInputs {
    std::string name;
    bool live = false;
    bool audio = false;
    bool flip = false;
    bool motionDetect = false;
    bool soundDetect = false;
    int motionSensitivity = 0;
    int soundSensitivity = 0;
    bool hasTorchRow = false;
    int torchMode = 0;
    int alarmMode = 0;
    int sensorType = 0;
    int bandwidthMode = 0; // 0 Auto, 1 Manual
    int videoLevel = 0;
    std::string videoSizeKey;  // manual pane: the chosen size's position
    std::string videoSizeText; // ... and its text ("1280:720")
    int bitRate = 0;
    int frameRate = 0;
    bool hasNtscPalCell = false;
    std::string ntscPalKey;        // "1" PAL, "2" NTSC
    std::string recordingTypeKey;  // "0", "1" or "-1"
    int storageSpaceId = kStorageIdNone;
    bool hasVideoSizes = false;
};

struct SaveResult {
    std::string payload;          // the camera record as compact JSON text
    MYJson::Value parameters;     // the parameters written into it
    bool ntscPalChanged = false;
    bool streamChanged = false;
    bool liveChanged = false;     // the live switch differs from the record's flag
    bool detachPlan = false;      // local or default E2EE storage was chosen
};

// The save payload for the camera record (its stored parameters are kept
// and the rows' values written over them) and what the save changes.
[[nodiscard]] SaveResult buildSavePayload(const SaveInputs& inputs, const strTag_Camera_Info& camera);

// Why a save is refused before anything is sent: 0 when it may go, else
// the text tag to show (384 empty name, 387 a free mobile plan with a
// manual or better than low video choice). freeMobilePlan: the chosen
// storage space is "free" and of type "Mobile".
[[nodiscard]] int saveRefusal(const SaveInputs& inputs, bool freeMobilePlan);

// ----- Replies ---------------------------------------------------------------

// What a device command's reply (command 88) does, by "status" and "command".
enum class DeviceOutcome {
    Nothing,             // the overlay may stay
    Home,                // load the home page
    UpgradeDone,         // text 385, then home when the progress page is shown
    UpgradeFailed,       // text 386, then home when the progress page is shown
    AskCardDetails,      // send command 6, the overlay stays
    CardDetails,         // the card box with "Format"
    CardFormatted,       // "The SD card format is finished!", then command 6
    UpgradeFirmwareText, // "Please upgrade your camera's firmware ..."
    NoSdSupport,         // "The Camera doesn't support SD card!"
    CardNotDetected,     // text 649
    CardNeedsFormat,     // "The SD card needs to be formatted!" with "Format"
    FormatFailed,        // "The SD card format is failed!"
    Offline,             // text 378
};
struct DeviceReply {
    bool hideLoading;
    DeviceOutcome outcome;
};
[[nodiscard]] DeviceReply deviceReplyOutcome(int status, int command);

// The card box text from the camera's report: "SD card size:" + 5
// characters from 25 + ", used:" + 4 from 51 + "."; a report too short to
// hold the place of the share (under 51 characters) is shown as it came.
[[nodiscard]] std::string sdCardText(const std::string& report);

// The firmware reply's offer for the camera.
struct FirmwareOffer {
    bool show = false;        // a box is shown
    bool showMessage = false; // the reply's "message" is shown instead
    bool offerUpdate = false; // "Update Now" (else "OK")
    std::string text;
    std::string url;
    std::string md5;
    std::string version;
};
// reply: the payload of reply 8; parameters: the camera's parameters.
// The upgrade is offered only when the camera's firmware is older than the
// offered version, compared number by number. When the reply offers nothing
// for the camera's device type, the box says the camera's own version is
// the latest (with "OK"), so the check never ends in silence.
[[nodiscard]] FirmwareOffer firmwareOffer(const MYJson::Value& reply, const MYJson::Value& parameters);

// The device type of a serial number ("ABC-123456" gives "ABC"); "" when it
// holds no "-".
[[nodiscard]] std::string deviceTypeOfSerial(const std::string& serialNumber);

} // namespace camerasettings
