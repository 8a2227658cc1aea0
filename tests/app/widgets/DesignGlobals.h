// The window metrics and interface colours that start-up sets for the
// application's design window, for tests that build widgets without it,
// and a copy of them to give back when a test ends.
#pragma once

#include "app/common/Globals.h"

namespace tess::test {

// The globals that start-up sets for a design window of that size.
inline void setDesignGlobals(float width, float height) {
    WINSIZE = Size(width, height);
    WIN_WIDTH = width;
    WIN_HEIGHT = height;
    LOCAL_SCALE = height / 1136.0f;
    POS_CENTER = Vec2(width / 2, height / 2);
    STATUS_BAR_HEIGHT = 0;
    fPopMessageBoxWidth = width > height ? width * 0.5f : width - 80;
    for (Color3B* colour : {&AppFontColor, &AppLineColor}) {
        *colour = Color3B::WHITE;
    }
    for (Color4B* colour : {&AppFontColor4B, &AppLineColor4B, &AppFontBlackColor4B, &AppFontGrayColor4B}) {
        *colour = Color4B::WHITE;
    }
}

// What setDesignGlobals changes, as it was when this was made.
struct DesignGlobals {
    Size winSize = WINSIZE;
    float winWidth = WIN_WIDTH;
    float winHeight = WIN_HEIGHT;
    float localScale = LOCAL_SCALE;
    Vec2 centre = POS_CENTER;
    float statusBarHeight = STATUS_BAR_HEIGHT;
    float popMessageBoxWidth = fPopMessageBoxWidth;
    Color3B colours3[2] = {AppFontColor, AppLineColor};
    Color4B colours4[4] = {AppFontColor4B, AppLineColor4B, AppFontBlackColor4B, AppFontGrayColor4B};

    void restore() const {
        WINSIZE = winSize;
        WIN_WIDTH = winWidth;
        WIN_HEIGHT = winHeight;
        LOCAL_SCALE = localScale;
        POS_CENTER = centre;
        STATUS_BAR_HEIGHT = statusBarHeight;
        fPopMessageBoxWidth = popMessageBoxWidth;
        AppFontColor = colours3[0];
        AppLineColor = colours3[1];
        AppFontColor4B = colours4[0];
        AppLineColor4B = colours4[1];
        AppFontBlackColor4B = colours4[2];
        AppFontGrayColor4B = colours4[3];
    }
};

} // namespace tess::test
