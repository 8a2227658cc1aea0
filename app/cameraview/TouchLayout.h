// TouchLayout: the transparent multi-touch layer over the camera view.
// Every touch of the page comes in here; gestures of one finger go to the
// view's one-finger handlers (taps, drag of the zoomed picture, pan-tilt
// swipes), two-finger moves become pinch zoom around the point between the
// fingers.
//
// The view is not retained: it owns the layer as its child. The listener
// lives from onEnter to onExit. Main thread only.
#pragma once

#include "engine/ui/UILayout.h"

#include <vector>

namespace tess {
class Event;
class Touch;
} // namespace tess

class VideoPlayView;

class TouchLayout : public tess::ui::Layout {
public:
    // Two distances of a pinch must differ by more than this to zoom.
    static constexpr float kPinchThreshold = 2.0f;

    // Autoreleased, or null when the layout cannot be initialised.
    [[nodiscard]] static TouchLayout* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void setVideoPlayView(VideoPlayView* view) { m_videoPlayView = view; }
    void registerEvent();
    void removeEvent();

    // The listener's four handlers.
    void touchesBegan(const std::vector<tess::Touch*>& touches, tess::Event* event);
    void touchesMoved(const std::vector<tess::Touch*>& touches, tess::Event* event);
    void touchesEnded(const std::vector<tess::Touch*>& touches, tess::Event* event, const char* phase);

protected:
    TouchLayout() = default;
    ~TouchLayout() override = default;

private:
    VideoPlayView* m_videoPlayView = nullptr; // not owned
    bool m_isZoomCenterSet = false;           // this pinch fixed its zoom centre
    int32_t m_iCurTouchNum = 0;
};
