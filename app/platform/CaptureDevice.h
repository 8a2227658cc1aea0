// The records of a video capture device: where it faces, the sizes it
// captures and how libavdevice opens it. Kept apart from the capture
// session so the platform registry can name the device list without it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Where a device faces, as capture devices report it.
enum class CapturePosition { Unspecified = 0, Back = 1, Front = 2 };

struct CaptureSize {
    int width = 0;
    int height = 0;
    bool operator==(const CaptureSize& other) const {
        return width == other.width && height == other.height;
    }
};

struct CaptureDevice {
    std::string uniqueId;      // the device node, or "synthetic:<n>"
    std::string localizedName;
    CapturePosition position = CapturePosition::Back;
    std::vector<CaptureSize> sizes; // the capture sizes it supports
    // The libavdevice input ("video4linux2" or "lavfi") and what it opens:
    // the device node, or the filter source that the size, rate and NV12
    // output are appended to ("testsrc2", "color=c=red").
    std::string inputFormat;
    std::string source;
    bool supports(int width, int height) const {
        return std::find(sizes.begin(), sizes.end(), CaptureSize{width, height}) != sizes.end();
    }
};
