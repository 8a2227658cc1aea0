// The new-device form's configuration row: one list parameter of the
// device database and one of its items, picked from two pick lists, with
// the parameter's help; the form's save sends the pick (157) before its
// own request. The form's layout does not show the row; loadConfiguration
// builds it.
#include "app/zwave/devices/ZWaveAddDeviceSetting.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/model/ZWaveData.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

using namespace zwave::settings;

namespace {

// Doubles as a marker: a button still showing this text has had nothing chosen, and pickValue and
// showParameterHelp compare against it. Change it only here, so that the shown text and those
// checks stay equal.
constexpr const char* kNotChosen = "select";
// The row is filled by three strips: the value button centred at 35 covers 0 to 70, the parameter
// button at 105 covers 70 to 140, and the help area at 170, 60 high, covers 140 to 200. Changing
// one height means moving the others, or the tap areas overlap.
constexpr float kConfigurationRowHeight = 200;
constexpr float kTitleY = 170;
constexpr float kButtonHeight = 70;
constexpr float kHelpHeight = 60;

// Gives null for a null button, an unknown child name or a child that is not a text, so callers
// can pass on the result of a failed lookup unchecked.
tess::ui::Text* textIn(tess::Node* button, const char* name) {
    return button != nullptr ? dynamic_cast<tess::ui::Text*>(button->getChildByName(name)) : nullptr;
}

// An empty result means there is no such text to read, while an untouched button gives the
// placeholder "select"; callers meet both cases.
std::string shownIn(tess::Node* button, const char* name) {
    tess::ui::Text* text = textIn(button, name);
    return text != nullptr ? text->getString() : std::string();
}

void show(tess::Node* button, const char* name, const std::string& value) {
    if (tess::ui::Text* text = textIn(button, name)) {
        text->setString(value);
    }
}

// A tap area of the row's width holding an arrow and a right-aligned grey text.
tess::ui::Button* rowButton(float width, float centreY, const char* name, const char* textName,
                            const std::string& shown) {
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::Button* button = tess::ui::Button::create();
    tess::ui::ImageView* arrow = tess::ui::ImageView::create("video-setting-arrow-icon.png");
    tess::ui::Text* text = tess::ui::Text::create(kNotChosen, FONT_Regular, app_size_large - 4);
    if (button == nullptr || arrow == nullptr || text == nullptr) {
        return nullptr;
    }
    button->setScale9Enabled(true);
    button->setZoomScale(0);
    button->setContentSize(tess::Size(width, kButtonHeight));
    button->setPosition(tess::Vec2(width / 2, centreY));
    button->setName(name);
    arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
    arrow->setPosition(tess::Vec2(width - margin, kButtonHeight / 2));
    button->addChild(arrow);
    // With nothing to show, the text keeps the placeholder it was created with, which later marks
    // the button as not chosen.
    if (!shown.empty()) {
        text->setString(shown);
    }
    // Has to be off for the fixed size below to hold; otherwise the text would shrink to its
    // string and the right alignment would have no room to work in.
    text->ignoreContentAdaptWithSize(false);
    // The right edge sits 2.5 margins in, leaving room for the arrow, and the width is 3.5 margins
    // short, so the left edge lands exactly one margin from the row's left side.
    text->setContentSize(tess::Size(width - 3.5f * margin, kButtonHeight));
    text->setTextHorizontalAlignment(tess::TextHAlignment::RIGHT);
    text->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
    text->setAnchorPoint(tess::Vec2(1, 0.5f));
    text->setPosition(tess::Vec2(width - 2.5f * margin, kButtonHeight / 2));
    text->setTextColor(tess::Color4B::GRAY);
    // This name is the only link between the button and its text: textIn finds the child by it
    // when a pick is shown or the form is saved.
    text->setName(textName);
    button->addChild(text);
    return button;
}

// The list goes on the running scene, not into the form, and the pick comes back later through the
// closed callback. Null means that no list was opened and the callback will not come from here.
PopListView* openList(const std::vector<std::string>& labels, const std::string& current, const char* name,
                      const PopListView::RemoveCallback& closed) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    PopListView* list = PopListView::create();
    if (scene == nullptr || list == nullptr) {
        return nullptr;
    }
    for (const std::string& label : labels) {
        if (PopListItem* item = PopListItem::create(label)) {
            // The label is stored as the node name because pickedName reads the choice back from
            // there.
            item->setName(label);
            // The tick goes by label text, so a current text that is not among the labels, such as
            // the placeholder, leaves the list with no tick.
            item->setSelStatus(label == current);
            list->pushbackItem(item);
        }
    }
    list->addmonitorRemoveEvent(closed);
    list->refreshLayout();
    scene->addChild(list, 10, name);
    return list;
}

// An empty string stands for a list closed without a pick, and the callers then leave the row as
// it was.
std::string pickedName(tess::Ref* closed) {
    auto* list = dynamic_cast<PopListView*>(closed);
    tess::ui::Widget* picked = list != nullptr ? list->getCurSelItem() : nullptr;
    return picked != nullptr ? picked->getName() : std::string();
}

} // namespace

// The row starts from what the device already holds. Each call adds parameters and another row,
// since nothing here clears the list or looks for a row built earlier.
void ZWaveAddDeviceSetting::loadConfiguration() {
    // This copy is also what the parameter button's listener keeps, so later picks compare with
    // the values held when the row was built.
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    parsingXML(device.manufacturerId, device.productType, device.productId);
    tess::log("manufacturerId =%u, productType =%u ,productId =%u\n", device.manufacturerId, device.productType,
              device.productId);
    // From the last parameter to the first, so the first that matches decides.
    for (auto it = m_configurationList.rbegin(); it != m_configurationList.rend(); ++it) {
        const std::string current = zwave::currentParameterValue(device.parameters, it->index);
        // A parameter without items is matched by its own value; one with items is matched by the
        // item labels, because the device's current value is compared as label text.
        if (it->items.empty()) {
            if (current == it->value) {
                m_reportLabel = it->label;
                m_reportValue = it->value;
            }
            continue;
        }
        // If parameters 1 and 3 both match, 3 is stored first and 1 then overwrites it. Within one
        // parameter the items run forwards, so there the last match stays.
        for (const t_Matching& item : it->items) {
            if (item.label == current) {
                m_reportLabel = it->label;
                m_reportValue = item.label;
            }
        }
    }
    // The report label and value are already set by now, with or without a row to show them. When
    // no parameter matched they are unchanged, and if empty the buttons show the placeholder.
    if (m_listView == nullptr || m_configurationList.empty()) {
        return;
    }
    const float width = getContentSize().width;
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::Layout* row = tess::ui::Layout::create();
    tess::ui::Text* title = tess::ui::Text::create(text(kTextConfiguration), FONT_Regular, app_size_large);
    tess::ui::Button* parameterButton = rowButton(width, 105, kParameterButtonName, kParameterTextName, m_reportLabel);
    tess::ui::Button* valueButton = rowButton(width, 35, kValueButtonName, kValueTextName, m_reportValue);
    tess::ui::Text* helpLabel = tess::ui::Text::create(text(kTextHelp), FONT_Regular, app_size_large);
    tess::ui::Button* help = tess::ui::Button::create();
    // Everything is created before anything is attached, so the list gets a whole row or none.
    if (row == nullptr || title == nullptr || parameterButton == nullptr || valueButton == nullptr ||
        helpLabel == nullptr || help == nullptr) {
        return;
    }
    row->setContentSize(tess::Size(width, kConfigurationRowHeight));
    row->setName(kConfigurationRowName);
    title->setAnchorPoint(tess::Vec2(0, 0.5f));
    title->setPosition(tess::Vec2(margin, kTitleY));
    row->addChild(title);
    // Plain pointers are enough here, as both buttons are children of the same row. A counted
    // reference to the button inside its own listener would keep it alive for good.
    parameterButton->addClickEventListener(
        [this, parameterButton, valueButton, device](tess::Ref*) { pickParameter(parameterButton, valueButton, device); });
    row->addChild(parameterButton);
    valueButton->addClickEventListener([this, parameterButton, valueButton](tess::Ref*) {
        pickValue(parameterButton, valueButton);
    });
    row->addChild(valueButton);
    helpLabel->setAnchorPoint(tess::Vec2(1, 0.5f));
    helpLabel->setPosition(tess::Vec2(width - 2.5f * margin, kTitleY));
    helpLabel->setTextColor(tess::Color4B::GRAY);
    row->addChild(helpLabel);
    // Given no image or text, this button is only a tap area across the title strip, so a tap
    // anywhere on that line opens the help, not just on the help label.
    help->setScale9Enabled(true);
    help->setZoomScale(0);
    help->setContentSize(tess::Size(width, kHelpHeight));
    help->setPosition(tess::Vec2(width / 2, kTitleY));
    help->setName(kHelpAreaName);
    help->addClickEventListener([this, parameterButton](tess::Ref*) { showParameterHelp(parameterButton); });
    row->addChild(help);
    // The separator is optional: without it the row is still added.
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), tess::Color3B::WHITE,
                                                              kLineOpacity, UI_MARGIN)) {
        row->addChild(line);
    }
    m_listView->pushBackCustomItem(row);
}

void ZWaveAddDeviceSetting::pickParameter(tess::ui::Button* parameterButton, tess::ui::Button* valueButton,
                                          const ZWaveData::t_ZWaveDevice& device) {
    std::vector<std::string> labels;
    for (const t_Configuration& parameter : m_configurationList) {
        // Only parameters of type "list" are offered, though the row may start with another type
        // that matched in loadConfiguration; that one then has no ticked entry.
        if (parameter.type == "list") {
            labels.push_back(parameter.label);
        }
    }
    // The open list belongs to the scene and may stay after the row is gone, so its callback holds
    // counted references to the buttons it will write to.
    tess::RefPtr<tess::ui::Button> keptParameter(parameterButton);
    tess::RefPtr<tess::ui::Button> keptValue(valueButton);
    (void)openList(labels, shownIn(parameterButton, kParameterTextName), kParameterListName,
                   [this, keptParameter, keptValue, device](tess::Ref* closed) {
                       const std::string name = pickedName(closed);
                       if (name.empty()) {
                           return;
                       }
                       // The parameter's text changes first; parameterPicked then brings the value
                       // button in line with the new parameter.
                       show(keptParameter.get(), kParameterTextName, name);
                       for (const t_Configuration& parameter : m_configurationList) {
                           if (parameter.label == name) {
                               parameterPicked(parameter, keptValue.get(), device);
                           }
                       }
                   });
}

void ZWaveAddDeviceSetting::parameterPicked(const t_Configuration& parameter, tess::ui::Button* valueButton,
                                            const ZWaveData::t_ZWaveDevice& device) {
    // With no items to choose from, the database's own value is shown as it stands.
    if (parameter.items.empty()) {
        show(valueButton, kValueTextName, parameter.value);
        return;
    }
    const std::string current = zwave::currentParameterValue(device.parameters, parameter.index);
    for (const t_Matching& item : parameter.items) {
        if (current == item.label) {
            m_reportLabel = parameter.label;
            m_reportValue = item.label;
            tess::log("sssssssss");
        }
        // While no report value is known, the item whose value equals the parameter's value is
        // shown. Say that is the first item and the device holds the third: the first is shown,
        // then the third sets the report value and replaces it.
        if (m_reportValue.empty() ? item.value == parameter.value : item.label == m_reportValue) {
            show(valueButton, kValueTextName, item.label);
        }
    }
}

void ZWaveAddDeviceSetting::pickValue(tess::ui::Button* parameterButton, tess::ui::Button* valueButton) {
    // The parameter is found again by its shown label, as the button's text is the only record of
    // the pick.
    const std::string chosen = shownIn(parameterButton, kParameterTextName);
    if (chosen == kNotChosen) {
        showMessageBox(text(kTextDoNotChooseConfiguration), "", nullptr);
        return;
    }
    std::vector<std::string> labels;
    // Kept apart from the labels because a known parameter may have no items; only a label that
    // matches no parameter ends the step silently.
    bool found = false;
    for (const t_Configuration& parameter : m_configurationList) {
        if (parameter.label == chosen) {
            found = true;
            for (const t_Matching& item : parameter.items) {
                labels.push_back(item.label);
            }
        }
    }
    if (!found) {
        return;
    }
    // The callback only writes the picked label to the button, so it needs this one reference and
    // not the form.
    tess::RefPtr<tess::ui::Button> keptValue(valueButton);
    (void)openList(labels, shownIn(valueButton, kValueTextName), kValueListName, [keptValue](tess::Ref* closed) {
        const std::string name = pickedName(closed);
        if (!name.empty()) {
            show(keptValue.get(), kValueTextName, name);
        }
    });
}

void ZWaveAddDeviceSetting::showParameterHelp(tess::ui::Button* parameterButton) {
    const std::string chosen = shownIn(parameterButton, kParameterTextName);
    // A missing text reads as empty and is treated like the placeholder: the user is told to
    // choose a parameter first.
    if (chosen.empty() || chosen == kNotChosen) {
        showMessageBox(text(kTextDoNotChooseConfiguration), "", nullptr);
        return;
    }
    for (const t_Configuration& parameter : m_configurationList) {
        if (parameter.label == chosen) {
            showMessageBox(parameter.help, "", nullptr);
        }
    }
}

// What the row shows is what gets sent; the report members are not read here. Without a row each
// lookup passes null along and sendConfiguration receives two empty strings, while an untouched
// row gives it the placeholder, so it has to tell these cases apart.
bool ZWaveAddDeviceSetting::saveConfiguration() {
    tess::Node* row = m_listView != nullptr ? m_listView->getChildByName(kConfigurationRowName) : nullptr;
    tess::Node* parameterButton = row != nullptr ? row->getChildByName(kParameterButtonName) : nullptr;
    tess::Node* valueButton = row != nullptr ? row->getChildByName(kValueButtonName) : nullptr;
    return sendConfiguration(shownIn(parameterButton, kParameterTextName), shownIn(valueButton, kValueTextName));
}
