/*
 * Keeps a text widget in step with the wall clock by setting its string again on each scheduled
 * update. init fills in the first time, onEnter starts the schedule, and update asks getTimeStr
 * for a new string unless the stop flag is up.
 */
#include "app/widgets/CurrentTimeText.h"

#include "engine/2d/Node.h"
#include "engine/base/Clock.h"

#include <cstdio>
#include <ctime>
#include <new>

namespace {
constexpr size_t kTimeTextCapacity = 48;
} // namespace

std::string getTimeStr(int format) {
    const time_t seconds = static_cast<time_t>(tess::Clock::wallNow().seconds);
    // localtime_r fills this caller-owned struct, not the static buffer shared by localtime.
    struct tm local {};
    localtime_r(&seconds, &local);
    char text[kTimeTextCapacity];
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and % 100: tm_year 124 prints as
    // 24.
    if (format == 1) {
        std::snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                      local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    } else {
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    }
    return text;
}

CurrentTimeText* CurrentTimeText::create(const std::string& fontName, float fontSize) {
    auto* widget = new (std::nothrow) CurrentTimeText();
    if (widget == nullptr) {
        return nullptr;
    }
    if (!widget->init(fontName, fontSize)) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

bool CurrentTimeText::init(const std::string& fontName, float fontSize) {
    // Starting with the current time means the text is right even before the first update.
    const bool ok = tess::ui::Text::init(getTimeStr(1), fontName, fontSize);
    if (ok) {
        m_stop = false;
    }
    return ok;
}

void CurrentTimeText::onEnter() {
    tess::ui::Text::onEnter();
    schedule(TESS_SCHEDULE_SELECTOR(CurrentTimeText::update));
}

void CurrentTimeText::update(float /*delta*/) {
    if (!m_stop) {
        setString(getTimeStr(1));
    }
}
