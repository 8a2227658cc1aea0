// The home page's square tiles.
//
// MainIcon is a 180 by 180 button without images of its own (touch on,
// nine-slice on so the size stays put); the owner sets its tag (a camera
// tile: the camera id) and its click callback, which receives the tile.
// The Z-Wave device tiles derive from it. MainIconImage adds a picture,
// scaled to 108 units wide and centred at (90, 117), over a name label at
// (90, 36) in the interface font at size 24, shortened with "..." to fit
// 180 units.
//
// Main thread only. create gives null when the button cannot be set up.
#pragma once

#include "engine/ui/UIButton.h"

#include <string>

class MainIcon : public tess::ui::Button {
public:
    static constexpr float kSide = 180.0f;

    ~MainIcon() override = default;
    bool init() override;
};

class MainIconImage : public MainIcon {
public:
    static constexpr float kPictureWidth = 108.0f;
    static constexpr int kNameFontSize = 24;

    static MainIconImage* create();
    // create, then loadIcon; null when create failed.
    static MainIconImage* craeteIcon(std::string iconName, std::string defaultImage, std::string preferredImage);

    ~MainIconImage() override = default;
    bool init() override;
    // The label and the picture: preferredImage when it is a file that
    // exists, otherwise defaultImage.
    void loadIcon(std::string iconName, std::string defaultImage, std::string preferredImage);
};
