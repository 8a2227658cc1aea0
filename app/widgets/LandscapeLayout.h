// LandscapeLayout: a container that shows its content in landscape inside
// a portrait window: the window's size with width and height swapped,
// centred in the window and turned a quarter turn (-90 degrees while the
// process-wide isHomeButtonLeft is true, +90 otherwise). An accelerometer
// reading beyond +-0.9 g along x turns it the other way; between the two
// thresholds it keeps its turn. The desktop sends no such readings.
//
// Two-phase: an owner allocates it and calls init. Main thread only.
#pragma once

#include "engine/base/EventAcceleration.h"
#include "engine/ui/UILayout.h"

class LandscapeLayout : public tess::ui::Layout {
public:
    static constexpr double kTurnThreshold = 0.9; // g

    LandscapeLayout() = default;
    ~LandscapeLayout() override = default;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void onAcceleration(tess::Acceleration* acceleration, tess::Event* event);
    void setLandscapeLeft() {}
    void setLandscapeRight() {}

    const tess::Size& getLandscapeSize() const { return m_landscapeSize; }

private:
    tess::Size m_landscapeSize;
};
