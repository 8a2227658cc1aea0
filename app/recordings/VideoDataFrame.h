// The picture the motion-thumbnail decoder hands a timeline cell, kept
// apart from both so that neither needs the other's header for it.
#pragma once

#include <cstdint>
#include <string>

// One decoded thumbnail picture: RGBA, rows top to bottom, each exactly
// width x 4 bytes. A new record has empty data.
struct VideoDataFrame {
    std::string data;
    int16_t height = 0;
    int16_t width = 0;
};
