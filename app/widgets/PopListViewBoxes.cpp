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
#include "engine/2d/LabelCharacters.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "app/widgets/CustomText.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <map>
#include <vector>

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

// Every box comes on the stage here: named, added, and clear of the pick
// lists open on the running scene, which go (without their callbacks) as
// it comes, so that no box stands inside a list's rows. They go after it
// is added, so a box opened from a pick's answer still answers for the
// list's page.
void putOnStage(PopListView* box, tess::Node* parent, int zOrder) {
    box->setName(kBoxName);
    parent->addChild(box, zOrder);
    removeOpenPickLists();
}

enum class TextLoader { Centre, Centre2 };

// The share of a row's width its wrapped text takes (the text rows' own).
constexpr float kTextShare = 0.9f;
// What a line of the message keeps free, against rounding in the wrap.
constexpr float kLineSlack = 2.0f;
// Copies of a character measured together for its advance.
constexpr size_t kAdvanceRun = 16;
// The widest character's advance (a full-width mark or emoji, a wide
// capital), as a share of the font size.
constexpr float kWidestCharacter = 1.5f;

UITemplateLayout* textRow(float width, float height, const std::string& text, TextLoader loader, int fontSize,
                          const tess::Color3B& colour) {
    UITemplateLayout* row = UITemplateLayout::create();
    if (row == nullptr) {
        return nullptr;
    }
    if (loader == TextLoader::Centre) {
        row->loadCenterLayout(tess::Size(width, height), text, 0);
    } else {
        row->loadCenterLayout2(tess::Size(width, height), text, fontSize);
    }
    row->setCenterLabelSize(fontSize);
    row->setCenterLabelColor(colour);
    // The text comes bounded, its long words broken: the loader's own bound
    // would count those breaks and cut its end a second time.
    CustomText* label = row->getCenterLabelWidget();
    if (label != nullptr && label->getString() != text) {
        label->setString(text);
    }
    // The row grows with its message: lines of its own (or a larger size
    // set after the loader wrapped it) make the label taller than the row.
    const float labelHeight = label != nullptr ? label->getContentSize().height : 0.0f;
    if (labelHeight > row->getContentSize().height) {
        row->setContentSize(tess::Size(width, labelHeight));
        label->setPosition(tess::Vec2(width / 2, labelHeight / 2));
    }
    return row;
}

bool isBreakPoint(char16_t ch) {
    return ch == u'\n' || tess::StringUtils::isUnicodeSpace(ch) || tess::StringUtils::isCJKUnicode(ch);
}

std::string utf8Of(const std::u16string& text) {
    std::string out;
    return tess::StringUtils::UTF16ToUTF8(text, out) ? out : std::string();
}

// The text with a line break put inside every word (a run without a space
// or a CJK character, where lines break) that is wider than a line, so
// that it wraps in the box instead of running out of both its sides. Each
// character counts its own advance, measured once over a run of it.
std::string breakLongWords(const std::string& text, int fontSize, float lineWidth) {
    std::u16string wide;
    if (!tess::StringUtils::UTF8ToUTF16(text, wide) || lineWidth <= 0 || fontSize <= 0) {
        return text;
    }
    // Whole characters (a surrogate pair, a letter with its marks, an
    // emoji with its joined parts): a break never falls inside one.
    const std::vector<size_t> starts = tess::labelchars::utf16CharacterStarts(wide);
    const auto characterAt = [&](size_t i) { return wide.substr(starts[i], starts[i + 1] - starts[i]); };
    const size_t characters = starts.empty() ? 0 : starts.size() - 1;
    // No character is wider than one and a half times the size: a message
    // whose words are too short to fill a line even of the widest
    // characters needs no measuring.
    const size_t fewestToFill = static_cast<size_t>(lineWidth / (kWidestCharacter * static_cast<float>(fontSize)));
    size_t longestWord = 0;
    for (size_t i = 0, run = 0; i < characters; ++i) {
        run = isBreakPoint(wide[starts[i]]) ? 0 : run + 1;
        longestWord = std::max(longestWord, run);
    }
    if (longestWord <= fewestToFill) {
        return text;
    }
    std::map<std::u16string, float> advances;
    const auto advanceOf = [&](const std::u16string& character) {
        auto found = advances.find(character);
        if (found != advances.end()) {
            return found->second;
        }
        std::u16string run;
        for (size_t i = 0; i < kAdvanceRun; ++i) {
            run += character;
        }
        tess::ui::Text* probe = tess::ui::Text::create(utf8Of(run), FONT_Regular, static_cast<float>(fontSize));
        const float advance = probe != nullptr ? probe->getContentSize().width / kAdvanceRun : 0.0f;
        advances.emplace(character, advance);
        return advance;
    };
    std::u16string out;
    out.reserve(wide.size() + wide.size() / 8);
    float wordWidth = 0.0f; // of the word's part on the current line
    for (size_t i = 0; i < characters; ++i) {
        const std::u16string character = characterAt(i);
        if (isBreakPoint(character[0])) {
            wordWidth = 0.0f;
            out += character;
            continue;
        }
        const float advance = advanceOf(character);
        if (wordWidth > 0.0f && wordWidth + advance > lineWidth) {
            out += u'\n';
            wordWidth = 0.0f;
        }
        wordWidth += advance;
        out += character;
    }
    return utf8Of(out);
}

// Spacer, text row, spacer; the text row in grey (or colour). A word
// wider than a line is broken; a message taller than the box is shown
// whole, the box's list scrolling through it.
void pushRows(PopListView* box, float width, float firstHeight, float textHeight, float lastHeight,
              const std::string& message, TextLoader loader, int fontSize, const tess::Color3B& colour) {
    const std::string text = breakLongWords(shown::bounded(message), fontSize, width * kTextShare - kLineSlack);
    UITemplateLayout* row = textRow(width, textHeight, text, loader, fontSize, colour);
    if (row == nullptr) {
        return;
    }
    box->pushbackItem(UIUtils::createLayout(tess::Size(width, firstHeight)));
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
    putOnStage(box, parent ? parent : scene, kConfirmZOrder);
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
    putOnStage(box, scene, kMessageZOrder);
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
    const tess::Size size = target->getContentSize();
    box->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    box->setPosition(tess::Vec2(size.width / 2, size.height / 2 + kParentLift));
    putOnStage(box, target, kMessageZOrder);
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
    putOnStage(box, scene, kConfirmZOrder);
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
    putOnStage(box, scene, kMessageZOrder);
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

bool closeMessageBoxAsTapped(tess::Node* owner) {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    tess::Node* box = scene != nullptr ? scene->getChildByName(kBoxName) : nullptr;
    if (box == nullptr && owner != nullptr) {
        box = owner->getChildByName(kBoxName);
    }
    if (box == nullptr) {
        return false;
    }
    if (auto* shown = dynamic_cast<PopListView*>(box)) {
        shown->removeLayout();
    } else {
        box->removeFromParentAndCleanup(true);
    }
    return true;
}

void removeOpenPickLists() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    const tess::Vector<tess::Node*> children = scene->getChildren();
    for (tess::Node* child : children) {
        if (dynamic_cast<PopListView*>(child) != nullptr && child->getName() != kBoxName) {
            child->removeFromParentAndCleanup(true);
        }
    }
}
