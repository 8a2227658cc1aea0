// SliderLayout: the recording timeline under the camera view's video. A
// track, a progress bar from the track's left end up to a thumb, a
// two-line start time text at the left end and a two-line end time text at
// the right end. The position ("percent") is an integer from 0 to a
// settable maximum (100 until set); the owner decides what one unit means.
//
// Dragging reports every step (after the first move of more than one unit
// starts the drag); lifting the finger, after a drag or a plain tap, sets
// the position from the touch point and reports the release. Motion marks,
// white upright bars rising from the track's top edge at positions of the
// scale, are added until the owner closes marking, and cleared together.
//
// The maximum and the track width must stay above 0: positions, marks and
// drags divide by them. Both callbacks receive the slider and may remove
// it. Main thread only. create gives null when the layout cannot
// initialise.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

class CustomText;

namespace tess {
class EventListenerTouchOneByOne;
namespace ui {
class ImageView;
}
} // namespace tess

class SliderLayout : public tess::ui::Layout {
public:
    [[nodiscard]] static SliderLayout* create(tess::Size size, const std::string& trackImage, const std::string& progressImage,
                                float scale);

    void onEnter() override;
    void onExit() override;
    using tess::ui::Layout::init;
    virtual bool init(tess::Size size, const std::string& trackImage, const std::string& progressImage,
                      float scale);
    // Resizes and lays the slider out again (the track then keeps 30 units
    // from each text instead of 15). Stands beside the engine's
    // setContentSize(const Size&), which a base pointer still reaches.
    virtual void setContentSize(tess::Size size);

    // Clamped to 0 .. maximum, then the progress bar and thumb follow.
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    // Stored only; the next setPercent lays out on the new scale.
    void setMaxPercent(int maximum) { m_maxPercent = maximum; }
    int getMaxPercent() const { return m_maxPercent; }

    void addSliderCallback(const std::function<void(tess::Ref*)>& callback) { m_releaseCallback = callback; }
    void addSliderValueChangeCallback(const std::function<void(tess::Ref*)>& callback) {
        m_dragCallback = callback;
    }

    // A Unix time (seconds, or milliseconds above 10000000000) shown as
    // "MM/DD/YY" over "HH:MM:SS" in local time.
    void setStartTime(long long time);
    void setEndTime(long long time);
    // "date time" shown as date over time; a text without a blank leaves
    // the text as it was.
    void setStartTimeText(std::string text);
    void setEndTimeText(std::string text);

    // One mark at a position of the scale (not clamped), unless marking is
    // complete.
    void updateMotion(int position);
    void updateMotionEnd() { m_marksComplete = true; }
    void clearMotion();
    bool getIsUpdateMotion() const { return m_marksComplete; }

    tess::ui::ImageView* getTrack() const { return m_track; }
    tess::ui::ImageView* getProgressBar() const { return m_progressBar; }
    tess::ui::ImageView* getThumb() const { return m_thumb; }
    CustomText* getStartTimeText() const { return m_startTimeText; }
    CustomText* getEndTimeText() const { return m_endTimeText; }

protected:
    SliderLayout() = default;

private:
    void registerEvent();
    void removeEvent();
    // The position under x (slider space), cut toward zero.
    int percentAt(float x) const;
    void showTwoLines(CustomText* text, const std::string& dateAndTime);
    void report(const std::function<void(tess::Ref*)>& callback);

    tess::EventListenerTouchOneByOne* m_touchListener = nullptr;
    tess::ui::ImageView* m_track = nullptr;
    tess::ui::ImageView* m_progressBar = nullptr;
    tess::ui::ImageView* m_thumb = nullptr;
    CustomText* m_startTimeText = nullptr;
    CustomText* m_endTimeText = nullptr;
    std::function<void(tess::Ref*)> m_releaseCallback;
    std::function<void(tess::Ref*)> m_dragCallback;
    int m_maxPercent = 100;
    int m_percent = 0;
    bool m_dragging = false;
    bool m_marksComplete = false;
    float m_scale = 1;
};
