/*
 * Shows three interval items on a background picture and remembers the one picked last. An item's
 * click comes back through selectItemCallback, which moves the mark and then notifies the owner. A
 * touch listener exists only between onEnter and onExit; it claims touches that begin outside the
 * picker and removes the picker when such a touch also ends outside.
 */
#include "app/widgets/SelectTimeView.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/SelectTimeItem.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

const char kBackgroundImage[] = "video-select-time-bg-icon.png";
constexpr int kBackgroundTag = 255;
constexpr float kTitleTopInset = 25;
constexpr float kItemSide = 120;
constexpr float kItemBottom = 20;
constexpr float kThirdItemRightInset = 130;
// Touches this far above or below the picker still count as inside.
constexpr float kVerticalBand = 5;

struct Interval {
    int textKey;
    int seconds;
};
// The order matters: init pairs entry i with anchors[i] and positions[i], and its loop runs to 3.
// The seconds become the item's tag, so getSelectTime needs no lookup.
constexpr Interval kIntervals[] = {{kText1Minute, 60}, {kText30Seconds, 30}, {kText10Seconds, 10}};

} // namespace

SelectTimeView* SelectTimeView::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) SelectTimeView(), size);
}

bool SelectTimeView::init(tess::Size) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    tess::ui::ImageView* background = tess::ui::ImageView::create(kBackgroundImage, TextureResType::LOCAL);
    background->setAnchorPoint(tess::Vec2(0, 0));
    // The negative z-order keeps the picture, and the items added to it below, behind the title.
    addChild(background, -1, kBackgroundTag);
    const tess::Size size = background->getContentSize();
    setContentSize(size);

    m_title = tess::ui::Text::create(Language::GetShowStringByKey(kTextTimelapse), FONT_Regular, app_size_large);
    m_title->setAnchorPoint(tess::Vec2(0.5f, 1));
    m_title->setPosition(tess::Vec2(size.width / 2, size.height - kTitleTopInset));
    addChild(m_title);

    // The first and third items are placed by their left edge, the middle one by its centre. On a
    // picture 500 wide they span 0 to 120, 190 to 310 and 370 to 490.
    const tess::Vec2 anchors[] = {{0, 0}, {0.5f, 0}, {0, 0}};
    const tess::Vec2 positions[] = {
        {0, kItemBottom}, {size.width / 2, kItemBottom}, {size.width - kThirdItemRightInset, kItemBottom}};
    for (int i = 0; i < 3; ++i) {
        SelectTimeItem* item = SelectTimeItem::createItem(
            tess::Size(kItemSide, kItemSide), Language::GetShowStringByKey(kIntervals[i].textKey));
        item->setTag(kIntervals[i].seconds);
        item->setAnchorPoint(anchors[i]);
        item->setPosition(positions[i]);
        item->setTouchEnabled(true);
        item->addButtonCallback([this](tess::Ref* sender) { selectItemCallback(sender); });
        background->addChild(item);
    }
    return true;
}

void SelectTimeView::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
}

void SelectTimeView::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
}

bool SelectTimeView::isInsideBand(tess::Vec2 point) const {
    const tess::Size& size = getContentSize();
    // The edges count as inside, and only the vertical range is widened: at a height of 200, y may
    // run from -5 to 205, while x = -1 is already outside.
    return point.x >= 0 && point.x <= size.width && point.y >= -kVerticalBand &&
           point.y <= size.height + kVerticalBand;
}

void SelectTimeView::registerEvent() {
    m_touchListener = tess::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    m_touchListener->onTouchBegan = [this](tess::Touch* touch, tess::Event*) {
        // Returning true claims the touch and, with swallowing on, withholds it from listeners
        // further back. Touches inside are declined here.
        return !isInsideBand(convertToNodeSpace(touch->getLocation()));
    };
    m_touchListener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    m_touchListener->onTouchEnded = [this](tess::Touch* touch, tess::Event*) {
        // Checked again at the end, so a touch that slides from outside into the picker does not
        // close it.
        if (!isInsideBand(convertToNodeSpace(touch->getLocation()))) {
            // This may drop the last reference to the picker, so no member may be used after it.
            removeFromParent();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

void SelectTimeView::removeEvent() {
    getEventDispatcher()->removeEventListenersForTarget(this, false);
    // The listener has just been taken out of the dispatcher, so the pointer must not be kept;
    // registerEvent makes a new one on the next entry.
    m_touchListener = nullptr;
}

int SelectTimeView::getSelectTime() const {
    return m_selectedItem ? m_selectedItem->getTag() : kNoSelection;
}

void SelectTimeView::selectItemCallback(tess::Ref* sender) {
    auto* item = dynamic_cast<SelectTimeItem*>(sender);
    TESS_CHECK(item, "a pick needs its item");
    // The callback may close the picker; this reference keeps it alive until the call returns.
    retain();
    // The old mark is cleared before the new one is set. If the same item is picked again it goes
    // off and on and ends marked; the reverse order would leave it unmarked.
    if (m_selectedItem) {
        m_selectedItem->setSelStatus(false);
    }
    m_selectedItem = item;
    item->setSelStatus(true);
    if (m_selectCallback) {
        // The selection is stored by now, so the owner can read getSelectTime inside the callback.
        // Picking the same item again also reports.
        m_selectCallback(this);
    }
    release();
}
