// The camera thumbnail's file: the round picture the live player saves from
// a camera's first live picture, which the home page shows on the camera's
// tile and the account store deletes with the camera. Every one of them
// names the file through these two functions.
//
// The name is the signed-in account's id (ACCOUNT_ID), "_pub_", the camera
// id, "_", the address id, ".png", the numbers in decimal. The "_" between
// the two ids keeps camera 12 at address 345 apart from camera 123 at
// address 45. Any thread may call; ACCOUNT_ID is read as it stands.
#pragma once

#include <cstdint>
#include <string>

// "<account>_pub_<camera>_<address>.png".
[[nodiscard]] std::string cameraThumbnailName(uint32_t cameraId, uint32_t addrId);

// The name inside the writable folder (tess::FileUtils::getWritablePath).
[[nodiscard]] std::string cameraThumbnailPath(uint32_t cameraId, uint32_t addrId);
