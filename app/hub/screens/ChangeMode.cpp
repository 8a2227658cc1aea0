#include "app/hub/screens/ChangeMode.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/hub/screens/ModeScreenLinks.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/signin/SignInLayout.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopEditBox.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/shell/NetErrorExit.h"
#include "app/shell/ModeReply.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

using Align = tess::ui::RelativeLayoutParameter::RelativeAlign;
using tess::ui::Margin;

namespace {

constexpr const char* kLogo = "logoLong-iphone.png";
constexpr const char* kButtonImage = "Login_Login_button.png";
constexpr const char* kArrowImage = "Login_rigth_array.png";
constexpr float kIconCentre = 35.0f;  // from the button's left edge
constexpr float kTitleLeft = 65.0f;
constexpr float kArrowInset = 23.0f;  // arrow centre from the right edge
constexpr float kLogoTop = 250.0f;    // times LOCAL_SCALE
constexpr float kButtonsTop = 800.0f; // times LOCAL_SCALE, less kButtonsLift
constexpr float kButtonsLift = 270.0f;
constexpr float kExplainGap = 5.0f;

// The three modes in the order shown, each with its texts and the
// relative names of its button and explanation.
struct ModeRow {
    LoginScene::Mode mode;
    const char* icon;
    int title;
    int explanation;
    const char* name;
    const char* explainName;
};
constexpr ModeRow kModeRows[] = {
    {LoginScene::MODE_VIEWER, "Login_app_icon.png", kTextTessaviewConsole, kTextViewAndControlCameras, "app",
     "app_ex"},
    {LoginScene::MODE_CAMERA, "Login_camera_icon.png", kTextMobileE2EECamera, kTextTurnPhoneIntoE2EECamera, "camera",
     "camera_ex"},
    {LoginScene::MODE_HUB, "Login_hub_icon.png", kTextCloudCameraHub, kTextTurnPhoneIntoCameraHub, "hub", "hub_ex"},
};

std::string text(int key) { return Language::GetShowStringByKey(key); }

// Replaces the running scene; a missing scene (its area not built) leaves
// the screen as it is.
void replaceWith(tess::Scene* scene, const char* what) {
    if (scene == nullptr) {
        tess::log("ChangeMode: %s is not available", what);
        return;
    }
    tess::Director::getInstance()->replaceScene(scene);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

tess::Scene* ChangeMode::createScene() {
    tess::Scene* scene = tess::Scene::create();
    ChangeMode* chooser = create();
    if (scene == nullptr || chooser == nullptr) {
        return nullptr;
    }
    chooser->m_type = TYPE_SIGNED_OUT;
    chooser->loadLayer(WINSIZE);
    scene->addChild(chooser);
    return scene;
}

ChangeMode* ChangeMode::create() { return tess::initAutoreleased(new (std::nothrow) ChangeMode()); }

ChangeMode* ChangeMode::create(tess::Size size) {
    ChangeMode* chooser = create();
    if (chooser != nullptr) {
        chooser->m_type = TYPE_SIGNED_IN;
        chooser->loadLayer(size);
    }
    return chooser;
}

ChangeMode::~ChangeMode() = default;

bool ChangeMode::init() {
    if (!BaseLayout::init()) {
        return false;
    }
    m_type = TYPE_SIGNED_OUT;
    return true;
}

tess::ui::Button* ChangeMode::getModeButton(int index) const {
    return index >= 0 && index < 3 ? m_modeButtons[index] : nullptr;
}

tess::ui::Layout* ChangeMode::createModeExplain(std::string text, tess::Size size) {
    return PopEditBox::createNote(text, size);
}

tess::ui::Button* createModeButton(std::string icon, std::string title,
                                   const std::function<void(tess::Ref*)>& callback) {
    tess::ui::Button* button = tess::ui::Button::create(kButtonImage, "", "");
    if (button == nullptr) {
        return nullptr;
    }
    button->addClickEventListener(callback);
    const tess::Size size = button->getContentSize();
    const float middle = size.height * 0.5f;
    if (tess::ui::ImageView* picture = tess::ui::ImageView::create(icon)) {
        picture->setPosition(tess::Vec2(kIconCentre, middle));
        button->addChild(picture, 0);
    }
    if (tess::ui::Text* label = tess::ui::Text::create(title, FONT_Regular, app_size_large)) {
        label->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_LEFT);
        label->setPosition(tess::Vec2(kTitleLeft, middle));
        button->addChild(label, 0);
    }
    if (tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage)) {
        arrow->setPosition(tess::Vec2(size.width - kArrowInset, middle));
        button->addChild(arrow, 0);
    }
    return button;
}

void ChangeMode::loadLayer(tess::Size size) {
    setContentSize(size);
    setLayoutType(tess::ui::Layout::Type::RELATIVE);

    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        signin::placeRelative(background, Align::CENTER_IN_PARENT, Margin(0, 0, 0, 0));
        addChild(background, -1);
    }

    widgets::PageFrame frame(text(kTextPreferenceTitle));
    if (m_type == TYPE_SIGNED_IN) {
        frame.left = widgets::barTextButton(text(kTextLogout), kLogoutWidth,
                                            [this](tess::Ref* sender) { logoutCallback(sender); });
    }
    frame.placement = widgets::BarPlacement::RelativeTop;
    frame.barName = "bar";
    m_topBar = widgets::addPageFrame(this, frame).bar;

    if (tess::ui::ImageView* logo = tess::ui::ImageView::create(kLogo)) {
        signin::placeRelative(logo, Align::PARENT_TOP_CENTER_HORIZONTAL, Margin(0, LOCAL_SCALE * kLogoTop, 0, 0));
        addChild(logo, -1);
    }

    const char* above = nullptr; // the explanation the next button hangs under
    int index = 0;
    for (const ModeRow& row : kModeRows) {
        const LoginScene::Mode mode = row.mode;
        tess::ui::Button* button =
            createModeButton(row.icon, text(row.title), [this, mode](tess::Ref*) { ChangeModeCallback(m_type, mode); });
        m_modeButtons[index++] = button;
        if (button == nullptr) {
            continue;
        }
        if (above == nullptr) {
            signin::placeRelative(button, Align::PARENT_TOP_CENTER_HORIZONTAL,
                                  Margin(0, LOCAL_SCALE * kButtonsTop - kButtonsLift, 0, 0), row.name);
        } else {
            signin::placeRelative(button, Align::LOCATION_BELOW_CENTER, Margin(0, 0, 0, 0), row.name, above);
        }
        addChild(button, 0);
        if (tess::ui::Layout* explanation = createModeExplain(text(row.explanation), button->getContentSize())) {
            signin::placeRelative(explanation, Align::LOCATION_BELOW_CENTER, Margin(0, kExplainGap, 0, 0),
                                  row.explainName, row.name);
            addChild(explanation, 0);
        }
        above = row.explainName;
    }
}

void ChangeModeCallback(ChangeMode::Type type, LoginScene::Mode mode) {
    if (type == ChangeMode::TYPE_SIGNED_OUT) {
        LoginScene::s_login_mode = mode;
        replaceWith(LoginScene::createScene(), "the sign-in scene");
        return;
    }
    if (type != ChangeMode::TYPE_SIGNED_IN) {
        tess::log("error2874:mode error");
        return;
    }
    if (mode != LoginScene::MODE_VIEWER && mode != LoginScene::MODE_CAMERA && mode != LoginScene::MODE_HUB) {
        return;
    }
    MYJson::Value request(MYJson::objectValue);
    request["mode"] = static_cast<int>(mode);
    if (hub::sendModeScreenRequest(FRAME_CMD_USER_SET_MODE, QelUtils::getFastString(request), kCryptoAES, netlink::kServerAddress)) {
        ShowLoading(false, true, ChangeMode::kBusySeconds);
    } else {
        showMessageBox(text(kTextCannotConnect), "", nullptr);
    }
}

void ChangeMode::backCallback(tess::Ref* /*sender*/) {
    askToEndTheProgram();
}

void ChangeMode::logoutCallback(tess::Ref* /*sender*/) {
    // A sign-out that cannot be queued is not reported: the local steps run all the same.
    (void)hub::sendModeScreenRequest(FRAME_CMD_USER_LOGOUT, "{}", kCryptoNone, netlink::kServerAddress);
    AccountData::getInstance()->resetAccountData();
    netlink::session().changeRegisterServer();
    replaceWith(createScene(), "the mode chooser");
}

// ---------------------------------------------------------------------------
// Stage and server frames

void ChangeMode::onEnter() {
    BaseLayout::onEnter();
    m_hearing = qel::EventCustonListenerManager::getInstance()->listen(this);
}

void ChangeMode::onExit() {
    BaseLayout::onExit();
    m_hearing.reset();
}

void ChangeMode::onServerFrameEvent(EventCustonServerFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    HideLoading();
    const netlink::Reply reply = netlink::Reply::read(*frame);
    if (reply.cmd == FRAME_CMD_USER_SET_MODE && reply.isAnswer()) {
        onModeReply(reply);
    } else if (reply.cmd == FRAME_CMD_NET_ERROR) {
        onNetError(reply);
    }
}

void ChangeMode::onModeReply(const netlink::Reply& reply) {
    if (!reply.ok()) {
        showMessageBox(text(kTextSomethingWentWrong), "", nullptr);
        return;
    }
    (void)shell::openConfirmedMode(reply.json, "ChangeMode");
}

void ChangeMode::onNetError(const netlink::Reply& reply) {
    shell::actOnNetError("ChangeMode", shell::netErrorCode(reply.payload));
}
