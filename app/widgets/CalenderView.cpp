/*
 * Runs a pop-up in which a month grid and an hour slider edit one shared time object. The grid
 * owns that object; the slider writes the hour into it, and the text is refreshed from it, so no
 * second copy of the choice is kept here. init builds the grid first because the text and slider
 * take their first values from its time. While the pop-up is on stage, a touch listener handles
 * touches outside it, and the done button hands the pop-up to the stored callback.
 */
#include "app/widgets/CalenderView.h"

#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/DateRangeCell.h"
#include "engine/2d/DrawNode.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

constexpr float kControlsHeight = 70; // the strip under the grid
constexpr int kSmallTextSize = 20;
constexpr int kLastHour = 23;
// The pop-up's edge, so that its strip under the grid reads as part of it
// where the pop-up lies over a page of the same background.
constexpr float kEdgeWidth = 1.5f;
// A touch must begin this far outside the edge to be the pop-up's own.
constexpr float kOutsideBand = 5;
const char kTrackImage[] = "video-slider-track-icon.png";
const char kBallImage[] = "slider-ball-icon.png";
const char kProgressImage[] = "pub_bu_white.png";

} // namespace

CalenderView* CalenderView::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) CalenderView(), size);
}

// Builds the children from the grid down to the edge. For a size of 700 by 600 the grid is 700 by
// 530 and starts at y 70, the slider runs from x 35 to 560, and the done button fills x 600 to 700
// of the strip.
bool CalenderView::init(tess::Size size) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(size);
    setBackGroundImage(AppBackGround, TextureResType::LOCAL);
    setClippingEnabled(true);
    setTouchEnabled(true);
    const float cellWidth = size.width / 7;

    m_grid = DateRangeCell::create(tess::Size(size.width, size.height - kControlsHeight));
    if (!m_grid) {
        return false;
    }
    m_grid->updateLayout();
    m_grid->setPosition(tess::Vec2(0, kControlsHeight));
    addChild(m_grid);
    SGTime* time = m_grid->getTime();
    // Done before the text is created, so that its first string already shows a full hour.
    time->setMinute(0);

    m_timeText = tess::ui::Text::create(time->getDayTime(), FONT_Regular, kSmallTextSize);
    m_timeText->setPosition(tess::Vec2(0.45f * size.width, 50));
    addChild(m_timeText);

    m_hourSlider = tess::ui::Slider::create();
    m_hourSlider->loadBarTexture(kTrackImage, TextureResType::LOCAL);
    m_hourSlider->loadSlidBallTextures(kBallImage, kBallImage, "", TextureResType::LOCAL);
    m_hourSlider->loadProgressBarTexture(kProgressImage, TextureResType::LOCAL);
    m_hourSlider->setScale9Enabled(true);
    m_hourSlider->setAnchorPoint(tess::Vec2(0, 0.5f));
    m_hourSlider->setContentSize(
        tess::Size(0.75f * size.width, m_hourSlider->getContentSize().height));
    // Both listeners end in takeHourFromSlider, so a drag and a click on the bar update the time
    // in the same way.
    m_hourSlider->addEventListener(
        [this](tess::Ref* sender, tess::ui::Slider::EventType) { actionChangeCallback(sender); });
    m_hourSlider->addClickEventListener([this](tess::Ref* sender) { actionCallback(sender); });
    // With the maximum at 23 the slider's percent is the hour itself and needs no scaling: 17
    // stands for 17:00.
    m_hourSlider->setMaxPercent(kLastHour);
    m_hourSlider->setPercent(time->getHour());
    m_hourSlider->setPosition(tess::Vec2(0.05f * size.width, 25));
    addChild(m_hourSlider);

    tess::ui::Button* done = tess::ui::Button::create();
    done->setScale9Enabled(true);
    // The last column of the strip under the grid: the button stays inside
    // the pop-up, whose clipping would otherwise cut its touch area.
    done->setContentSize(tess::Size(cellWidth, kControlsHeight));
    done->setTitleText(Language::GetShowStringByKey(kTextDoneCaps));
    done->setTitleFontName(FONT_Regular);
    done->setTitleFontSize(kSmallTextSize);
    done->setPosition(tess::Vec2(size.width - cellWidth / 2, kControlsHeight / 2));
    done->addClickEventListener([this](tess::Ref* sender) { doneCallback(sender); });
    addChild(done);

    // Added last, so it is drawn over the grid and the strip. The fill has zero alpha and only the
    // border shows; the pop-up also works without it.
    if (tess::DrawNode* edge = tess::DrawNode::create()) {
        const tess::Vec2 corners[] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
        edge->drawPolygon(corners, 4, tess::Color4F(0, 0, 0, 0), kEdgeWidth, tess::Color4F(AppButtonColor4B));
        addChild(edge);
    }
    return true;
}

// Pairs with onExit: each entry makes a new listener and each exit drops it, so the pop-up can be
// taken off and added again.
void CalenderView::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
}

void CalenderView::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

void CalenderView::registerEvent() {
    m_touchListener = tess::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from the page behind. A touch
    // inside, or within the band around the edge, is declined and left to other listeners: at a
    // width of 700, x 704 is declined and 706 claimed.
    m_touchListener->onTouchBegan = [this](tess::Touch* touch, tess::Event*) {
        const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
        const tess::Size& size = getContentSize();
        return point.x < -kOutsideBand || point.x > size.width + kOutsideBand ||
               point.y < -kOutsideBand || point.y > size.height + kOutsideBand;
    };
    m_touchListener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    m_touchListener->onTouchEnded = [this](tess::Touch* touch, tess::Event*) {
        const tess::Vec2 point = convertToNodeSpace(touch->getLocation());
        const tess::Size& size = getContentSize();
        // The band does not count here, only the bare edge. A touch that began outside but is
        // dragged into the pop-up before lifting leaves it open.
        if (point.x < 0 || point.x > size.width || point.y < 0 || point.y > size.height) {
            // This may drop the last reference to the pop-up, so no member may be used after it.
            removeFromParent();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

void CalenderView::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this, false);
    // The listener is not owned through this pointer, so it is cleared once the dispatcher has let
    // go of it.
    m_touchListener = nullptr;
}

void CalenderView::setSelectTime(SGTime* t) {
    if (!m_grid || !t) {
        return;
    }
    // Cleared before the grid receives the time, so that the text below shows a full hour.
    t->setMinute(0);
    m_grid->setSelectTime(t);
    // Text and slider are read back from the grid's time rather than from t, which keeps them in
    // step with what getCurSelectTime returns.
    SGTime* time = m_grid->getTime();
    m_timeText->setString(time->getDayTime());
    m_hourSlider->setPercent(time->getHour());
}

SGTime* CalenderView::getCurSelectTime() const {
    return m_grid ? m_grid->getTime() : nullptr;
}

void CalenderView::updateLayout(SGTime* start, SGTime* end) {
    if (m_grid) {
        m_grid->updateLayout(start, end);
    }
}

// Writes only the hour and minute, leaving the chosen day to the grid. A percent of 9 gives 9:00.
void CalenderView::takeHourFromSlider() {
    SGTime* time = m_grid->getTime();
    time->setHour(static_cast<unsigned short>(m_hourSlider->getPercent()));
    time->setMinute(0);
    m_timeText->setString(time->getDayTime());
}

void CalenderView::actionChangeCallback(tess::Ref*) {
    takeHourFromSlider();
}

void CalenderView::actionCallback(tess::Ref*) {
    takeHourFromSlider();
}

void CalenderView::doneCallback(tess::Ref*) {
    retain(); // the callback may remove the pop-up
    if (m_doneCallback) {
        m_doneCallback(this);
    }
    // May destroy the pop-up if the callback removed it, so it has to stay the last statement.
    release();
}
