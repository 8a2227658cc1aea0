// The display and offer rules of the cloud storage screen, apart from any
// widget so they can be checked on their own: how a space's title, dates,
// recording type and type are shown, which of the account's cameras a
// storage space accepts, and which plan of an encrypted-storage period is
// in force. Pure functions over plain records; any thread.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/common/MYJson.h"
#include "app/common/SGTime.h"
#include "app/net/NetRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plans {

// Titles longer than this many bytes have every "History" shortened to "...".
constexpr size_t kLongTitleBytes = 25;

// The pick-row keys of the storage editors: nothing picked yet, and "None"
// (no camera).
constexpr const char* kNothingPicked = "-1";
constexpr const char* kNoCamera = "0";

// A text of the current language, and the same followed by ": " (a row name).
[[nodiscard]] std::string text(int key);
[[nodiscard]] std::string rowName(int key);

[[nodiscard]] std::string shortenTitle(std::string title);

// A date as the whole program shows one (the timeline among them): month,
// day and the year's last two digits, "mm/dd/yy".
[[nodiscard]] std::string shownDate(const SGTime& time);
// "YYYY-MM-DDThh:mm:ss" as shownDate does; "00/00/00" for a text without
// "T" or without a three-piece date.
[[nodiscard]] std::string storageDateText(const std::string& dateTime);
// A Unix time's local date, as shownDate does.
[[nodiscard]] std::string unixDateText(uint64_t seconds);
// The name of the row that shows when a storage period ends: 484
// "Expired" once the end has passed (also for an end that cannot be read),
// 483 "Subscription End" while it is still to come. The end is a
// "YYYY-MM-DDThh:mm:ss" text in UTC, or Unix seconds.
[[nodiscard]] int periodEndText(const std::string& dateTime, int64_t nowSeconds);
[[nodiscard]] int periodEndText(uint64_t endSeconds, int64_t nowSeconds);
// The year 9999 marks a free trial.
[[nodiscard]] bool isFreeTrial(const std::string& dateTime);

// Text key of the recording type: 294 "Continuous" for a plan id ending in
// a lower-case "t", 333 "Motion Alert" otherwise.
[[nodiscard]] int recordingTypeText(const std::string& planId);
// What the "Type" row shows: a localised text of the type tag, or the
// sub-type itself for "Ostrel_type" and "DID_type".
[[nodiscard]] std::string spaceTypeText(const std::string& type, const std::string& subType);

// Whether a storage space of this type and sub-type accepts the camera
// (its attachment to a space is checked by the caller).
[[nodiscard]] bool cameraOffered(const std::string& type, const std::string& subType,
                                 const strTag_Camera_Info& camera);

// Whether the camera's parameters switch encrypted storage on.
[[nodiscard]] bool e2eeStorageOn(const std::string& parameters);

// The plan id in force at now (Unix seconds): the continuous plan strictly
// after constStart and before motionStart, the motion plan from
// motionStart until before end, otherwise none ("").
[[nodiscard]] std::string e2eePlanInForce(const E2EEStorageSpaceData& record, uint64_t now);

// ----- Whether the storage list (131's "list") holds a change ------------
// Read when the change's answer was lost; a space is a JSON object of the
// list, matched by its "id".
// The space of that id bears that camera ("camera_id"; 0: none).
[[nodiscard]] bool spaceHoldsCamera(const MYJson::Value& spaces, int billingId, uint32_t cameraId);
// No space of the list carries the subscription ("subscription_id") as one
// that renews: it runs to its end ("active" 0) or is gone.
[[nodiscard]] bool subscriptionEnded(const MYJson::Value& spaces, const std::string& subscriptionId);
// The list holds a space of the plan that `before` (the store's spaces when
// the purchase went) did not: one under an id that held no space of the
// plan then, or more spaces of the plan than then.
[[nodiscard]] bool listHoldsNewSpaceOf(const std::vector<StorageSpaceData>& before, const MYJson::Value& spaces,
                                       const std::string& planId);

} // namespace plans
