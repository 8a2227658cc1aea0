// CurrentTimeText: a text that shows the local date and time and refreshes
// itself every frame from the moment it enters a running scene, until it is
// told to stop (the schedule keeps running; only the text stays frozen).
//
// getTimeStr formats the engine clock's wall time, whole seconds, as local
// time: format 1 gives "MM/DD/YY hh:mm:ss", any other value "hh:mm:ss".
//
// Main thread only. create returns null when the text cannot be made.
#pragma once

#include "engine/ui/UIText.h"

#include <string>

std::string getTimeStr(int format);

class CurrentTimeText : public tess::ui::Text {
public:
    [[nodiscard]] static CurrentTimeText* create(const std::string& fontName, float fontSize);

    void onEnter() override;
    void update(float delta) override;

    virtual bool init(const std::string& fontName, float fontSize);
    virtual bool getStop() const { return m_stop; }
    virtual void setStop(bool stop) { m_stop = stop; }

protected:
    CurrentTimeText() = default;
    ~CurrentTimeText() override = default;

    bool m_stop = false;
};
