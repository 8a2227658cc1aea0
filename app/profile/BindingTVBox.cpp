#include "app/profile/BindingTVBox.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/profile/ProfileCommands.h"
#include "app/profile/ProfilePage.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ListItemLayout.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

namespace {

// The hand-over datagram and the add-camera steps.
constexpr uint8_t kLanHandOver = 1;
constexpr uint8_t kLanHandOverType = 1;
constexpr int kRsaBlock = 128;
constexpr int kStepSent = 1;
constexpr int kStepAcknowledged = 2;
constexpr int kStepIdle = 0;

// Layout.
constexpr float kRowHeight = 100;
constexpr float kFiller = 20;
constexpr float kNextDepth = 250; // from the page's top, with the title bar
constexpr float kNextWidth = 200;
constexpr float kPictureGap = 0.15f; // of the page's height
constexpr int kSpinnerTag = 10;
constexpr const char* kNextName = "NextButton";
constexpr const char* kFillerName = "Filler";

std::string text(int key) { return profile::text(key); }

tess::ui::Layout* newPage(float width) { return UIUtils::createLayout(tess::Size(width, 0)); }

void addFiller(tess::ui::Layout* page, float height) {
    if (tess::ui::Layout* filler = UIUtils::createLayout(tess::Size(page->getContentSize().width, height))) {
        filler->setName(kFillerName);
        page->addChild(filler);
    }
}

} // namespace

BindingTVBox* BindingTVBox::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) BindingTVBox(), size);
}

BindingTVBox::~BindingTVBox() { AccountData::getInstance()->setRecvUDPData(false); }

bool BindingTVBox::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    setContentSize(size);
    AccountData::getInstance()->setRecvUDPData(true);
    widgets::PageFrame frame(text(kTextAddCameraTitle), backToCallback());
    frame.list = true;
    listView = addPageFrame(frame).list;
    return true;
}

void BindingTVBox::onEnter() {
    BaseLayout::onEnter();
    scheduleUpdate();
    showLayout0();
}

void BindingTVBox::onExit() {
    BaseLayout::onExit();
    unscheduleUpdate();
}

void BindingTVBox::update(float) {
    AccountData* account = AccountData::getInstance();
    if (account->getAddCameraStatus() == kStepAcknowledged) {
        HideLoading();
        account->setAddCameraStatus(kStepIdle);
        GotoMainView();
    }
}

void BindingTVBox::setTitle(const std::string& title) {
    if (m_topBar != nullptr) {
        m_topBar->setTitle(title);
    }
}

// ----- Placing a page ---------------------------------------------------------------------

void BindingTVBox::showLayout(tess::ui::Layout* page, bool withNext, const std::string& nextTitle) {
    if (listView == nullptr || page == nullptr) {
        return;
    }
    tess::RefPtr<tess::ui::Layout> keep(page);
    listView->removeAllItems();
    // A retained page shown again loses the fillers of its last showing
    // (they would stack up under its content at each showing); its "Next"
    // button goes back in between the new ones.
    tess::RefPtr<tess::Node> next(page->getChildByName(kNextName));
    if (next != nullptr) {
        page->removeChild(next.get(), false);
    }
    while (tess::Node* filler = page->getChildByName(kFillerName)) {
        page->removeChild(filler, true);
    }
    UIUtils::checkLayoutContextSize(page);
    const float height = getContentSize().height;
    const float pageHeight = page->getContentSize().height;
    float filler = kFiller;
    if (pageHeight < listView->getContentSize().height && pageHeight <= height - kNextDepth - fTopBarHeight) {
        filler = height - pageHeight - kNextDepth - fTopBarHeight;
    }
    addFiller(page, filler);
    if (next == nullptr && withNext) {
        if (tess::ui::Button* button = tess::ui::Button::create(AppButtonBG, "", "")) {
            button->setAnchorPoint(tess::Vec2(0.5f, 0));
            button->setScale9Enabled(true);
            button->setContentSize(tess::Size(kNextWidth, BUTTON_HIGHT));
            button->setTitleText(nextTitle);
            button->setTitleColor(tess::Color3B::WHITE);
            button->setTitleFontName(FONT_Regular);
            button->setTitleFontSize(app_size_large);
            button->setPositionX(page->getContentSize().width - UI_MARGIN - kNextWidth / 2);
            button->setName(kNextName);
            button->addClickEventListener([this](tess::Ref* sender) { nextCallback(sender); });
            next = button;
        }
    }
    if (next != nullptr) {
        page->addChild(next.get());
    }
    addFiller(page, kFiller);
    UIUtils::checkLayoutContextSize(page);
    listView->pushBackCustomItem(page);
    listView->refreshView();
}

tess::ui::Layout* BindingTVBox::retainedPage(tess::RefPtr<tess::ui::Layout>& slot) {
    if (slot == nullptr) {
        slot = newPage(getContentSize().width);
    }
    return slot.get();
}

// ----- The pages -------------------------------------------------------------------------------

void BindingTVBox::showLayout0() {
    currentPage = 0;
    setTitle(text(kTextDetectTVBoxTitle));
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    tess::ui::Layout* page = newPage(width);
    if (page == nullptr) {
        return;
    }
    if (tess::ui::Layout* gap = UIUtils::createLayout(tess::Size(width, kPictureGap * height))) {
        page->addChild(gap);
    }
    if (tess::ui::ImageView* picture = tess::ui::ImageView::create("camera_loading.png")) {
        picture->setAnchorPoint(tess::Vec2(0.5f, 0));
        picture->setPositionX(width / 2);
        if (tess::ui::ImageView* spinner = tess::ui::ImageView::create("camera_loading_imperfect.png")) {
            const tess::Size size = picture->getContentSize();
            spinner->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            spinner->setPosition(tess::Vec2(size.width / 2, size.height / 2));
            spinner->setTag(kSpinnerTag);
            spinner->runAction(tess::RepeatForever::create(
                tess::Sequence::create(tess::RotateBy::create(1.0f, 360.0f), nullptr)));
            picture->addChild(spinner, 10);
        }
        page->addChild(picture);
    }
    if (tess::ui::Layout* gap = UIUtils::createLayout(tess::Size(width, kPictureGap * height))) {
        page->addChild(gap);
    }
    if (UITemplateLayout* line = UITemplateLayout::create()) {
        line->loadCenterLayout(tess::Size(listView != nullptr ? listView->getContentSize().width : width, kRowHeight),
                               text(kTextDetectingDevices), 0);
        line->setCenterLabelSize(static_cast<int>(app_size_small) + 2);
        page->addChild(line);
    }
    showLayout(page, false, text(kTextNext));
    scheduleOnce([this](float) { showLayout1(); }, kDetectSeconds, kDetectKey);
}

void BindingTVBox::showLayout1() {
    currentPage = 1;
    setTitle(text(kTextDetectTVBoxTitle));
    tess::ui::Layout* page = retainedPage(layout1);
    if (page == nullptr) {
        return;
    }
    page->removeAllChildrenWithCleanup(true);
    const float width = getContentSize().width;
    for (const NorvaleHubData& device : AccountData::getInstance()->getNorvaleData()) {
        const bool box = device.deviceKind == NorvaleHubData::KIND_APPLE_TV ||
                         device.deviceKind == NorvaleHubData::KIND_GOOGLE_TV;
        if (!device.seen || device.association || !box) {
            continue;
        }
        const char* label = device.deviceKind == NorvaleHubData::KIND_APPLE_TV ? "Apple TV" : "Google TV";
        ListItemLayout* row = ListItemLayout::create2(tess::Size(width, kRowHeight), device.address, label);
        if (row == nullptr) {
            continue;
        }
        row->setName(device.address);
        row->setTag(device.deviceKind);
        row->setTouchEnabled(true);
        row->addClickEventListener([this](tess::Ref* sender) { selectCameraIP(sender); });
        page->addChild(row);
    }
    UIUtils::checkLayoutContextSize(page);
    showLayout(page, false, text(kTextNext));
}

void BindingTVBox::selectCameraIP(tess::Ref* sender) {
    auto* row = dynamic_cast<tess::Node*>(sender);
    if (row == nullptr) {
        return;
    }
    selectedIP = row->getName();
    selectedType = row->getTag();
    if (selectedType == NorvaleHubData::KIND_APPLE_TV || selectedType == NorvaleHubData::KIND_GOOGLE_TV) {
        showLayout2();
    }
}

void BindingTVBox::showLayout2() {
    currentPage = 2;
    setTitle(text(kTextNameDeviceTitle));
    const bool first = layout2 == nullptr;
    tess::ui::Layout* page = retainedPage(layout2);
    if (page == nullptr) {
        return;
    }
    if (first) {
        deviceNameItem = ItemPopEditBox::createItem(text(kTextDeviceName), "", " ");
        if (deviceNameItem != nullptr) {
            page->addChild(deviceNameItem);
        }
        deviceIdentity = tess::ui::Text::create("", FONT_Regular, app_size_small);
        if (deviceIdentity != nullptr) {
            deviceIdentity->setName("DeviceIdentity");
            deviceIdentity->setTextColor(AppFontColor4B);
            deviceIdentity->setAnchorPoint(tess::Vec2(0, 0));
            deviceIdentity->setPositionX(UI_MARGIN);
            deviceIdentity->ignoreContentAdaptWithSize(false);
            deviceIdentity->setTextAreaSize(tess::Size(getContentSize().width - 2 * UI_MARGIN, 2 * kRowHeight));
            deviceIdentity->setContentSize(tess::Size(getContentSize().width - 2 * UI_MARGIN, 2 * kRowHeight));
            page->addChild(deviceIdentity);
        }
    }
    if (deviceIdentity != nullptr) {
        const NorvaleHubData device = AccountData::getInstance()->getNorvaleHubData(selectedIP);
        const std::string fingerprint = profile::keyFingerprint(device.publicKey);
        deviceIdentity->setString(selectedIP + "\n" + (fingerprint.empty() ? "-" : fingerprint));
    }
    showLayout(page, true, text(kTextNext));
}

void BindingTVBox::layout2NextCallback(tess::Ref*) {
    const std::string name = deviceNameItem != nullptr ? deviceNameItem->getText() : "";
    if (name.empty()) {
        profile::showBox(text(kTextInputDeviceName));
        return;
    }
    sendLogin(name);
}

void BindingTVBox::sendLogin(const std::string& name) {
    AccountData* account = AccountData::getInstance();
    const NorvaleHubData device = account->getNorvaleHubData(selectedIP);
    if (device.publicKey.empty()) {
        return;
    }
    profile::BindingLogin login;
    login.userId = account->getUserId();
    login.deviceId = SRCADDRID.load();
    login.token = account->getAESKey();
    login.cameraKey = account->getCameraKey();
    login.serverHost = REGISTER_SERVERR_DOMAIN;
    login.serverPort = REGISTER_SERVERR_PORT;
    // The application server this computer's own link is connected to.
    login.appServerHost = netlink::linkSession().currentHost();
    login.appServerPort = static_cast<int>(netlink::linkSession().currentPort());
    login.deviceName = name;
    const std::string sealed = EncodeRSAData(device.publicKey, profile::bindingLoginBody(login), kRsaBlock);
    if (sealed.empty()) {
        tess::log("The box's public key cannot carry the login: nothing sent");
        return;
    }
    // The acknowledgement counts only from the box the login went to.
    account->setCameraIP(selectedIP);
    netlink::session().sendUDPFrame(kLanHandOver, kLanHandOverType, kCryptoRSA, sealed, selectedIP);
    account->setAddCameraStatus(kStepSent);
    ShowLoading(true, true, profile::kLoadingSeconds);
}

void BindingTVBox::showLayout3() {
    currentPage = 3;
    setTitle(text(kTextSetCameraWifiTitle));
    showLayout(retainedPage(layout3), true, text(kTextNext));
}

void BindingTVBox::showLayout4() {
    currentPage = 4;
    setTitle(text(kTextSetCameraWifiTitle));
    AccountData::getInstance()->setSettingWifiStatus(1);
    layout4 = newPage(getContentSize().width);
    showLayout(layout4, true, text(kTextNext));
}

void BindingTVBox::showLayout5() {
    currentPage = 5;
    setTitle(text(kTextAddCameraTitle));
    showLayout(retainedPage(layout5), false, text(kTextNext));
}

void BindingTVBox::showLayout6() {
    currentPage = 6;
    setTitle(text(kTextSetCameraWifiTitle));
    showLayout(retainedPage(layout6), true, text(kTextNext));
}

// ----- Back and next ---------------------------------------------------------------------------

void BindingTVBox::backCallback(tess::Ref* sender) {
    switch (currentPage) {
    case 1: layout1BackCallback(sender); break;
    case 2: layout2BackCallback(sender); break;
    case 3: layout3BackCallback(sender); break;
    case 4: layout4BackCallback(sender); break;
    case 5: layout5BackCallback(sender); break;
    case 6: layout6BackCallback(sender); break;
    default: layout0CancelCallback(sender); break;
    }
}

void BindingTVBox::nextCallback(tess::Ref* sender) {
    switch (currentPage) {
    case 0: layout0NextCallback(sender); break;
    case 1: layout1NextCallback(sender); break;
    case 2: layout2NextCallback(sender); break;
    case 3: layout3NextCallback(sender); break;
    case 4: layout4NextCallback(sender); break;
    case 5: layout5NextCallback(sender); break;
    case 6: layout6NextCallback(sender); break;
    default: break;
    }
}

void BindingTVBox::layout0CancelCallback(tess::Ref*) { GotoMainView(); }
void BindingTVBox::layout1BackCallback(tess::Ref*) { GotoMainView(); }
void BindingTVBox::layout2BackCallback(tess::Ref*) { showLayout0(); }
void BindingTVBox::layout3BackCallback(tess::Ref*) { showLayout0(); }
void BindingTVBox::layout4BackCallback(tess::Ref*) { showLayout3(); }
void BindingTVBox::layout4NextCallback(tess::Ref*) { showLayout1(); }
void BindingTVBox::layout5BackCallback(tess::Ref*) { showLayout0(); }
void BindingTVBox::layout6BackCallback(tess::Ref*) { showLayout5(); }

void BindingTVBox::actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType type) {
    if (type == tess::ui::Slider::EventType::PERCENT_CHANGED) {
        actionCallback(sender);
    }
}

void BindingTVBox::actionCallback(tess::Ref* sender) {
    auto* slider = dynamic_cast<tess::ui::Slider*>(sender);
    if (slider == nullptr) {
        return;
    }
    const char* label = slider->getName() == "Motion" ? "MotionValue" : "SoundValue";
    if (auto* value = dynamic_cast<tess::ui::Text*>(getChildByName(label))) {
        value->setString(std::to_string(slider->getPercent()));
    }
}
