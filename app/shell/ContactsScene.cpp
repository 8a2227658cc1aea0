#include "app/shell/ContactsScene.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ModeReply.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SearchItem.h"
#include "app/widgets/SearchListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

#include <cstdlib>
#include <new>

namespace {

constexpr const char* kAdminRole = "admin";
constexpr const char* kNoSelection = "-1";

std::string text(int key) { return Language::GetShowStringByKey(key); }

} // namespace

ContactsScene* ContactsScene::create(tess::Size size) {
    auto* page = new (std::nothrow) ContactsScene();
    if (page != nullptr && page->init(size)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool ContactsScene::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    widgets::PageFrame frame(text(kTextSettingsTitle), backToCallback());
    frame.list = true;
    list = addPageFrame(frame).list;
    for (const uint8_t cmd : {FRAME_CMD_GET_TIMEZONE, FRAME_CMD_USER_SET_MODE}) {
        subscribe(cmd, FRAME_CMD_RES, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    }
    return true;
}

void ContactsScene::onEnter() {
    BaseLayout::onEnter();
    MYJson::Value request;
    request["timezone"] = true;
    sendWithBusy(FRAME_CMD_GET_TIMEZONE, QelUtils::getFastString(request), true);
}

void ContactsScene::onExit() { BaseLayout::onExit(); }

void ContactsScene::sendWithBusy(uint8_t cmd, const std::string& payload, bool load) {
    if (load) {
        // The ask's own overlay (the same one), so that a load gone with the
        // connection takes it down with it and is asked again, under it,
        // once signed in.
        AskStyle style = AskStyle::loading();
        style.seconds = kLoadingSeconds;
        (void)ask(cmd, payload, [](const netlink::Reply&) {}, style);
        return;
    }
    AskStyle style;
    style.overlay = false; // the overlay below, which the answer's handling takes down
    if (ask(cmd, payload, [](const netlink::Reply&) {}, style)) {
        ShowLoading(false, true, kLoadingSeconds);
    }
}

void ContactsScene::backCallback(tess::Ref*) {
    saveConfig();
    GotoMainView();
}

// ---------------------------------------------------------------------------
// Rows

std::string ContactsScene::regionText(const std::string& name) {
    struct Region {
        const char* name;
        int key;
    };
    constexpr Region kRegions[] = {
        {"China", kTextChina}, {"US", kTextUS}, {"Japan", kTextJapan}, {"Australia", kTextAustralia}};
    for (const Region& region : kRegions) {
        if (name == region.name) {
            return text(region.key);
        }
    }
    return name;
}

void ContactsScene::loadTimezone(const std::string& timezone) {
    timezoneRow = UIEditCellButton::create3(tess::Size(getContentSize().width, kRowHeight), text(kTextTimezone),
                                            timezone, nullptr, true);
    if (timezoneRow == nullptr) {
        return;
    }
    timezoneRow->setName("Timezone");
    timezoneRow->setTextValueColor(tess::Color4B::GRAY);
    timezoneRow->addButtonCallback([this](tess::Ref* sender) { showTimezonePanel(sender); });
    list->pushBackCustomItem(timezoneRow);
}

void ContactsScene::loadLayout(const std::string& timezone) {
    if (list == nullptr) {
        return;
    }
    list->removeAllItems();
    timezoneRow = nullptr;
    languageRow = nullptr;
    regionRow = nullptr;
    const float width = getContentSize().width;
    const tess::Size rowSize(width, kRowHeight);

    loadTimezone(timezone);

    languageRow = UIEditCellButton::create3(rowSize, text(kTextSelectLanguage),
                                            Language::getInstance()->getCurLanguageString(), nullptr, true);
    if (languageRow != nullptr) {
        languageRow->setName("Language");
        languageRow->setTextValueColor(tess::Color4B::GRAY);
        std::vector<PopItemData> languages = {
            {"1", text(kTextEnglish)}, {"2", text(kTextJapanese)}, {"3", text(kTextChinese)}};
        languageRow->setPopItemData(languages);
        const int current = static_cast<int>(Language::getInstance()->getLanguageType());
        for (const PopItemData& language : languages) {
            if (language.key == std::to_string(current)) {
                languageRow->setSelectPopItemData(language);
            }
        }
        list->pushBackCustomItem(languageRow);
    }

    AccountData* account = AccountData::getInstance();
    const std::vector<RegionServiceData> regions = account->getRegionServiceList();
    if (account->getUserInfo().role == kAdminRole && !regions.empty()) {
        regionRow = UIEditCellButton::create3(rowSize, text(kTextServerRegion), "",
                                              [this](tess::Ref* sender) { checkRegion(sender); }, true);
        if (regionRow != nullptr) {
            regionRow->setName("Region");
            regionRow->setTextValueColor(tess::Color4B::GRAY);
            std::vector<PopItemData> items;
            for (const RegionServiceData& region : regions) {
                items.push_back({region.region, regionText(region.name)});
            }
            regionRow->setPopItemData(items);
            regionRow->setSelectPopItem(account->getRegionId());
            list->pushBackCustomItem(regionRow);
        }
    }

    if (UIEditCellButton* cameraMode =
            UIEditCellButton::create3(rowSize, text(kTextTurnDeviceIntoIPCamera), "", nullptr, true)) {
        cameraMode->setName(text(kTextTurnDeviceIntoIPCamera));
        cameraMode->setTextValueColor(tess::Color4B::GRAY);
        cameraMode->addButtonCallback([this](tess::Ref* sender) { switchAppCallback(sender); });
        list->pushBackCustomItem(cameraMode);
    }

    if (UITemplateLayout* logout = UITemplateLayout::create()) {
        logout->loadCenterLayout2(tess::Size(width, kLogoutRowHeight), text(kTextLogout),
                                  static_cast<int>(app_size_large));
        logout->setTouchEnabled(true);
        logout->addClickEventListener([this](tess::Ref* sender) { logoutCallback(sender); });
        list->pushBackCustomItem(logout);
    }
    list->refreshView();
}

// ---------------------------------------------------------------------------
// Actions

void ContactsScene::showTimezonePanel(tess::Ref*) {
    if (timezoneRow == nullptr) {
        return;
    }
    SearchListView* panel = SearchListView::create(
        tess::Size(WINSIZE.width - 2 * UI_MARGIN + 2, WINSIZE.height * 0.9f), true);
    if (panel == nullptr) {
        return;
    }
    panel->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    panel->setPosition(tess::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    for (const std::string& zone : Utils::getTimeZoneList()) {
        panel->pushSearchData(zone);
    }
    panel->loadItemList(0);
    panel->updateListView();
    panel->setSelect(timezoneRow->getTextValue());
    UIEditCellButton* row = timezoneRow;
    panel->addButtonCallback([row](tess::Ref* sender) {
        auto* picked = static_cast<SearchListView*>(sender);
        if (SearchItem* item = picked->getSearchItem()) {
            row->setTextValue(item->getString());
        }
        picked->removeFromParent();
    });
    addChild(panel, kTimezonePanelTag, kTimezonePanelTag);
}

void ContactsScene::checkRegion(tess::Ref*) {
    if (regionRow == nullptr) {
        return;
    }
    const std::string key = regionRow->getPopItemData().key;
    // A list closed without a pick leaves nothing to send.
    if (key == kNoSelection || key == AccountData::getInstance()->getRegionId()) {
        return;
    }
    showOKCancelBox(
        text(kTextSureToChangeRegion), "", nullptr,
        [key](tess::Ref*, PopListView::ButtonType) {
            MYJson::Value request;
            request["region"] = key;
            (void)netlink::session().sendFrame(FRAME_CMD_SET_REGION, FRAME_CMD_REQ, QelUtils::getFastString(request),
                                               kCryptoAES, netlink::kServerAddress);
        },
        nullptr);
}

void ContactsScene::switchAppCallback(tess::Ref*) {
    showOKCancelBox2(
        text(kTextSureToSwitchToCameraMode), "", nullptr, nullptr, text(kTextCancel),
        [self = tess::RefPtr<ContactsScene>(this)](tess::Ref*, PopListView::ButtonType) {
            MYJson::Value request;
            request["mode"] = 2;
            self->sendWithBusy(FRAME_CMD_USER_SET_MODE, QelUtils::getFastString(request));
        },
        text(kTextOK));
}

void ContactsScene::logoutCallback(tess::Ref*) {
    isFirstLoad = true;
    (void)netlink::session().sendFrame(FRAME_CMD_USER_LOGOUT, FRAME_CMD_REQ, "{}", kCryptoNone, netlink::kServerAddress);
    AccountData::getInstance()->resetAccountData();
    netlink::session().changeRegisterServer();
    shell::ShellRegistry& pages = shell::registry();
    if (pages.setLoginMode) {
        pages.setLoginMode(1);
    }
    tess::Scene* scene = pages.loginScene ? pages.loginScene() : nullptr;
    if (scene == nullptr) {
        tess::log("ContactsScene: no sign-in scene to sign out to");
        return;
    }
    // The signed-out viewer's frame goes with its scene: the holder lets
    // it go, so no later navigation acts on a frame no longer shown.
    GlobalMethod::getInstance()->setBaseSceneControl(nullptr);
    tess::Director::getInstance()->replaceScene(scene);
}

void ContactsScene::saveConfig() {
    if (timezoneRow == nullptr) {
        return;
    }
    if (languageRow != nullptr) {
        const std::string key = languageRow->getPopItemData().key;
        if (key != kNoSelection) {
            Language::getInstance()->setLanguageType(
                static_cast<Language::LanguageType>(std::strtol(key.c_str(), nullptr, 10)));
        }
    }
    MYJson::Value request;
    request["timezone"] = timezoneRow->getTextValue();
    (void)netlink::session().sendFrame(FRAME_CMD_SET_TIMEZONE, FRAME_CMD_REQ, QelUtils::getFastString(request),
                                       kCryptoAES, netlink::kServerAddress);
}

// ---------------------------------------------------------------------------
// Server replies

void ContactsScene::onServerFrameEvent(const netlink::Reply& reply) {
    if (!reply.isAnswer()) {
        return;
    }
    if (reply.cmd == FRAME_CMD_GET_TIMEZONE) {
        onTimezoneReply(reply);
    } else if (reply.cmd == FRAME_CMD_USER_SET_MODE) {
        onModeReply(reply);
    }
}

void ContactsScene::onTimezoneReply(const netlink::Reply& reply) {
    HideLoading();
    if (reply.ok()) {
        const std::string timezone = reply.json["timezone"].asString();
        loadLayout(timezone);
        tess::log("ContactsScene: time zone %s", timezone.c_str());
    } else {
        showMessageBox(reply.message, "", nullptr);
    }
}

void ContactsScene::onModeReply(const netlink::Reply& reply) {
    HideLoading();
    if (!reply.ok()) {
        showMessageBox(text(kTextSomethingWentWrong), "", nullptr);
        return;
    }
    (void)shell::openConfirmedMode(reply.json, "ContactsScene");
}
