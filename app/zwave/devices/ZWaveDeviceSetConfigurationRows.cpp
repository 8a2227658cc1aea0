// The configuration editor's rows: one per writable parameter, by kind,
// and every edit sent at once as one set-value request (152, class 112).
#include "app/zwave/devices/ZWaveDeviceSetConfiguration.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveDeviceDatabase.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <cstdlib>
#include <memory>

using namespace zwave::settings;

namespace {

enum class RowKind { kList, kTextEntry, kOnOff, kPressButton, kFreeEntry };

RowKind kindOf(const std::string& type) {
    if (type == "list") {
        return RowKind::kList;
    }
    for (const char* entry : {"byte", "short", "int", "decimal", "raw", "string"}) {
        if (type == entry) {
            return RowKind::kTextEntry;
        }
    }
    if (type == "bool") {
        return RowKind::kOnOff;
    }
    if (type == "button") {
        return RowKind::kPressButton;
    }
    return RowKind::kFreeEntry;
}

constexpr const char* kArrowImage = "video-setting-arrow-icon.png";
constexpr const char* kSubmitImage = "zwave_device/zwave_device_bt_off.png";
constexpr float kPressButtonWidth = 200.0f;
constexpr float kBandHeight = 100.0f;
constexpr const char* kOn = "On";
constexpr const char* kOff = "Off";

tess::ui::Text* valueTextOf(tess::ui::Button* valueButton) {
    return valueButton != nullptr ? dynamic_cast<tess::ui::Text*>(
                                        valueButton->getChildByName(ZWaveDeviceSetConfiguration::kValueTextName))
                                  : nullptr;
}

} // namespace

void ZWaveDeviceSetConfiguration::updateFrame() {
    if (m_listView == nullptr) {
        return;
    }
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    m_shownValues = heldValues();
    const float width = getContentSize().width;
    const float margin = static_cast<float>(UI_MARGIN);
    const float room = width - 3 * margin;
    for (size_t i = 0; i < m_configurationList.size(); ++i) {
        const t_Configuration& parameter = m_configurationList[i];
        if (parameter.read_only == "true") {
            continue;
        }
        tess::ui::Layout* row = tess::ui::Layout::create();
        tess::ui::Text* label = tess::ui::Text::create(parameter.label, FONT_Regular, app_size_large);
        tess::ui::Button* help = tess::ui::Button::create();
        tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage);
        if (row == nullptr || label == nullptr || help == nullptr || arrow == nullptr) {
            continue;
        }
        row->setContentSize(tess::Size(width, kRowHeight));
        label->setTextColor(AppFontColor4B);
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(margin, kRowHeight / 2 + 50));
        row->addChild(label);
        arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
        arrow->setPosition(tess::Vec2(width - 2 * margin, label->getContentSize().height / 2));
        label->addChild(arrow);
        help->setScale9Enabled(true);
        help->setContentSize(tess::Size(width, kRowHeight - 100));
        help->setPosition(tess::Vec2(width / 2, kRowHeight / 2 + 50));
        help->addClickEventListener([this, i](tess::Ref*) { showHelp(i); });
        row->addChild(help);

        const float natural = label->getContentSize().width;
        const bool tooLong = natural > room;
        const int lines = tooLong ? static_cast<int>(natural / room) : 0;
        const RowKind kind = kindOf(parameter.type);
        const std::string current = zwave::currentParameterValue(device.parameters, parameter.index);
        if (tooLong) {
            // Wrapped: the row grows by one text line per room width.
            const float extra = kind == RowKind::kFreeEntry ? kWrapExtra + kFreeEntryExtra : kWrapExtra;
            row->setContentSize(tess::Size(width, kWrapLineHeight * lines + extra));
            const tess::Size wrapped(row->getContentSize().width - 3 * margin, kWrapLineHeight * lines + kWrapLabelExtra);
            label->ignoreContentAdaptWithSize(false);
            label->setContentSize(wrapped);
            help->setContentSize(wrapped);
            arrow->setPosition(tess::Vec2(row->getContentSize().width - 2 * margin, label->getContentSize().height / 2));
        }
        switch (kind) {
        case RowKind::kList:
            addListRow(row, i, current);
            break;
        case RowKind::kTextEntry:
            addTextEntryRow(row, i, current);
            break;
        case RowKind::kOnOff:
            addOnOffRow(row, i, current);
            break;
        case RowKind::kPressButton:
            addPressButtonRow(row, i);
            break;
        case RowKind::kFreeEntry:
            addFreeEntryRow(row, i, current, label, help, tooLong);
            break;
        }
        if (UITemplateLayout* line =
                UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
            row->addChild(line);
        }
        m_listView->pushBackCustomItem(row);
    }
}

tess::ui::Button* ZWaveDeviceSetConfiguration::addValueButton(tess::ui::Layout* row, const std::string& shown,
                                                              bool listPick, size_t i) {
    const float width = getContentSize().width;
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::Button* button = tess::ui::Button::create();
    tess::ui::Text* value = tess::ui::Text::create("select", FONT_Regular, app_size_large - 4);
    tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage);
    if (button == nullptr || value == nullptr || arrow == nullptr) {
        return nullptr;
    }
    button->setScale9Enabled(true);
    button->setName(kValueButtonName);
    button->setPosition(tess::Vec2(width / 2, kBandHeight / 2));
    button->setContentSize(tess::Size(width, kBandHeight));
    button->setZoomScale(0);
    button->addClickEventListener([this, button, i, listPick](tess::Ref*) { openPickList(button, i, !listPick); });
    if (listPick) {
        row->setTag(static_cast<int>(i));
    }
    row->addChild(button);
    m_valueText = value;
    if (!shown.empty()) {
        value->setString(shown);
    }
    value->ignoreContentAdaptWithSize(false);
    value->setTextHorizontalAlignment(tess::TextHAlignment::RIGHT);
    value->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
    value->setContentSize(tess::Size(width - 3.5f * margin, kBandHeight));
    value->setAnchorPoint(tess::Vec2(1, 0.5f));
    value->setPosition(tess::Vec2(width - 2.5f * margin, kBandHeight / 2));
    value->setTextColor(tess::Color4B::GRAY);
    value->setName(kValueTextName);
    button->addChild(value);
    arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
    arrow->setPosition(tess::Vec2(row->getContentSize().width - margin, kBandHeight / 2));
    button->addChild(arrow);
    return button;
}

void ZWaveDeviceSetConfiguration::addListRow(tess::ui::Layout* row, size_t i, const std::string& current) {
    m_currentItemLabel.clear();
    for (const t_Matching& item : m_configurationList[i].items) {
        if (item.label == current) {
            m_currentItemLabel = item.label;
        }
    }
    (void)addValueButton(row, m_currentItemLabel, true, i);
}

void ZWaveDeviceSetConfiguration::addOnOffRow(tess::ui::Layout* row, size_t i, const std::string& current) {
    (void)addValueButton(row, current == "0" ? kOff : kOn, false, i);
}

void ZWaveDeviceSetConfiguration::addTextEntryRow(tess::ui::Layout* row, size_t i, const std::string& current) {
    ItemPopEditBox* cell = ItemPopEditBox::createItem("", current, m_configurationList[i].units);
    if (cell == nullptr) {
        return;
    }
    // Putting the device's value back runs the callback again: it sends
    // nothing then.
    auto restoring = std::make_shared<bool>(false);
    cell->setCallback([this, i, current, restoring, cell](std::string typed) {
        if (*restoring) {
            return;
        }
        // An emptied number is refused as any other bad entry; an empty
        // text of another kind sends nothing.
        const std::string problem = zwave::parameterValueProblem(m_configurationList[i], typed);
        if (typed.empty() && problem.empty()) {
            return;
        }
        if (!problem.empty()) {
            tess::log("ZWaveDeviceSetConfiguration: parameter %s refused a value outside what it takes",
                      m_configurationList[i].index.c_str());
            *restoring = true;
            cell->setString(current);
            *restoring = false;
            showMessageBox(problem, "", nullptr);
            return;
        }
        tess::log("name = #%s#\n", typed.c_str());
        (void)sendValue(std::atoi(m_configurationList[i].index.c_str()), MYJson::Value(typed), true);
    });
    cell->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    cell->setPosition(tess::Vec2(getContentSize().width / 2, kBandHeight / 2));
    row->addChild(cell);
}

void ZWaveDeviceSetConfiguration::addPressButtonRow(tess::ui::Layout* row, size_t i) {
    tess::ui::Button* button = tess::ui::Button::create(AppButtonBG, "", "");
    if (button == nullptr) {
        return;
    }
    button->setTitleText("Button");
    button->setTitleFontSize(app_size_large);
    button->setTitleFontName(FONT_Regular);
    button->setAnchorPoint(tess::Vec2(1, 0.5f));
    button->setScale9Enabled(true);
    button->setContentSize(tess::Size(kPressButtonWidth, static_cast<float>(BUTTON_HIGHT)));
    button->setPosition(tess::Vec2(getContentSize().width - 2.0f * UI_MARGIN, kBandHeight / 2));
    button->setTag(std::atoi(m_configurationList[i].index.c_str()));
    button->addTouchEventListener(
        [this](tess::Ref* sender, tess::ui::Widget::TouchEventType type) { touchEvent(sender, type); });
    row->addChild(button);
}

void ZWaveDeviceSetConfiguration::addFreeEntryRow(tess::ui::Layout* row, size_t i, const std::string& current,
                                                  tess::ui::Text* label, tess::ui::Button* help, bool wrapped) {
    const float width = getContentSize().width;
    const float margin = static_cast<float>(UI_MARGIN);
    ItemPopEditBox* cell = ItemPopEditBox::createItem("", current, m_configurationList[i].units);
    if (cell == nullptr) {
        return;
    }
    cell->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    cell->setPosition(tess::Vec2(width / 2, kBandHeight / 2));
    row->addChild(cell);
    if (!wrapped) {
        row->setContentSize(tess::Size(width, kRowHeight + kFreeEntryExtra));
    }
    const float labelY = row->getContentSize().height / 2 + 100;
    label->setPosition(tess::Vec2(margin, labelY));
    help->setPosition(tess::Vec2(row->getContentSize().width / 2, labelY));
    tess::ui::Button* submit = tess::ui::Button::create(kSubmitImage, "", "");
    if (submit == nullptr) {
        return;
    }
    submit->setTitleText("Submit");
    submit->setTitleFontSize(app_size_large);
    submit->setTitleFontName(FONT_Regular);
    submit->setAnchorPoint(tess::Vec2(1, 0.5f));
    submit->setPosition(tess::Vec2(width - 2 * margin, 150));
    submit->addClickEventListener([this, i, cell](tess::Ref*) {
        (void)sendValue(std::atoi(m_configurationList[i].index.c_str()), MYJson::Value(cell->getString()), true);
    });
    row->addChild(submit);
}

void ZWaveDeviceSetConfiguration::openPickList(tess::ui::Button* valueButton, size_t i, bool onOff) {
    PopListView* list = PopListView::create();
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (list == nullptr || scene == nullptr || i >= m_configurationList.size()) {
        return;
    }
    std::vector<std::string> labels;
    if (onOff) {
        labels = {kOn, kOff};
    } else {
        for (const t_Matching& item : m_configurationList[i].items) {
            labels.push_back(item.label);
        }
    }
    for (const std::string& label : labels) {
        PopListItem* item = PopListItem::create(label);
        if (item == nullptr) {
            continue;
        }
        item->setName(label);
        if (tess::ui::Text* shown = valueTextOf(valueButton)) {
            m_currentItemLabel = shown->getString();
        }
        item->setSelStatus(label == m_currentItemLabel);
        list->pushbackItem(item);
    }
    // The closing handler holds the row's value button for the time the
    // list is open; the row itself may be rebuilt meanwhile.
    m_pickIndex = i;
    tess::RefPtr<tess::ui::Button> kept(valueButton);
    list->addmonitorRemoveEvent([this, kept, i, onOff](tess::Ref* closed) { pickClosed(closed, kept.get(), i, onOff); });
    list->refreshLayout();
    scene->addChild(list, kPickListZOrder, kPickListName);
}

void ZWaveDeviceSetConfiguration::pickClosed(tess::Ref* closed, tess::ui::Button* valueButton, size_t i, bool onOff) {
    m_pickIndex = kNoPick;
    auto* list = dynamic_cast<PopListView*>(closed);
    tess::ui::Widget* picked = list != nullptr ? list->getCurSelItem() : nullptr;
    if (picked == nullptr || i >= m_configurationList.size()) {
        return;
    }
    const std::string name = picked->getName();
    if (tess::ui::Text* shown = valueTextOf(valueButton)) {
        shown->setString(name);
    }
    const int index = std::atoi(m_configurationList[i].index.c_str());
    if (onOff) {
        (void)sendValue(index, MYJson::Value(std::string(name == kOff ? "0" : "1")), true);
    } else {
        (void)sendValue(index, MYJson::Value(name), true);
    }
}

void ZWaveDeviceSetConfiguration::showHelp(size_t i) {
    if (i >= m_configurationList.size()) {
        return;
    }
    const std::string& help = m_configurationList[i].help;
    showMessageBox(help.empty() ? text(kTextHelpNotFound) : help, "", nullptr);
}

void ZWaveDeviceSetConfiguration::touchEvent(tess::Ref* sender, tess::ui::Widget::TouchEventType type) {
    auto* button = dynamic_cast<tess::ui::Widget*>(sender);
    if (button == nullptr) {
        return;
    }
    switch (type) {
    case tess::ui::Widget::TouchEventType::BEGAN:
        tess::log("\nBEGAN");
        button->setOpacity(kPressedOpacity);
        tess::log("index = %d", button->getTag());
        (void)sendValue(button->getTag(), MYJson::Value(true), false);
        break;
    case tess::ui::Widget::TouchEventType::MOVED:
        tess::log("\nMOVED");
        break;
    case tess::ui::Widget::TouchEventType::ENDED:
        tess::log("\nENDED");
        button->setOpacity(255);
        (void)sendValue(button->getTag(), MYJson::Value(false), false);
        break;
    case tess::ui::Widget::TouchEventType::CANCELED:
        // A touch that leaves the button releases it as well, so the hub
        // never keeps a pressed parameter.
        tess::log("\nCANCELED");
        button->setOpacity(255);
        (void)sendValue(button->getTag(), MYJson::Value(false), false);
        break;
    }
}

bool ZWaveDeviceSetConfiguration::sendValue(int index, const MYJson::Value& value, bool waitForReply) {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    MYJson::Value request(MYJson::objectValue);
    request["deviceId"] = m_deviceId;
    request["nodeId"] = device.nodeId;
    request["instance"] = 1;
    request["classId"] = zwave::kConfigurationClass;
    request["index"] = index;
    request["value"] = value;
    const bool sent = askHub(
        FRAME_CMD_ZWAVE_VALUE_SET, request, device,
        [this](const netlink::Reply& reply) {
            if (!reply.ok()) {
                valueNotTaken(&reply);
            }
        },
        waitForReply ? changingStyle(m_deviceId, [this, index, value](const MYJson::Value& record) {
            parameterRead(record, index, value);
        })
                     : AskStyle::withoutOverlay());
    if (!sent) {
        valueNotTaken(nullptr); // the "Cannot connect" box is the ask's
    }
    tess::log("ZWaveDeviceSetConfiguration: parameter %d of device %u set to %s", index, m_deviceId,
              QelUtils::getFastString(value).c_str());
    return sent;
}
