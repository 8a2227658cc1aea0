#include "app/recordings/DayListRow.h"

#include "app/common/Globals.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

namespace {
constexpr float kIconGap = 20;
constexpr float kDetailGap = 40;
constexpr float kPlayMarkRoom = 50;
constexpr float kClockIconDrop = 16;
constexpr float kDetailDrop = 18;
constexpr float kDetailSize = 20;
constexpr unsigned char kLineOpacity = 100;
constexpr const char* kClockIcon = "events-time-icon.png";
constexpr const char* kPlayMark = "events-video-play-icon.png";
} // namespace

tess::ui::Layout* buildDayListRow(const DayListRowSpec& spec, const std::function<void(tess::Ref*)>& onClick) {
    tess::ui::Layout* row = tess::ui::Layout::create();
    if (row == nullptr) {
        return nullptr;
    }
    const float margin = static_cast<float>(UI_MARGIN);
    const float centre = spec.height / 2;
    const float lineHeight = app_size_small + 6;
    row->setContentSize(tess::Size(spec.width, spec.height));
    row->setName(spec.name);

    float iconWidth = 0;
    if (tess::ui::ImageView* icon = tess::ui::ImageView::create(spec.icon)) {
        icon->setAnchorPoint(tess::Vec2(0, 0.5f));
        icon->setPosition(tess::Vec2(margin, centre));
        row->addChild(icon);
        iconWidth = icon->getContentSize().width;
    }
    const float textX = margin + iconWidth + kIconGap;

    const float playRoom = spec.clickable ? kPlayMarkRoom : 0.0f;
    tess::ui::Text* title = UIUtils::createFittedText(spec.title, spec.titleSize, UIUtils::kAnyWidth);
    float titleHeight = lineHeight;
    if (title != nullptr) {
        const float areaWidth = spec.width - iconWidth - kIconGap - 2 * margin - playRoom;
        // A title wider than its line wraps onto a second one when it fits
        // in two, else it is one line cut with "...".
        const bool wide = title->getContentSize().width > areaWidth;
        const bool twoLines = wide && UIUtils::wrapsWithin(title, tess::Size(areaWidth, 2 * lineHeight));
        if (wide && !twoLines) {
            UIUtils::fitTextToWidth(title, areaWidth);
        }
        titleHeight = lineHeight * (twoLines ? 2.0f : 1.0f);
        title->setTextColor(spec.titleColour);
        title->ignoreContentAdaptWithSize(false);
        title->setTextAreaSize(tess::Size(areaWidth, titleHeight));
        title->setContentSize(tess::Size(areaWidth, titleHeight));
        title->setTextHorizontalAlignment(tess::TextHAlignment::LEFT);
        title->setTextVerticalAlignment(tess::TextVAlignment::BOTTOM);
        title->setAnchorPoint(tess::Vec2(0, 0.5f));
        row->addChild(title);
    }
    const bool twoLines = titleHeight > lineHeight;
    const bool showDetail = !(spec.centreWithoutDetail && spec.detail.empty());

    tess::ui::ImageView* clock = tess::ui::ImageView::create(kClockIcon);
    if (clock != nullptr) {
        clock->setAnchorPoint(tess::Vec2(0, 0.5f));
        clock->setPosition(tess::Vec2(textX, twoLines ? centre - 1.5f * lineHeight : centre - kClockIconDrop));
        clock->setVisible(showDetail);
        row->addChild(clock);
    }
    if (showDetail) {
        const float detailLeft = margin + iconWidth + kDetailGap;
        if (tess::ui::Text* detail =
                UIUtils::createFittedText(spec.detail, kDetailSize, spec.width - detailLeft - margin - playRoom)) {
            detail->setTextColor(tess::Color4B(AppButtonColor.r, AppButtonColor.g, AppButtonColor.b, 255));
            detail->setTextHorizontalAlignment(tess::TextHAlignment::LEFT);
            detail->setAnchorPoint(tess::Vec2(0, 0.5f));
            detail->setPosition(tess::Vec2(detailLeft,
                                           twoLines ? centre - 1.5f * lineHeight - 2 : centre - kDetailDrop));
            row->addChild(detail);
        }
    }
    if (title != nullptr) {
        float y = centre + titleHeight / 2 + 4;
        if (twoLines) {
            y = centre + titleHeight / 2 - lineHeight + 5;
        } else if (!showDetail) {
            y = centre;
        }
        title->setPosition(tess::Vec2(textX, y));
    }

    if (spec.clickable) {
        if (tess::ui::ImageView* play = tess::ui::ImageView::create(kPlayMark)) {
            play->setAnchorPoint(tess::Vec2(1, 0.5f));
            play->setPosition(tess::Vec2(spec.width - margin, centre));
            row->addChild(play);
        }
        row->setTouchEnabled(true);
        row->setTag(spec.tag);
        row->addClickEventListener(onClick);
    }
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(spec.width, 1), AppLineColor, kLineOpacity,
                                                              UI_MARGIN)) {
        row->addChild(line);
    }
    return row;
}
