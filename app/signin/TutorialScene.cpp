// The tutorial's frame, paging and pages.
#include "app/signin/TutorialScene.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/signin/SignInServicesLive.h"
#include "app/widgets/BottomPaging.h"
#include "app/widgets/UITemplateLayout.h"

#include "engine/2d/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "engine/ui/UIImageView.h"

namespace {

constexpr float kPagingHeight = 50.0f;
constexpr float kCaptionHeight = 80.0f;
constexpr const char* kRebuildKey = "rebuild";

std::string textOf(int tag) {
    return Language::GetShowStringByKey(tag);
}

UITemplateLayout* caption(float width, int tag) {
    UITemplateLayout* block = UITemplateLayout::create();
    if (block != nullptr) {
        block->loadCenterLayout2(tess::Size(width, kCaptionHeight), textOf(tag), static_cast<int>(app_size_large));
    }
    return block;
}

UITemplateLayout* leftLine(float width, float height, int tag) {
    UITemplateLayout* line = UITemplateLayout::create();
    if (line != nullptr) {
        line->loadLeftLayout4(tess::Size(width, height), textOf(tag), 0);
    }
    return line;
}

UITemplateLayout* centredBlock(float width, float height, int tag, int fontSize) {
    UITemplateLayout* block = UITemplateLayout::create();
    if (block != nullptr) {
        block->loadCenterLayout2(tess::Size(width, height), textOf(tag), fontSize);
    }
    return block;
}

tess::ui::ImageView* picture(const char* file) {
    tess::ui::ImageView* image = tess::ui::ImageView::create(file);
    if (image != nullptr) {
        image->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    }
    return image;
}

// Size and position of a part that may be missing.
tess::Size sizeOf(tess::Node* node) {
    return node != nullptr ? node->getContentSize() : tess::Size(0, 0);
}

void place(tess::Node* node, float x, float y) {
    if (node != nullptr) {
        node->setPosition(tess::Vec2(x, y));
    }
}

void scale(tess::Node* node, float factor) {
    if (node != nullptr) {
        node->setScale(factor);
    }
}

void add(tess::Node* parent, tess::Node* child) {
    if (parent != nullptr && child != nullptr) {
        parent->addChild(child);
    }
}

} // namespace

TutorialScene::TutorialScene() {
    CUR_GIFT = 2;
}

int TutorialScene::heightBand(float height) {
    if (height > 1300) {
        return 1;
    }
    if (height > 1130) {
        return 2;
    }
    if (height > 900) {
        return 3;
    }
    return 4;
}

int TutorialScene::bandOffset(float height) {
    switch (heightBand(height)) {
    case 2:
        return static_cast<int>((height - 1130) / 2);
    case 3:
        return static_cast<int>((height - 900) / 2);
    default:
        return 0;
    }
}

TutorialScene* TutorialScene::create(tess::Size size, bool fromMenu) {
    auto* scene = new TutorialScene();
    if (!scene->init(size, fromMenu)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool TutorialScene::init(tess::Size size, bool fromMenu) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_fromMenu = fromMenu;
    if (!m_fromMenu) {
        netlink::session().changeRegisterServer();
    }
    setContentSize(size);
    const float width = size.width;
    const float height = size.height;

    tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround);
    if (background != nullptr) {
        background->setPosition(tess::Vec2(width / 2, height / 2));
        addChild(background, -1);
    }
    m_pagesLayout = tess::ui::Layout::create();
    m_pagesLayout->setContentSize(tess::Size(width, height - kFrameMargin));
    m_pagesLayout->setPosition(tess::Vec2(0, kFrameMargin / 2));
    addChild(m_pagesLayout, 0);
    tess::ui::Layout** pages[kPageCount] = {&m_pageLayout1, &m_pageLayout2, &m_pageLayout3, &m_pageLayout4,
                                            &m_pageLayout5};
    for (int i = 0; i < kPageCount; ++i) {
        tess::ui::Layout* page = tess::ui::Layout::create();
        page->setContentSize(m_pagesLayout->getContentSize());
        page->setPosition(tess::Vec2(i * m_pagesLayout->getContentSize().width, 0));
        m_pagesLayout->addChild(page, 0);
        *pages[i] = page;
    }
    m_paging = BottomPaging::create(tess::Size(width, kPagingHeight), kPageCount, 1);
    if (m_paging != nullptr) {
        m_paging->setAnchorPoint(tess::Vec2(0, 0));
        m_paging->setPosition(tess::Vec2(0, 30));
        addChild(m_paging, 0);
    }
    m_nextButton = tess::ui::Button::create();
    if (m_nextButton != nullptr) {
        m_nextButton->setTitleFontName(FONT_Regular);
        m_nextButton->setTitleFontSize(app_size_large);
        m_nextButton->setTitleText(textOf(kTextSkip));
        m_nextButton->setPosition(tess::Vec2(width - 100, 50));
        m_nextButton->addClickEventListener([this](tess::Ref* sender) { nextCallback(sender); });
        addChild(m_nextButton, 0);
    }
    showPag1();
    showPag2();
    showPag3();
    showPag4();
    showPag5();
    if (m_fromMenu && m_nextButton != nullptr) {
        m_nextButton->setTitleText(textOf(kTextDone));
        m_nextButton->setTitleColor(AppFontColor);
    }
    m_curPage = 1;
    showLayout(1);
    return true;
}

tess::ui::Layout* TutorialScene::pageLayout(int page) const {
    switch (page) {
    case 1: return m_pageLayout1;
    case 2: return m_pageLayout2;
    case 3: return m_pageLayout3;
    case 4: return m_pageLayout4;
    case 5: return m_pageLayout5;
    default: return nullptr;
    }
}

void TutorialScene::setButtonTitleForPage(int page) {
    if (m_nextButton != nullptr) {
        m_nextButton->setTitleText(textOf(page < kPageCount ? kTextSkip : kTextNext));
    }
}

void TutorialScene::showLayout(int page) {
    if (page >= 1 && page <= kPageCount && m_pagesLayout != nullptr) {
        const float width = m_pagesLayout->getContentSize().width;
        m_pagesLayout->runAction(
            tess::MoveTo::create(kPageMoveSeconds, tess::Vec2(-(page - 1) * width, kFrameMargin / 2)));
        m_curPage = page;
        if (!m_fromMenu && m_nextButton != nullptr) {
            setButtonTitleForPage(page);
            m_nextButton->setTitleColor(AppFontColor);
        }
    }
    if (m_paging != nullptr) {
        m_paging->changePage(m_curPage);
    }
}

void TutorialScene::nextCallback(tess::Ref* /*sender*/) {
    if (m_fromMenu) {
        GotoMainView();
        return;
    }
    rebuildLater([this] { showGift(); });
}

void TutorialScene::rebuildLater(const std::function<void()>& build) {
    // The click that asks for it comes from a button the rebuild removes.
    scheduleOnce([build](float) { build(); }, 0.0f, kRebuildKey);
}

// ----- Touches ---------------------------------------------------------------

void TutorialScene::onEnter() {
    tess::ui::Layout::onEnter();
    registerEvent();
    tess::log("TutorialScene: the tutorial is shown");
}

void TutorialScene::onExit() {
    tess::ui::Layout::onExit();
    removeEvent();
    m_requests.clear();
}

// The widget's own one-touch listener, swallowing what it takes, on this
// object's handlers (a cancelled touch ends like a lifted one).
void TutorialScene::registerEvent() {
    setTouchEnabled(true);
}

void TutorialScene::removeEvent() {
    setTouchEnabled(false);
}

bool TutorialScene::onTouchBegan(tess::Touch* touch, tess::Event* /*event*/) {
    if (m_swipeDisabled || touch == nullptr) {
        return false;
    }
    const tess::Vec2 point = convertTouchToNodeSpace(touch);
    const tess::Size size = getContentSize();
    if (point.y < 0 || point.y > size.height || point.x < 0 || point.x > size.width) {
        return false;
    }
    m_touchStart = point;
    return true;
}

void TutorialScene::onTouchMoved(tess::Touch* /*touch*/, tess::Event* /*event*/) {}

void TutorialScene::onTouchEnded(tess::Touch* touch, tess::Event* /*event*/) {
    if (touch == nullptr) {
        return;
    }
    const float dx = convertTouchToNodeSpace(touch).x - m_touchStart.x;
    if (dx > 0 && m_curPage > 1) {
        --m_curPage;
        showLayout(m_curPage);
    } else if (dx < 0 && m_curPage < kPageCount) {
        ++m_curPage;
        showLayout(m_curPage);
    }
}

void TutorialScene::onTouchCancelled(tess::Touch* touch, tess::Event* event) {
    onTouchEnded(touch, event);
}

// ----- Pages -----------------------------------------------------------------

void TutorialScene::showPag1() {
    m_curPage = 1;
    if (m_paging != nullptr) {
        m_paging->changePage(1);
    }
    tess::ui::Layout* page = m_pageLayout1;
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float hc = height - kFrameMargin;
    const float sb = STATUS_BAR_HEIGHT;
    const int band = heightBand(height);
    const float d = static_cast<float>(bandOffset(height));
    const float lineHeight = app_size_small + 3;
    const int smallFont = static_cast<int>(app_size_small) - 2;

    UITemplateLayout* t = caption(width, 52);
    UITemplateLayout* a = leftLine(width / 2, lineHeight, 53);
    tess::ui::ImageView* p1 = picture("pagicon1.png");
    UITemplateLayout* b = leftLine(width / 2, lineHeight, 54);
    tess::ui::ImageView* p4 = picture("pagicon4.png");
    UITemplateLayout* c = leftLine(width / 2, lineHeight, 55);
    for (tess::Node* part : {static_cast<tess::Node*>(t), static_cast<tess::Node*>(a), static_cast<tess::Node*>(p1),
                             static_cast<tess::Node*>(b), static_cast<tess::Node*>(p4), static_cast<tess::Node*>(c)}) {
        add(page, part);
    }
    setButtonTitleForPage(1);

    // The frame's indicator and button follow the band too.
    tess::Vec2 pagingAt(0, 20);
    tess::Vec2 buttonAt(width - 100, 40);
    if (band == 1) {
        pagingAt = tess::Vec2(0, 0.1f * hc);
        buttonAt = tess::Vec2(width - 100, 0.06f * hc);
    } else if (band == 2) {
        pagingAt = tess::Vec2(0, static_cast<float>(static_cast<int>(d) / 3 + 80));
        buttonAt = tess::Vec2(width - 100, static_cast<float>(static_cast<int>(d) / 2 + 50));
    } else if (band == 3) {
        pagingAt = tess::Vec2(0, static_cast<float>(static_cast<int>(d) / 2 + 20));
        buttonAt = tess::Vec2(width - 100, static_cast<float>(static_cast<int>(d) / 2 + 40));
    }
    place(m_paging, pagingAt.x, pagingAt.y);
    place(m_nextButton, buttonAt.x, buttonAt.y);

    const tess::Size ts = sizeOf(t);
    const tess::Size p1s = sizeOf(p1);
    const tess::Size p4s = sizeOf(p4);
    float ty = 0, ay = 0, p1y = 0, by = 0, p4y = 0;
    if (band == 1 || band == 2) {
        ty = band == 1 ? hc - 115 : hc - ts.height - sb;
        ay = band == 1 ? hc - 240 : ty - 40 - d;
        place(t, 0, ty);
        place(a, -5, ay);
        p1y = ay - 30 - p1s.height / 2;
        place(p1, p1s.width / 2 + 15, p1y);
        by = ay - (band == 1 ? 100 : 90);
        place(b, width / 2, by);
        p4y = by - 30 - p4s.height / 2;
        place(p4, width / 2 + p4s.width / 2 - 25, p4y);
        place(c, -20, p1y - p1s.height / 2 - 60);
        return;
    }
    for (UITemplateLayout* line : {a, b, c}) {
        if (line != nullptr) {
            line->setLeftLabelSize(smallFont);
        }
    }
    ty = band == 3 ? hc - ts.height - sb : hc - 80;
    ay = band == 3 ? ty - 40 - d : ty - 40;
    place(t, 0, ty);
    place(a, 0, ay);
    scale(p1, 0.8f);
    p1y = ay - 30 - 0.8f * p1s.height / 2;
    place(p1, p1s.width / 2, p1y);
    by = ay - 60;
    place(b, width / 2, by);
    scale(p4, 0.75f);
    place(p4, width / 2 + p4s.width / 2 - 25, by - 20 - 0.75f * p4s.height / 2);
    place(c, 0, p1y - 0.75f * p1s.height / 2 - 60);
}

namespace {

// Pages 2 and 3: a caption and one picture.
void buildPictureTutorialPage(tess::ui::Layout* page, float width, float height, int captionTag, const char* file) {
    const float hc = height - TutorialScene::kFrameMargin;
    const int band = TutorialScene::heightBand(height);
    UITemplateLayout* t = caption(width, captionTag);
    tess::ui::ImageView* image = picture(file);
    add(page, t);
    add(page, image);
    const tess::Size is = sizeOf(image);
    if (band == 1) {
        place(t, 0, hc - 115);
        place(image, width / 2, hc - 130 - is.height / 2);
        return;
    }
    const float ty = hc - sizeOf(t).height - STATUS_BAR_HEIGHT;
    const float factor = band == 2 ? 0.8f : band == 3 ? 0.7f : 0.6f;
    place(t, 0, ty);
    scale(image, factor);
    place(image, width / 2, ty - 40 - factor * is.height / 2);
}

float captionY(UITemplateLayout* t, float hc, int band) {
    return band == 1 ? hc - 115 : hc - sizeOf(t).height - STATUS_BAR_HEIGHT;
}

} // namespace

void TutorialScene::showPag2() {
    m_curPage = 2;
    if (m_paging != nullptr) {
        m_paging->changePage(2);
    }
    buildPictureTutorialPage(m_pageLayout2, getContentSize().width, getContentSize().height, 56, "pagicon3.png");
    setButtonTitleForPage(2);
}

void TutorialScene::showPag3() {
    m_curPage = 3;
    if (m_paging != nullptr) {
        m_paging->changePage(3);
    }
    buildPictureTutorialPage(m_pageLayout3, getContentSize().width, getContentSize().height, 57, "pagicon5.png");
    setButtonTitleForPage(3);
}

void TutorialScene::showPag4() {
    m_curPage = 4;
    if (m_paging != nullptr) {
        m_paging->changePage(4);
    }
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float hc = height - kFrameMargin;
    const int band = heightBand(height);
    const float d = static_cast<float>(bandOffset(height));
    UITemplateLayout* t = caption(width, 58);
    UITemplateLayout* a = centredBlock(width / 2 - 30, 50, 59, static_cast<int>(app_size_small));
    tess::ui::ImageView* p6 = picture("pagicon6.png");
    UITemplateLayout* b = centredBlock(width / 2, 50, 60, 25);
    tess::ui::ImageView* p7 = picture("pagicon7.png");
    for (tess::Node* part : {static_cast<tess::Node*>(t), static_cast<tess::Node*>(a), static_cast<tess::Node*>(p6),
                             static_cast<tess::Node*>(b), static_cast<tess::Node*>(p7)}) {
        add(m_pageLayout4, part);
    }
    setButtonTitleForPage(4);

    const tess::Size p6s = sizeOf(p6);
    const tess::Size p7s = sizeOf(p7);
    const float ty = captionY(t, hc, band);
    place(t, 0, ty);
    float ax = 0, ay = 0, bx = 0, by = 0;
    switch (band) {
    case 1:
        ax = 0;
        ay = hc - 250;
        place(p6, p6s.width / 2 + 15, ay - 30 - p6s.height / 2);
        bx = width / 2 - 20;
        by = ay - 100;
        place(p7, width / 2 + p7s.width / 2 - 25, by - 30 - p7s.height / 2);
        break;
    case 2:
        ax = -5;
        ay = ty - 70 - d;
        place(p6, p6s.width / 2 + 15, ay - 20 - p6s.height / 2);
        bx = width / 2 - 20;
        by = ay - 60;
        place(p7, width / 2 + p7s.width / 2 - 25, by - 20 - p7s.height / 2);
        break;
    case 3:
        ax = 0;
        ay = ty - 50 - d;
        scale(p6, 0.8f);
        place(p6, p6s.width / 2, ay - 30 - 0.8f * p6s.height / 2);
        bx = width / 2;
        by = ay - 60;
        scale(p7, 0.75f);
        place(p7, width / 2 + p7s.width / 2 - 25, by - 20 - 0.75f * p7s.height / 2);
        break;
    default:
        ax = -5;
        ay = ty - 60;
        scale(p6, 0.8f);
        place(p6, p6s.width / 2 + 15, ay - 20 - 0.8f * p6s.height / 2);
        bx = width / 2 - 20;
        by = ay - 40;
        scale(p7, 0.75f);
        place(p7, width / 2 + p7s.width / 2 - 25, by - 20 - 0.75f * p7s.height / 2);
        break;
    }
    // The pictures hang from A and B, which are placed first in each band.
    place(a, ax, ay);
    place(b, bx, by);
}

void TutorialScene::showPag5() {
    m_curPage = 5;
    if (m_paging != nullptr) {
        m_paging->changePage(5);
    }
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    const float hc = height - kFrameMargin;
    const int band = heightBand(height);
    const float d = static_cast<float>(bandOffset(height));
    UITemplateLayout* t = caption(width, 61);
    tess::ui::ImageView* p9 = picture("pagicon9.png");
    UITemplateLayout* b = centredBlock(width / 2, 50, 62, 25);
    tess::ui::ImageView* p8 = picture("pagicon8.png");
    for (tess::Node* part : {static_cast<tess::Node*>(t), static_cast<tess::Node*>(p9), static_cast<tess::Node*>(b),
                             static_cast<tess::Node*>(p8)}) {
        add(m_pageLayout5, part);
    }
    setButtonTitleForPage(5);

    const tess::Size p9s = sizeOf(p9);
    const tess::Size p8s = sizeOf(p8);
    const float ty = captionY(t, hc, band);
    place(t, 0, ty);
    float by = 0;
    switch (band) {
    case 1:
        place(p9, p9s.width / 2 + 15, hc - 270 - p9s.height / 2);
        by = hc - 340;
        place(b, width / 2, by);
        place(p8, width / 2 + p8s.width / 2 - 25, by - 30 - p8s.height / 2);
        break;
    case 2:
        place(p9, p9s.width / 2 + 15, ty - 70 - d - p9s.height / 2);
        by = ty - 140;
        place(b, width / 2 - 20, by);
        place(p8, width / 2 + p8s.width / 2 - 25, by - 30 - p8s.height / 2);
        break;
    default: {
        scale(p9, 0.8f);
        const float p9Top = band == 3 ? ty - 50 - d : ty - 60;
        place(p9, p9s.width / 2 + 15, p9Top - 0.8f * p9s.height / 2);
        by = band == 3 ? ty - 100 - d : ty - 100;
        place(b, width / 2 - 20, by);
        scale(p8, 0.75f);
        place(p8, width / 2 + p8s.width / 2 - 25, by - 20 - 0.7f * p8s.height / 2);
        break;
    }
    }
}

void TutorialScene::askThroughSession(uint8_t cmd, const std::string& payload, int crypto) {
    (void)m_requests.ask(signin::queuedRequest(cmd, payload, crypto),
                         [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, signin::signInWait());
}

void TutorialScene::onServerFrameEvent(const netlink::Reply& reply) {
    signin::handleSignInFrame(*this, *signin::SignInServicesLive::getInstance(), reply);
}
