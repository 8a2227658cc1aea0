// A camera's weekly recording schedule, and one delayed named callback of
// the store's timer service. Plain values, copied whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct CameraScheduleData {
    int32_t id = 0; // -1: not found
    int32_t account_id = 0;
    uint32_t camera_id = 0;
    std::string name;
    std::string from; // "HHMM"
    std::string to;   // "HHMM"; "2400" is the end of the day
    uint16_t schedule_mask = 0; // bit 0 Monday ... bit 6 Sunday; higher bits kept, never tested
};

struct Schedule_Data {
    std::string name;
    std::function<void()> callback;
    float delay = 0.0f; // seconds left; each tick subtracts its own length
};
