/*
 * Shows a position on a track between two time texts and lets the user change it by touch. Touch
 * positions become a percent in percentAt, and setPercent clamps that value and places the
 * progress bar and thumb. The owner is told afterwards, through one callback while dragging and
 * another on release. Motion marks are separate children of the track, placed on the same percent
 * scale.
 */
#include "app/widgets/SliderLayout.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/widgets/CustomText.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIImageView.h"

#include <climits>
#include <cmath>
#include <new>

namespace {

const char kThumbImage[] = "video-slider-ball-icon.png";
// Measures the start text's width, which sets the track's inset.
const char kStartTextPlaceholder[] = "mm/dd/yyyy\nHH:MM:SS";
constexpr float kTextInset = 5;
constexpr float kTrackGapAtCreation = 15;
constexpr float kTrackGapAfterResize = 30;
// A touch this far below or above the slider still takes it.
constexpr float kTouchBelow = 10;
constexpr float kTouchAbove = 20;
// Moves of at most this many units do not start a drag.
constexpr int kDragThreshold = 1;
constexpr float kMarkLength = 40;
constexpr float kMarkWidth = 5;

} // namespace

SliderLayout* SliderLayout::create(tess::Size size, const std::string& trackImage,
                                   const std::string& progressImage, float scale) {
    return tess::initAutoreleased(new (std::nothrow) SliderLayout(), size, trackImage, progressImage, scale);
}

bool SliderLayout::init(tess::Size size, const std::string& trackImage, const std::string& progressImage,
                        float scale) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    // Kept because updateMotion sizes its marks with it later.
    m_scale = scale;
    const float width = size.width;
    const float height = size.height * scale;
    // The base version is called by name because this class's own setContentSize uses the texts
    // and bars, which do not exist yet.
    tess::ui::Layout::setContentSize(tess::Size(width, height));

    m_startTimeText = CustomText::create(kStartTextPlaceholder, FONT_Regular, static_cast<int>(app_size_small) - 2);
    m_startTimeText->setAnchorPoint(tess::Vec2(0, 0.5f));
    m_startTimeText->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
    m_startTimeText->setTextHorizontalAlignment(tess::TextHAlignment::CENTER);
    m_startTimeText->setPosition(tess::Vec2(kTextInset, height / 2));
    m_startTimeText->setScale(scale);
    addChild(m_startTimeText);
    // Measured while the placeholder is still set. The same width is reserved on both sides: 600
    // wide with a text of 80 gives a track of 600 - 160 - 30 = 410, from x = 95 to 505.
    const float textWidth = m_startTimeText->getContentSize().width;

    m_endTimeText = CustomText::create("", FONT_Regular, static_cast<int>(app_size_small));
    m_endTimeText->setAnchorPoint(tess::Vec2(1, 0.5f));
    m_endTimeText->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
    m_endTimeText->setTextHorizontalAlignment(tess::TextHAlignment::CENTER);
    m_endTimeText->setPosition(tess::Vec2(width - kTextInset, height / 2 - 1));
    m_endTimeText->setScale(scale);
    addChild(m_endTimeText);

    auto makeBar = [&](const std::string& image) {
        tess::ui::ImageView* bar = tess::ui::ImageView::create(image, TextureResType::LOCAL);
        bar->setAnchorPoint(tess::Vec2(0, 0));
        bar->setScale9Enabled(true);
        bar->setContentSize(tess::Size(width - 2 * textWidth - 2 * kTrackGapAtCreation, height));
        bar->setPosition(tess::Vec2(textWidth + kTrackGapAtCreation, 0));
        addChild(bar);
        return bar;
    };
    m_track = makeBar(trackImage);
    // Added after the track, so it is drawn over it. It has the track's full length until the
    // first setPercent.
    m_progressBar = makeBar(progressImage);

    m_thumb = tess::ui::ImageView::create(kThumbImage, TextureResType::LOCAL);
    m_thumb->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_thumb->setPosition(tess::Vec2(m_progressBar->getPositionX(), height / 2));
    m_thumb->setScale(scale);
    addChild(m_thumb);

    // The placeholder has served its purpose once the bars are placed, so it is cleared before
    // anything is shown.
    m_startTimeText->setString("");
    return true;
}

void SliderLayout::setContentSize(tess::Size size) {
    tess::ui::Layout::setContentSize(size);
    const float textWidth = m_startTimeText->getContentSize().width;
    m_track->setContentSize(tess::Size(size.width - 2 * textWidth - 2 * kTrackGapAfterResize, size.height));
    m_track->setPosition(tess::Vec2(textWidth + kTrackGapAfterResize, 0));
    m_progressBar->setPosition(tess::Vec2(textWidth + kTrackGapAfterResize, 0));
    m_endTimeText->setPositionX(size.width - kTextInset);
    // Applies the unchanged percent again, because the progress bar's length and the thumb's
    // position depend on the new track width.
    setPercent(getPercent());
}

void SliderLayout::setPercent(int percent) {
    if (percent > m_maxPercent) {
        m_percent = m_maxPercent;
    } else if (percent < 0) {
        m_percent = 0;
    } else {
        m_percent = percent;
    }
    // The float width comes first, so the division keeps its fraction. m_maxPercent must not be 0.
    // With a track of 400, a maximum of 100 and a percent of 25, the bar is 100 long and the thumb
    // sits at its right end.
    const float length = m_track->getContentSize().width * m_percent / m_maxPercent;
    m_progressBar->setContentSize(tess::Size(length, getContentSize().height));
    m_thumb->setPositionX(m_progressBar->getPositionX() + length);
}

int SliderLayout::percentAt(float x) const {
    // The inverse of setPercent, truncated toward zero: with the bar at 110, a track of 400 and a
    // maximum of 100, x = 211 gives 25.25 and so 25. The result is not limited to the scale: x =
    // 10 gives -25, which setPercent turns into 0.
    const float value =
        std::trunc((x - m_progressBar->getPositionX()) / m_track->getContentSize().width * m_maxPercent);
    // Far outside the track the value is kept inside int before the clamp.
    if (!(value > static_cast<float>(INT_MIN))) {
        // The negated comparison also catches NaN, which 0 / 0 gives on a track without width;
        // setPercent then makes it 0.
        return INT_MIN;
    }
    // As a float, INT_MAX rounds up to 2147483648. Anything strictly below that fits an int, so
    // the cast is defined.
    if (!(value < static_cast<float>(INT_MAX))) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

void SliderLayout::report(const std::function<void(tess::Ref*)>& callback) {
    if (callback) {
        retain(); // the owner may remove the slider
        callback(this);
        release();
    }
}

void SliderLayout::onEnter() {
    // Registering on each entry and removing on each exit leaves one listener however often the
    // slider is shown again.
    tess::ui::Layout::onEnter();
    registerEvent();
}

void SliderLayout::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

void SliderLayout::registerEvent() {
    m_touchListener = tess::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    m_touchListener->onTouchBegan = [this](tess::Touch* touch, tess::Event*) {
        const tess::Size& size = getContentSize();
        const tess::Vec2 onThumb = m_thumb->convertToNodeSpace(touch->getLocation());
        if (onThumb.x >= 0 && onThumb.x <= size.width && onThumb.y >= 0 && onThumb.y <= size.height) {
            return true;
        }
        const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
        // The vertical range is wider than the slider: at a height of 30, y may run from -10 to
        // 50.
        return point.x >= 0 && point.x <= size.width && point.y >= -kTouchBelow &&
               point.y <= size.height + kTouchAbove;
    };
    m_touchListener->onTouchMoved = [this](tess::Touch* touch, tess::Event*) {
        const tess::Vec2 current = convertToNodeSpace(touch->getLocation());
        const tess::Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
        // Compares with the previous touch event, not with where the touch began. The difference
        // is cut to whole units, so 1.9 counts as 1 and does not start a drag, while 2 does.
        const float step = std::fabs(std::trunc(current.x - previous.x));
        if (!m_dragging && step > kDragThreshold) {
            m_dragging = true;
        }
        if (m_dragging) {
            // Once dragging, even smaller moves are followed. The percent is set before the
            // report, so the owner reads the new value in its callback.
            setPercent(percentAt(current.x));
            report(m_dragCallback);
        }
    };
    // Used for both an ended and a cancelled touch, so a cancelled one also sets the percent and
    // reports. No drag is needed: a plain tap moves the thumb to the tapped spot.
    auto release = [this](tess::Touch* touch, tess::Event*) {
        setPercent(percentAt(convertToNodeSpace(touch->getLocation()).x));
        report(m_releaseCallback);
    };
    m_touchListener->onTouchEnded = release;
    m_touchListener->onTouchCancelled = release;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

void SliderLayout::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this, false);
    m_touchListener = nullptr;
}

void SliderLayout::showTwoLines(CustomText* text, const std::string& dateAndTime) {
    if (!text) {
        return;
    }
    const std::vector<std::string> pieces = QelUtils::split(dateAndTime, " ");
    // Needs a date and a time with a space between them: "A B" becomes A above B. With fewer than
    // two pieces the old text stays, and pieces after the second are dropped.
    if (pieces.size() >= 2) {
        text->setString(pieces[0] + "\n" + pieces[1]);
    }
}

void SliderLayout::setStartTimeText(std::string text) {
    showTwoLines(m_startTimeText, text);
}

void SliderLayout::setEndTimeText(std::string text) {
    showTwoLines(m_endTimeText, text);
}

void SliderLayout::setStartTime(long long time) {
    // A temporary converts the time to text. Its string must contain a space, or showTwoLines
    // leaves the label as it was.
    SGTime value;
    value.init();
    value.updateTime2(time);
    setStartTimeText(value.getAllTimeString4());
}

void SliderLayout::setEndTime(long long time) {
    SGTime value;
    value.init();
    value.updateTime2(time);
    setEndTimeText(value.getAllTimeString4());
}

void SliderLayout::updateMotion(int position) {
    // While the flag is set no marks are added; clearMotion lifts it.
    if (m_marksComplete) {
        return;
    }
    UITemplateLayout* mark = UITemplateLayout::CreateLine(
        tess::Size(kMarkLength * m_scale, kMarkWidth * m_scale), tess::Color3B::WHITE, 255, 0);
    if (!mark) {
        return;
    }
    mark->setAnchorPoint(tess::Vec2(0, 0.5f));
    const tess::Size& track = m_track->getContentSize();
    // Uses the scale of setPercent, from the track's left edge: position 50 of 100 on a track of
    // 400 is x = 200. The height puts the mark's anchored end on the track's top edge.
    mark->setPosition(tess::Vec2(track.width * position / m_maxPercent, track.height));
    // The mark is made as a horizontal line; the quarter turn stands it upright.
    mark->setRotation(-90);
    m_track->addChild(mark);
}

void SliderLayout::clearMotion() {
    m_marksComplete = false;
    // The marks are the only children this code gives the track, so removing them all leaves the
    // bar, thumb and texts, which belong to the slider itself.
    m_track->removeAllChildren();
}
