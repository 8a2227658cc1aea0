// The message and confirm boxes of PopListView.h: each is a PopListView of
// layout type 1 named "PopListView" holding a spacer, a centred text row
// and another spacer.
#include "app/common/Globals.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"

#include "app/common/ShownText.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"

namespace {

const char* const kBoxName = "PopListView";
constexpr int kMessageZOrder = 100;
constexpr int kConfirmZOrder = 1000;
constexpr float kConfirmRowMargin = 80.0f;
constexpr float kParentLift = 40.0f;
const char* const kEmptyMessage = "Error";

using ButtonCallback = std::function<void(tess::Ref*, PopListView::ButtonType)>;

// The running scene while it is on stage, else null.
tess::Scene* runningScene() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    return scene && scene->isRunning() ? scene : nullptr;
}

enum class TextLoader { Centre, Centre2 };

// Spacer, text row, spacer; the text row in grey (or colour), cut to what
// a box can show.
void pushRows(PopListView* box, float width, float firstHeight, float textHeight, float lastHeight,
              const std::string& message, TextLoader loader, int fontSize, const tess::Color3B& colour) {
    const std::string text = shown::bounded(message);
    box->pushbackItem(UIUtils::createLayout(tess::Size(width, firstHeight)));
    UITemplateLayout* row = UITemplateLayout::create();
    if (loader == TextLoader::Centre) {
        row->loadCenterLayout(tess::Size(width, textHeight), text, 0);
    } else {
        row->loadCenterLayout2(tess::Size(width, textHeight), text, fontSize);
    }
    row->setCenterLabelSize(fontSize);
    row->setCenterLabelColor(colour);
    box->pushbackItem(row);
    box->pushbackItem(UIUtils::createLayout(tess::Size(width, lastHeight)));
}

// The one-button message box shared by showMessageBox, 2 and 4: rows and
// the left button's text, size and colour; the caller stores the callback.
PopListView* buildMessageBox(const std::string& message, const std::string& title, float boxWidth,
                             const std::string& buttonTitle, const tess::Color3B& textColour) {
    const bool haveTitle = !title.empty();
    PopListView* box = PopListView::create(POP_LIST_TYPE_OK, haveTitle, title, false);
    if (!box) {
        return nullptr;
    }
    box->addCloseWork(PopListView::CloseWorkForNextBox::take());
    box->setLayoutType(PopListView::LAYOUT_MESSAGE);
    const int textSize = static_cast<int>(app_size_small + 2);
    if (haveTitle) {
        pushRows(box, boxWidth, 30, 30, 30, message, TextLoader::Centre2, textSize, textColour);
    } else {
        pushRows(box, boxWidth, 26, 40, 20, message, TextLoader::Centre2, textSize, textColour);
    }
    box->setLeftButtonTitle(buttonTitle);
    box->setLeftButtonTextSize(static_cast<int>(app_size_large));
    box->setLeftButtonTextColor(PopListView::kButtonTitleColor);
    return box;
}

void showConfirmBox(const std::string& message, tess::Node* parent, const ButtonCallback& leftCallback,
                    const std::string& leftTitle, const ButtonCallback& rightCallback,
                    const std::string& rightTitle) {
    tess::Scene* scene = runningScene();
    if (!scene) {
        return;
    }
    PopListView* box = PopListView::create(POP_LIST_TYPE_OK_CANCEL, false, "", false);
    if (!box) {
        return;
    }
    pushRows(box, WINSIZE.width - kConfirmRowMargin, 30, 30, 30, message, TextLoader::Centre2,
             static_cast<int>(app_size_large), PopListView::kButtonTitleColor);
    box->addLeftButtonCallback(leftCallback);
    box->addRightButtonCallback(rightCallback);
    box->setLayoutType(PopListView::LAYOUT_MESSAGE);
    box->setLeftButtonTitle(leftTitle);
    box->setLeftButtonTextColor(PopListView::kButtonTitleColor);
    box->setRightButtonTitle(rightTitle);
    box->setRightButtonTextColor(PopListView::kButtonTitleColor);
    box->setButtonTextSize(static_cast<int>(app_size_large));
    box->refreshLayout();
    box->setName(kBoxName);
    (parent ? parent : scene)->addChild(box, kConfirmZOrder);
}

} // namespace

void showMessageBox(const std::string& message, const std::string& title,
                    const std::function<void(tess::Ref*)>& callback) {
    tess::Scene* scene = runningScene();
    if (!scene) {
        return;
    }
    const std::string text = message.empty() ? kEmptyMessage : message;
    const float boxWidth = popBoxWidth();
    if (boxWidth <= 0) {
        return;
    }
    scene->removeChildByName(kBoxName, true);
    PopListView* box = buildMessageBox(text, title, boxWidth, Language::GetShowStringByKey(kTextOK),
                                       PopListView::kButtonTitleColor);
    if (!box) {
        return;
    }
    box->addmonitorRemoveEvent(callback);
    box->setOnlyTells(true);
    box->refreshLayout();
    box->setName(kBoxName);
    scene->addChild(box, kMessageZOrder);
    tess::log("PopListView: message box \"%s\"", shown::bounded(text).c_str());
}

void showMessageBox2(const std::string& message, const std::string& title, tess::Node* parent,
                     const std::function<void(tess::Ref*)>& callback) {
    tess::Scene* scene = runningScene();
    if (!scene) {
        return;
    }
    const std::string text = message.empty() ? kEmptyMessage : message;
    const float boxWidth = popBoxWidth();
    if (boxWidth <= 0) {
        return;
    }
    tess::Node* target = parent ? parent : scene;
    scene->removeChildByName(kBoxName, true);
    if (target != scene) {
        target->removeChildByName(kBoxName, true);
    }
    const tess::Color3B colour = title.empty() ? PopListView::kButtonTitleColor : tess::Color3B::BLACK;
    PopListView* box = buildMessageBox(text, title, boxWidth, Language::GetShowStringByKey(kTextOK), colour);
    if (!box) {
        return;
    }
    box->addmonitorRemoveEvent(callback);
    box->setOnlyTells(true);
    box->refreshLayout();
    box->setName(kBoxName);
    const tess::Size size = target->getContentSize();
    box->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    box->setPosition(tess::Vec2(size.width / 2, size.height / 2 + kParentLift));
    target->addChild(box, kMessageZOrder);
    tess::log("PopListView: message box \"%s\"", shown::bounded(text).c_str());
}

PopListView* showMessageBox3(const std::string& message, const std::string& title) {
    tess::Scene* scene = runningScene();
    if (!scene) {
        return nullptr;
    }
    const std::string text = message.empty() ? kEmptyMessage : message;
    if (popBoxWidth() <= 0) {
        return nullptr;
    }
    scene->removeChildByName(kBoxName, true);
    PopListView* box = PopListView::create(POP_LIST_TYPE_OK_CANCEL, !title.empty(), title, false);
    if (!box) {
        return nullptr;
    }
    box->setLayoutType(PopListView::LAYOUT_MESSAGE);
    pushRows(box, WINSIZE.width - kConfirmRowMargin, 30, 30, 30, text, TextLoader::Centre,
             static_cast<int>(app_size_small + 2), PopListView::kButtonTitleColor);
    box->setLeftButtonTitle(Language::GetShowStringByKey(kTextCancel));
    box->setRightButtonTitle(Language::GetShowStringByKey(kTextOK));
    box->setButtonTextSize(static_cast<int>(app_size_large));
    box->setButtonTextColor(PopListView::kButtonTitleColor);
    box->refreshLayout();
    box->setName(kBoxName);
    scene->addChild(box, kConfirmZOrder);
    return box;
}

void showMessageBox4(const std::string& message, const std::string& title, const ButtonCallback& callback,
                     const std::string& buttonTitle) {
    tess::Scene* scene = runningScene();
    if (!scene) {
        return;
    }
    const std::string text = message.empty() ? kEmptyMessage : message;
    const float boxWidth = popBoxWidth();
    if (boxWidth <= 0) {
        return;
    }
    scene->removeChildByName(kBoxName, true);
    PopListView* box = buildMessageBox(text, title, boxWidth, buttonTitle, PopListView::kButtonTitleColor);
    if (!box) {
        return;
    }
    box->addLeftButtonCallback(callback);
    // Its button acts only when it has a callback: without one it tells.
    box->setOnlyTells(!callback);
    box->refreshLayout();
    box->setName(kBoxName);
    scene->addChild(box, kMessageZOrder);
}

void showOKCancelBox(const std::string& message, const std::string& /*title*/, tess::Node* parent,
                     const ButtonCallback& leftCallback, const ButtonCallback& rightCallback) {
    showConfirmBox(message, parent, leftCallback, Language::GetShowStringByKey(kTextOK), rightCallback,
                   Language::GetShowStringByKey(kTextCancel));
}

void askToEndTheProgram() {
    showOKCancelBox(
        Language::GetShowStringByKey(kTextSureToExitApp), "", nullptr,
        [](tess::Ref*, PopListView::ButtonType) {
            Utils::stopCrashService();
            tess::Director::getInstance()->end();
        },
        nullptr);
}

void showOKCancelBox2(const std::string& message, const std::string& /*title*/, tess::Node* parent,
                      const ButtonCallback& leftCallback, const std::string& leftTitle,
                      const ButtonCallback& rightCallback, const std::string& rightTitle) {
    showConfirmBox(message, parent, leftCallback, leftTitle, rightCallback, rightTitle);
}

void hideMessageBox() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene) {
        scene->removeChildByName(kBoxName, true);
    }
}
