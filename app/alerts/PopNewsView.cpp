/*
 * Builds and runs a modal message box. showNews finds the running scene, create makes the view,
 * and loadLayout measures the wrapped text first, because its height h places the title above the
 * box and the buttons below it. The three buttons and the touch listener all end in answer, which
 * lets the first answer through and drops later ones. onEnter registers the listener; answer or
 * onExit takes it away.
 */
#include "app/alerts/PopNewsView.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

const tess::Color3B kTextGrey(106, 106, 106);
const tess::Color4B kTextGrey4B(106, 106, 106, 255);
// Applied to the buttons that have a background image; it shrinks the title along with the plate.
constexpr float kButtonScale = 0.85f;

// Passes on a null from UIUtils::createLayout, so callers test the result. Without white no fill
// is set here and the panel is a plain holder for other nodes.
tess::ui::Layout* panel(tess::Size size, bool white) {
    tess::ui::Layout* layout = UIUtils::createLayout(size);
    if (layout != nullptr && white) {
        layout->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
        layout->setBackGroundColor(tess::Color3B::WHITE);
    }
    return layout;
}

} // namespace

// The actions are moved into create, so the view owns them from then on. If the view cannot be
// made, nothing is shown and none of them runs.
void PopNewsView::showNews(const std::string& title, const std::string& content, Action later, Action ok,
                           Action done) {
    tess::Director* director = tess::Director::getInstance();
    tess::Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    if (scene == nullptr) {
        return;
    }
    if (PopNewsView* view = create(title, content, std::move(later), std::move(ok), std::move(done))) {
        view->setName(kName);
        scene->addChild(view, kZOrder);
        tess::log("PopNewsView: showing the message \"%s\"", title.c_str());
    }
}

// The returned view has no parent and belongs to the autorelease pool, so the caller must add it
// to a node or retain it before the pool is drained. A view whose init fails is deleted directly,
// as it has not entered the pool yet.
PopNewsView* PopNewsView::create(const std::string& title, const std::string& content, Action later, Action ok,
                                 Action done) {
    auto* view = new (std::nothrow) PopNewsView();
    if (view == nullptr || !view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->loadLayout(title, content, std::move(later), std::move(ok), std::move(done));
    return view;
}

bool PopNewsView::init() { return Layout::init(); }

void PopNewsView::loadLayout(const std::string& title, const std::string& news, Action later, Action ok,
                             Action done) {
    const tess::Size window = WINSIZE;
    setContentSize(window);
    // The server's text, as far as its scrolling box shows it.
    const std::string content = shown::bounded(news, shown::kMaxScrolledCharacters);
    tess::log("%s", content.c_str());
    // Stored before anything that can fail: if the base panel is missing the pop-up stays empty,
    // but a touch still closes it through the "Later" action.
    m_laterCallback = std::move(later);
    m_okCallback = std::move(ok);
    m_doneCallback = std::move(done);

    const float w = window.width - kSideRoom;
    // The height of 100 only fixes the origin. The panel is centred in the window, so its local y
    // of 50 is the window's middle, and the box and title are placed from that 50.
    tess::ui::Layout* base = panel(tess::Size(w, 100), false);
    if (base == nullptr) {
        return;
    }
    base->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    base->setPosition(tess::Vec2(window.width / 2, window.height / 2));
    addChild(base);

    // The box is exactly as high as the text wrapped at 90 % of its width.
    float textHeight = 0;
    if (tess::Label* measure = tess::Label::createWithTTF(content, FONT_Regular, app_size_small,
                                                         tess::Size(w * 0.9f, 0), tess::TextHAlignment::LEFT,
                                                         tess::TextVAlignment::TOP)) {
        textHeight = measure->getContentSize().height;
    }
    float h = textHeight;
    m_listView = tess::ui::ListView::create();
    if (m_listView != nullptr) {
        m_listView->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
        m_listView->setContentSize(tess::Size(w, h));
        m_listView->setBackGroundImage("pub_bu_whitee.png");
        m_listView->setBackGroundImageScale9Enabled(true);
        // White beneath the plate too: a one-line box is lower than the
        // plate's corners, which would leave dark notches at its ends.
        m_listView->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
        m_listView->setBackGroundColor(tess::Color3B::WHITE);
        m_listView->setGravity(tess::ui::ListView::Gravity::CENTER_HORIZONTAL);
        m_listView->setBounceEnabled(false);
        if (tess::ui::Text* message = tess::ui::Text::create(content, FONT_Regular, app_size_small)) {
            // Fixed to the measured size instead of adapting to the text, so the message wraps at
            // the width the measuring label used.
            message->ignoreContentAdaptWithSize(false);
            message->setTextAreaSize(tess::Size(w * 0.9f, textHeight));
            message->setContentSize(tess::Size(w * 0.9f, textHeight));
            message->setTextColor(kTextGrey4B);
            message->setTextHorizontalAlignment(tess::TextHAlignment::LEFT);
            message->setTextVerticalAlignment(tess::TextVAlignment::TOP);
            message->setAnchorPoint(tess::Vec2(0, 0.5f));
            m_listView->pushBackCustomItem(message);
        }
        m_listView->refreshView();
        m_listView->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        m_listView->setPosition(tess::Vec2(w / 2, 50));
        base->addChild(m_listView);
        // For long text the box shrinks to the limit while the message keeps its full height, so
        // the list scrolls. h is lowered as well because the title and buttons are placed from it.
        // With a window height of 1920 and the two bars taking 140 together, the limit is 1920 -
        // 140 - 230 = 1550.
        const float limit = window.height - fTopBarHeight - STATUS_BAR_HEIGHT - kCapRoom;
        if (h > limit) {
            h = limit;
            m_listView->setContentSize(tess::Size(w, limit));
            m_listView->setBounceEnabled(true);
        }
    }

    if (tess::ui::Layout* titlePanel = panel(tess::Size(w, kTitleHeight), true)) {
        titlePanel->setAnchorPoint(tess::Vec2(0.5f, 0));
        // The bottom edge meets the box's top edge. With h = 200 it lies at local y 150, which is
        // 100 above the window's middle.
        titlePanel->setPosition(tess::Vec2(w / 2, 50 + h / 2));
        const std::string shown = UIUtils::cutStrByLength(title, FONT_Regular, static_cast<int>(app_size_large), w * 0.9f);
        m_titleText = tess::ui::Text::create(shown, FONT_Regular, app_size_large);
        if (m_titleText != nullptr) {
            m_titleText->setTextColor(kTextGrey4B);
            m_titleText->setTextHorizontalAlignment(tess::TextHAlignment::CENTER);
            m_titleText->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
            m_titleText->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            m_titleText->setPosition(tess::Vec2(w * 0.5f, kTitleHeight / 2));
            titlePanel->addChild(m_titleText);
        }
        base->addChild(titlePanel);
    }

    if (tess::ui::Layout* buttons = panel(tess::Size(w, kButtonsHeight), true)) {
        buttons->setLayoutType(tess::ui::Layout::Type::ABSOLUTE);
        buttons->setAnchorPoint(tess::Vec2(0.5f, 1));
        // The buttons go into the pop-up itself, not the base panel, so this is in window
        // coordinates: the top edge at the middle less h / 2, where the box ends.
        buttons->setPosition(tess::Vec2(window.width * 0.5f, window.height * 0.5f - h / 2));
        // In a window 1080 wide, w is 1000 and each side button is 460 wide; the 0.85 scale draws
        // it 391 wide, centred in its half of the panel.
        const tess::Size side(w * 0.5f - 40, 80);
        m_okButton = makeButton("pop-button-bg-icon.png", kOkTitle, side, app_size_large, tess::Vec2(w * 0.75f, 80),
                                &m_okCallback);
        m_laterButton = makeButton("pop-button-bg-icon.png", kLaterTitle, side, app_size_large,
                                   tess::Vec2(w * 0.25f, 80), &m_laterCallback);
        m_doneButton = makeButton("", kDoneTitle, tess::Size(w * 0.5f, 20), app_size_small + 4,
                                  tess::Vec2(w * 0.5f, 23), &m_doneCallback);
        for (tess::ui::Button* button : {m_okButton, m_laterButton, m_doneButton}) {
            if (button != nullptr) {
                buttons->addChild(button);
            }
        }
        addChild(buttons);
    }
}

// The action is passed by address and read at the click, so it must point to a member of this
// view, not to a caller's temporary. The title also becomes the node's name. An empty image gives
// a bare text button that stays unscaled.
tess::ui::Button* PopNewsView::makeButton(const std::string& image, const std::string& title, tess::Size size,
                                          float fontSize, tess::Vec2 position, Action* action) {
    tess::ui::Button* button = image.empty() ? tess::ui::Button::create() : tess::ui::Button::create(image);
    if (button == nullptr) {
        return nullptr;
    }
    button->setScale9Enabled(true);
    button->setContentSize(size);
    if (!image.empty()) {
        button->setScale(kButtonScale);
    }
    button->setTitleText(title);
    button->setTitleFontName(FONT_Regular);
    button->setTitleFontSize(fontSize);
    button->setTitleColor(kTextGrey);
    button->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    button->setPosition(position);
    button->setName(title);
    button->addClickEventListener([this, action](tess::Ref*) { answer(action); });
    return button;
}

void PopNewsView::answer(Action* action) {
    if (m_answered) {
        return;
    }
    // Set before the action runs, so an action that leads back here does nothing the second time.
    m_answered = true;
    // The action may remove the view or replace the scene; without this reference the calls after
    // it could run on a deleted object.
    tess::RefPtr<PopNewsView> keep(this); // alive until the action and the removal are done
    const Action chosen = *action;
    // Done before the action, so the pop-up no longer swallows touches while the caller's code
    // runs.
    removeEvent();
    if (chosen) {
        chosen();
    }
    removeFromParent();
}

void PopNewsView::removeLayout() { answer(&m_laterCallback); }

void PopNewsView::onEnter() {
    Layout::onEnter();
    registerEvent();
}

// Covers leaving the stage without an answer, such as a scene change: the listener goes and no
// action runs.
void PopNewsView::onExit() {
    Layout::onExit();
    removeEvent();
}

void PopNewsView::registerEvent() {
    m_touchListener = tess::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing keeps it from what lies beneath, which makes
    // the box modal. The listener is registered by scene-graph position, so the controls in front
    // are offered a touch before it.
    m_touchListener->onTouchBegan = [](tess::Touch*, tess::Event*) { return true; };
    m_touchListener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    m_touchListener->onTouchEnded = [this](tess::Touch*, tess::Event*) { removeLayout(); };
    tess::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, this);
}

void PopNewsView::removeEvent() {
    // The null pointer marks that nothing is registered, so the second call, from onExit after an
    // answer, does nothing.
    if (m_touchListener != nullptr) {
        tess::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, false);
        m_touchListener = nullptr;
    }
}
