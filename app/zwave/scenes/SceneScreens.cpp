#include "app/zwave/scenes/SceneScreens.h"
#include "app/zwave/scenes/SceneRules.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "app/zwave/model/ZWaveData.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"

#include <algorithm>

namespace scenes {

namespace {

constexpr float kDoneWidth = 80;
constexpr uint8_t kLineOpacity = 100;
constexpr float kSettingsAt = 0.8f; // of the row's width
constexpr float kDeleteAt = 0.9f;
// The slider's far end (its percent).
constexpr int kSliderEnd = 100;
// A pick list's log line names its first rows, not thousands.
constexpr size_t kLoggedPickRows = 20;

} // namespace

std::string text(int key) { return Language::GetShowStringByKey(key); }

netlink::Request request(uint8_t cmd, const std::string& payload) {
    netlink::Request made;
    made.cmd = cmd;
    made.payload = payload;
    made.road = netlink::Request::Road::QueueIfLinked;
    return made;
}

void logAsk(const char* screen, uint8_t cmd, const std::string& payload, bool sent) {
    if (sent) {
        tess::log("%s: sends %d %s", screen, cmd, payload.c_str());
    } else {
        tess::log("%s: request %d refused, the link is down", screen, cmd);
    }
}

void logChange(const char* screen, uint8_t cmd, const std::string& payload, bool asked, bool waited) {
    if (!waited) {
        logAsk(screen, cmd, payload, asked);
    } else if (asked) {
        tess::log("%s: %d %s waits: what the server holds is read first", screen, cmd, payload.c_str());
    } else {
        tess::log("%s: %d %s not sent: the last change's outcome is not known", screen, cmd, payload.c_str());
    }
}

bool logPressedSent(bool goes, const char* screen, uint8_t cmd, const std::string& payload) {
    if (goes) {
        logAsk(screen, cmd, payload, true);
    }
    return goes;
}

bool carries(const netlink::Reply& reply, const char* member) {
    return !reply.ok() || reply.json.isMember(member);
}

bool listHoldsId(const MYJson::Value& list, uint32_t id) {
    for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        if (list[i]["id"].asUInt() == id) {
            return true;
        }
    }
    return false;
}

bool settleLostDelete(const char* screen, const char* kind, const netlink::Reply& reply, const char* member,
                      uint32_t id, const std::function<void(const netlink::Reply&)>& show,
                      const std::function<bool()>& sendPressed) {
    if (!reply.ok() || !reply.json[member].isArray()) {
        return false; // not known: the rows stay
    }
    const bool held = listHoldsId(reply.json[member], id);
    tess::log("%s: %s %u %s, though the answer was lost", screen, kind, id, held ? "is still there" : "was deleted");
    show(reply);
    // Still there: the delete pressed again meanwhile goes now; else the
    // server answered this read, so the delete went unanswered rather than
    // the server being out of reach.
    if (held && !sendPressed()) {
        showBox(kTextOopsTryAgain);
    }
    return true;
}

bool accepted(const netlink::Reply& reply) {
    if (!reply.ok()) {
        showBox(kTextSomethingWentWrong);
    }
    return reply.ok();
}

void showBox(int key, const std::function<void(tess::Ref*)>& closed) { showMessageBox(text(key), "", closed); }

TopBar* addTitleBar(tess::ui::Layout* page, int titleKey, const std::function<void(tess::Ref*)>& onBack) {
    return widgets::addPageFrame(page, widgets::PageFrame(text(titleKey), onBack)).bar;
}

tess::ui::Widget* imageButton(const std::string& image, const std::function<void(tess::Ref*)>& onClick) {
    tess::ui::Button* button = tess::ui::Button::create(image, "", "");
    if (button != nullptr) {
        button->addClickEventListener(onClick);
    }
    return button;
}

tess::ui::Widget* doneButton(const std::function<void(tess::Ref*)>& onClick) {
    tess::ui::Button* done = tess::ui::Button::create();
    if (done == nullptr) {
        return nullptr;
    }
    done->setScale9Enabled(true);
    done->setAnchorPoint(tess::Vec2(0, 0.5f));
    done->setContentSize(tess::Size(kDoneWidth, static_cast<float>(BUTTON_HIGHT)));
    done->setTitleText(text(kTextDone));
    done->setTitleFontName(FONT_Regular);
    done->setTitleFontSize(app_size_large);
    done->addClickEventListener(onClick);
    return done;
}

tess::ui::ListView* addFormList(tess::ui::Layout* page, const TopBar* bar) {
    tess::ui::ListView* list = tess::ui::ListView::create();
    if (list == nullptr) {
        return nullptr;
    }
    const tess::Size size = page->getContentSize();
    const float barHeight = bar != nullptr ? bar->getContentSize().height : fTopBarHeight;
    list->setContentSize(tess::Size(size.width, size.height - barHeight - STATUS_BAR_HEIGHT));
    list->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
    page->addChild(list);
    return list;
}

Page addPage(tess::ui::Layout* page, tess::Size size, int titleKey, const std::function<void(tess::Ref*)>& onBack) {
    page->setContentSize(size);
    Page made;
    made.bar = addTitleBar(page, titleKey, onBack);
    made.list = addFormList(page, made.bar);
    return made;
}

Page addEditorPage(tess::ui::Layout* page, tess::Size size, int addTitleKey, int editTitleKey, bool editing,
                   const std::function<void(tess::Ref*)>& onBack, const std::function<void(tess::Ref*)>& onDone) {
    page->setContentSize(size);
    Page made;
    made.bar = addTitleBar(page, addTitleKey, onBack);
    if (made.bar != nullptr) {
        if (editing) {
            made.bar->setTitle(text(editTitleKey));
        }
        if (tess::ui::Widget* done = doneButton(onDone)) {
            made.bar->addRightButtion(done, tess::Size(0, 0));
        }
    }
    made.list = addFormList(page, made.bar);
    return made;
}

void setBarButtons(TopBar* bar, const std::function<void(tess::Ref*)>& onBack, const std::string& rightImage,
                   const std::function<void(tess::Ref*)>& onRight) {
    if (bar == nullptr) {
        return;
    }
    if (tess::ui::Widget* back = imageButton("pub_back.png", onBack)) {
        bar->addLeftButtion(back, tess::Size(0, 0));
    }
    if (tess::ui::Widget* right = imageButton(rightImage, onRight)) {
        bar->addRightButtion(right, tess::Size(0, 0));
    }
}

void addNameRow(tess::ui::ListView* list, int titleKey, const std::string& name, const char* screen,
                const std::function<void(const std::string&)>& set) {
    ItemPopEditBox* row = ItemPopEditBox::createItem(text(titleKey), name, "");
    if (row == nullptr) {
        return;
    }
    row->setName("name");
    row->setCallback([set, screen](std::string typed) {
        set(typed);
        tess::log("%s: name set to %s", screen, typed.c_str());
    });
    list->pushBackCustomItem(row);
}

void finishRow(tess::ui::ListView* list, tess::ui::Layout* row) {
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(list->getContentSize().width, 1),
                                                              AppLineColor, kLineOpacity, UI_MARGIN)) {
        row->addChild(line);
    }
    list->pushBackCustomItem(row);
}

tess::ui::Button* addTapArea(tess::ui::Layout* row, float width, const std::string& label, const std::string& value) {
    const float height = kRowHeight;
    tess::ui::Button* tap = tess::ui::Button::create();
    if (tap == nullptr) {
        return nullptr;
    }
    tap->setName("tap");
    tap->setScale9Enabled(true);
    tap->setZoomScale(0);
    tap->setContentSize(tess::Size(width, height));
    tap->setPosition(tess::Vec2(width / 2, height / 2));
    if (tess::ui::ImageView* arrow = tess::ui::ImageView::create("video-setting-arrow-icon.png")) {
        arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
        arrow->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), height / 2));
        tap->addChild(arrow);
    }
    if (tess::ui::Text* name = tess::ui::Text::create(shown::bounded(label), FONT_Regular, app_size_large)) {
        name->setName("name");
        name->setTextColor(AppFontColor4B);
        name->setAnchorPoint(tess::Vec2(0, 0.5f));
        name->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), height / 2));
        tap->addChild(name);
    }
    if (tess::ui::Text* current = tess::ui::Text::create("", FONT_Regular, app_size_large - 4)) {
        current->setName("value");
        current->setTextColor(tess::Color4B::GRAY);
        current->setAnchorPoint(tess::Vec2(1, 0.5f));
        current->setPosition(tess::Vec2(width - 2.5f * static_cast<float>(UI_MARGIN), height / 2));
        tap->addChild(current);
    }
    row->addChild(tap);
    setTapValue(tap, value);
    return tap;
}

void setTapValue(tess::Node* tap, const std::string& value) {
    auto* current = dynamic_cast<tess::ui::Text*>(tap != nullptr ? tap->getChildByName("value") : nullptr);
    if (current == nullptr) {
        return;
    }
    current->setString(shown::bounded(value));
    auto* name = dynamic_cast<tess::ui::Text*>(tap->getChildByName("name"));
    if (name == nullptr) {
        return; // a slider's reading, not beside a value name
    }
    const float margin = static_cast<float>(UI_MARGIN);
    UIUtils::fitNameAndValue(name, current, margin, current->getPositionX(), margin / 2);
}

void fitNameBefore(tess::ui::Text* name, float before) {
    if (name == nullptr) {
        return;
    }
    UIUtils::fitTextToWidth(name, before - static_cast<float>(UI_MARGIN) / 2 - name->getPositionX());
}

void fitSliderName(tess::ui::Text* name, const tess::ui::Text* shown, float min, float max, bool isInt) {
    if (name == nullptr || shown == nullptr) {
        return;
    }
    float widest = 0;
    for (const std::string& reading :
         {shown->getString(), sliderText(readSlider(0, min, max, isInt), isInt, min, max),
          sliderText(readSlider(kSliderEnd, min, max, isInt), isInt, min, max)}) {
        widest = std::max(widest, UIUtils::textWidth(reading, shown->getFontName(),
                                                     static_cast<int>(shown->getFontSize())));
    }
    fitNameBefore(name, shown->getPositionX() - widest);
}

tess::ui::Slider* levelSlider(int position, tess::Vec2 at) {
    tess::ui::Slider* slider = tess::ui::Slider::create();
    if (slider == nullptr) {
        return nullptr;
    }
    slider->setName("slider");
    slider->setTouchEnabled(true);
    slider->loadBarTexture("zwave_device/zwave_device_dimmer_line.png");
    slider->loadSlidBallTextures("zwave_device/zwave_device_dimmer_line_bt.png", "", "");
    slider->setMaxPercent(kSliderEnd);
    slider->setPercent(position);
    slider->setPosition(at);
    return slider;
}

tess::ui::Layout* editRow(float width, const std::string& name, const std::function<void(tess::Ref*)>& onEdit,
                          const std::function<void(tess::Ref*)>& onDelete) {
    tess::ui::Layout* row = tess::ui::Layout::create();
    if (row == nullptr) {
        return nullptr;
    }
    row->setContentSize(tess::Size(width, kRowHeight));
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::Text* label = tess::ui::Text::create(shown::bounded(name), FONT_Regular, app_size_large);
    if (label != nullptr) {
        label->setTextColor(AppFontColor4B);
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(margin, kRowHeight / 2));
        row->addChild(label);
    }
    float buttonsLeft = width;
    if (tess::ui::Widget* edit = imageButton("zwave_device_bt_settings.png", onEdit)) {
        edit->setName("edit");
        edit->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_RIGHT);
        edit->setPosition(tess::Vec2(width * kSettingsAt, kRowHeight / 2));
        row->addChild(edit);
        buttonsLeft = width * kSettingsAt - edit->getContentSize().width;
    }
    if (tess::ui::Widget* remove = imageButton("zwave_device_bt_delete.png", onDelete)) {
        remove->setName("delete");
        remove->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_RIGHT);
        remove->setPosition(tess::Vec2(width * kDeleteAt, kRowHeight / 2));
        row->addChild(remove);
        buttonsLeft = std::min(buttonsLeft, width * kDeleteAt - remove->getContentSize().width);
    }
    // A name from the hub stops short of the row's buttons.
    UIUtils::fitTextToWidth(label, buttonsLeft - margin / 2 - margin);
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity,
                                                              UI_MARGIN)) {
        row->addChild(line);
    }
    return row;
}

bool rowTagOf(tess::Ref* sender, uint32_t* tag) {
    auto* node = dynamic_cast<tess::Node*>(sender);
    if (node == nullptr || node->getParent() == nullptr) {
        return false;
    }
    *tag = static_cast<uint32_t>(node->getParent()->getTag());
    return true;
}

std::function<void(tess::Ref*)> withRowTag(const std::function<void(uint32_t)>& then) {
    return [then](tess::Ref* sender) {
        uint32_t tag = 0;
        if (rowTagOf(sender, &tag)) {
            then(tag);
        }
    };
}

void openPickList(const char* name, const std::vector<PickRow>& rows,
                  const std::function<void(tess::ui::Widget* picked)>& picked) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    PopListView* list = scene != nullptr ? PopListView::create() : nullptr;
    if (list == nullptr) {
        return;
    }
    std::vector<PopListView::Row> given;
    given.reserve(rows.size());
    std::string shown;
    for (size_t i = 0; i < rows.size(); ++i) {
        given.push_back({rows[i].text, rows[i].name, rows[i].tag});
        if (i < kLoggedPickRows) {
            shown += (i == 0 ? "" : "|") + rows[i].text;
        }
    }
    list->setRows(std::move(given));
    list->addmonitorRemoveEvent([picked](tess::Ref* sender) {
        auto* closed = dynamic_cast<PopListView*>(sender);
        if (tess::ui::Widget* row = closed != nullptr ? closed->getCurSelItem() : nullptr) {
            picked(row);
        }
    });
    list->refreshLayout();
    scene->addChild(list, kPickListZOrder, name);
    if (rows.size() > kLoggedPickRows) {
        tess::log("scenes: pick list %s: %s and %zu rows more", name, shown.c_str(), rows.size() - kLoggedPickRows);
    } else {
        tess::log("scenes: pick list %s: %s", name, shown.c_str());
    }
}

void removePickLists(const char* name) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    while (tess::Node* list = scene->getChildByName(name)) {
        list->removeFromParent();
    }
}

bool closePickListOfChangedDevice(const char* screen, const char* name, std::vector<OfferedDevice>& offered) {
    const ZWaveData* model = ZWaveData::getInstance();
    bool gone = false;
    bool renamed = false;
    for (const OfferedDevice& device : offered) {
        const ZWaveData::t_ZWaveDevice held = model->getDeviceInfoFromDeviceId(device.id);
        if (held.id != device.id) {
            gone = true;
        } else if (device.shownName && *device.shownName != held.name) {
            renamed = true;
        }
    }
    if (!gone && !renamed) {
        return false;
    }
    offered.clear();
    removePickLists(name);
    tess::log("%s: the open pick list offered a %s device; closed", screen, gone ? "removed" : "renamed");
    return true;
}

ZWaveData::t_ZWaveDevice SeenRecords::device(const ZWaveData& model, uint32_t deviceId) {
    ZWaveData::t_ZWaveDevice held = model.getDeviceInfoFromDeviceId(deviceId);
    if (held.id == deviceId && deviceId != 0) {
        m_devices[deviceId] = held;
        return held;
    }
    if (model.hasDeviceList()) {
        return ZWaveData::t_ZWaveDevice{};
    }
    if (const auto seen = m_devices.find(deviceId); seen != m_devices.end()) {
        return seen->second;
    }
    if (const ZWaveData::t_ZWaveDevice* last = model.lastKnownDevice(deviceId)) {
        m_devices[deviceId] = *last;
        return *last;
    }
    return ZWaveData::t_ZWaveDevice{};
}

ZWaveData::t_ZWaveModel SeenRecords::modelRecord(const ZWaveData& model, uint32_t modelId) {
    if (const ZWaveData::t_ZWaveModel* held = modelOf(model, modelId); held != nullptr && modelId != 0) {
        m_models[modelId] = *held;
        return *held;
    }
    if (const auto seen = m_models.find(modelId); seen != m_models.end()) {
        return seen->second;
    }
    if (const ZWaveData::t_ZWaveModel* last = model.lastKnownModel(modelId)) {
        m_models[modelId] = *last;
        return *last;
    }
    return ZWaveData::t_ZWaveModel{};
}

std::string SeenRecords::heading(uint32_t deviceId) const {
    const auto seen = m_devices.find(deviceId);
    return seen != m_devices.end() ? seen->second.name : "#" + std::to_string(deviceId);
}

bool followHeading(tess::ui::Layout* row, const std::string& shown, const std::string& name, const char* button) {
    auto* heading = row != nullptr ? dynamic_cast<tess::ui::Text*>(row->getChildByName("heading")) : nullptr;
    if (heading == nullptr || shown == name) {
        return false;
    }
    heading->setString(shown::bounded(name));
    const tess::Node* beside = row->getChildByName(button);
    fitNameBefore(heading, beside != nullptr ? beside->getBoundingBox().getMinX()
                                             : row->getContentSize().width - static_cast<float>(UI_MARGIN));
    return true;
}

} // namespace scenes
