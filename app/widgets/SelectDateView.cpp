/*
 * Lets the user pick a day with two step buttons and then an hour from a grid, all kept in one
 * time object, m_time. The step buttons move its day and refresh the header through updateTime; an
 * hour button sets its hour and then calls the page's callback, which can read the result with
 * getTime. Minutes and seconds are zeroed at the start and not touched again here, so a pick falls
 * on a full hour. The Next button is shown or hidden to match what isBeforeToday allows.
 */
#include "app/widgets/SelectDateView.h"

#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/SelectDateItem.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

const char kBackgroundImage[] = "Edit_box.png";
constexpr float kHeaderInset = 30; // from the top, header and buttons
const char kLastText[] = "Last";
constexpr int kGridRows = 6;
constexpr int kGridColumns = 4;
constexpr float kRowsInPicker = 9;
// The first row of hour buttons ends 1.5 rows below the top.
constexpr float kFirstRowOffset = 2.5f;

} // namespace

SelectDateView* SelectDateView::create(tess::Size size) {
    auto* view = new (std::nothrow) SelectDateView();
    if (view && view->init(size)) {
        view->autorelease();
        return view;
    }
    // Covers both failures: deleting null does nothing, and a view whose init failed has not been
    // autoreleased yet.
    delete view;
    return nullptr;
}

SelectDateView::~SelectDateView() {
    // Null when init stopped before creating it, which delete accepts.
    delete m_time;
}

bool SelectDateView::init(tess::Size size) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setContentSize(size);
    setBackGroundImage(kBackgroundImage, TextureResType::LOCAL);
    setBackGroundImageScale9Enabled(true);

    m_time = SGTime::create();
    m_time->setSec(0);
    m_time->setMinute(0);

    m_header = tess::ui::Text::create("", FONT_Regular, app_size_large);
    m_header->setTextColor(tess::Color4B::BLACK);
    m_header->setPosition(tess::Vec2(size.width / 2, size.height - kHeaderInset));
    addChild(m_header);
    // Needs both m_time and m_header, so it comes after the two are made.
    updateTime();

    auto makeStepButton = [&](const std::string& title, tess::Vec2 anchor, float x) {
        tess::ui::Button* button = tess::ui::Button::create();
        button->setAnchorPoint(anchor);
        button->setTitleText(title);
        button->setTitleFontName(FONT_Regular);
        button->setTitleFontSize(app_size_small);
        button->setTitleColor(tess::Color3B::BLACK);
        button->setPosition(tess::Vec2(x, size.height - kHeaderInset));
        addChild(button);
        return button;
    };
    // Each button is anchored at its outer edge, so a longer title grows towards the middle and
    // not out of the picker.
    m_lastButton = makeStepButton(kLastText, tess::Vec2(0, 0.5f), static_cast<float>(UI_MARGIN / 2));
    m_lastButton->addClickEventListener([this](tess::Ref* sender) { leftButtonCallback(sender); });
    m_nextButton = makeStepButton(Language::GetShowStringByKey(kTextNext), tess::Vec2(1, 0.5f),
                                  size.width - static_cast<float>(UI_MARGIN / 2));
    m_nextButton->addClickEventListener([this](tess::Ref* sender) { rightButtonCallback(sender); });
    m_nextButton->setVisible(false); // the chosen day starts at today

    const tess::Size buttonSize(size.width / kGridColumns, size.height / kRowsInPicker);
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            // Row 1, column 3 gives 4 * 1 + 3 = 7, labelled "7:00"; the grid runs from 0 to 23.
            // The tag carries the hour to selectItemCallback.
            const int hour = kGridColumns * row + column;
            SelectDateItem* item = SelectDateItem::createItem(buttonSize, getStringByInt(hour) + ":00");
            item->setTag(hour);
            // In a picker 900 high a button is 100 high, so row 0 is placed at y = 650 and row 5
            // at y = 150.
            item->setPosition(tess::Vec2(column * buttonSize.width,
                                         size.height - buttonSize.height * (row + kFirstRowOffset)));
            item->setTouchEnabled(true);
            item->addClickEventListener([this](tess::Ref* sender) { selectItemCallback(sender); });
            addChild(item);
        }
    }
    return true;
}

long long SelectDateView::getTime() const {
    return m_time ? m_time->getCurMillSecond() : -1;
}

void SelectDateView::updateTime() {
    m_header->setString(m_time->getDayString() + " " + m_time->getMonthTwoTypesString() + " " +
                        m_time->getYearString());
}

bool SelectDateView::isBeforeToday() const {
    // The time to compare with is set up anew at each call and not kept from init, as the picker
    // may stay open for long.
    SGTime now;
    now.init();
    return compareTime(m_time, &now) == 1;
}

void SelectDateView::leftButtonCallback(tess::Ref*) {
    m_time->movedbackDay(1, true);
    updateTime();
    // After a step back there is a later day to return to, so the button is shown without a test.
    m_nextButton->setVisible(true);
}

void SelectDateView::rightButtonCallback(tess::Ref*) {
    // Tested twice: here to refuse a step that is not allowed, whatever the button shows, and
    // after the move to hide the button once no further step would be accepted.
    if (!isBeforeToday()) {
        return;
    }
    m_time->moveForwarDay(1, true);
    updateTime();
    if (!isBeforeToday()) {
        m_nextButton->setVisible(false);
    }
}

void SelectDateView::selectItemCallback(tess::Ref* sender) {
    auto* item = dynamic_cast<tess::Node*>(sender);
    TESS_CHECK(item, "an hour pick needs its button");
    // The callback may remove the picker, so it is held until the call returns.
    retain();
    // Set before the callback so that getTime already includes the hour. The header shows day,
    // month and year, so it needs no refresh.
    m_time->setHour(static_cast<unsigned short>(item->getTag()));
    if (m_selectCallback) {
        m_selectCallback(this);
    }
    release();
}
