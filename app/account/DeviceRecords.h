// A device of the maker's own kinds found on the local network, as its
// announcements and set-up answers describe it. A plain value, copied whole;
// a default record (empty address and serial number, not seen) is what a
// lookup that finds nothing returns.
#pragma once

#include <cstdint>
#include <string>

struct NorvaleHubData {
    // What the "name" tag of an announcement says the device is.
    enum Kind : int32_t {
        KIND_CAMERA_MODE = 0, // "norvale_camera": this program in camera mode
        KIND_CAMERA = 1,      // "norvale_camera-mode_3", and a camera answering Wi-Fi set-up
        KIND_RING = 2,        // "norvale_camera-ring"
        KIND_APPLE_TV = 3,    // "norvale_appletv"
        KIND_GOOGLE_TV = 4,   // "norvale_googletv"
    };

    std::string address;      // sender address of the datagram
    std::string publicKey;    // PEM text, possibly empty
    bool association = false; // already bound to an account
    std::string serialNumber;
    int32_t deviceKind = 0;
    uint64_t lastSeenMs = 0;  // wall-clock milliseconds of the last report
    bool seen = false;        // reported within the last 7 seconds
};
