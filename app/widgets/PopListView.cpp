/*
 * Shows a modal box with a list and, as asked, a title bar and one or two buttons, and sees to it
 * that the box closes in a fixed order. A picked row, a button and a touch on the view lead to
 * removeLayout, which does the close work, calls the remove callback and takes the view off the
 * tree. While on the stage, a view outside a page is tied to one, and pageLeftStage drops its
 * callbacks when that page goes. The views for pages, the view being answered and the work for the
 * next box are shared by the views through file-level variables.
 */
#include "app/widgets/PopListView.h"

#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/PopListItem.h"
#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/UIImageView.h"

#include <algorithm>
#include <iterator>

using tess::ui::Button;
using tess::ui::ImageView;
using tess::ui::Layout;
using tess::ui::ListView;
using tess::ui::Text;
using tess::ui::Widget;

const tess::Color3B PopListView::kButtonTitleColor(106, 106, 106);

namespace {
constexpr float kTitleTextHeight = 0.3f;  // of the title bar's height
constexpr float kTitleWrap = 0.9f;        // of the title bar's width
constexpr float kTitlePadding = 20.0f;
constexpr float kTitleOverlap = 10.0f;    // message layout: the bar overlaps the list
constexpr float kPlateHeight = 100.0f;    // the backing plates of the two-button type
constexpr int kBackingZOrder = -1;        // under the list and the buttons

// The views on the stage that answer for a page, in the order they came.
std::vector<PopListView*> s_viewsForPages;
// The view whose button or close is being answered now (the innermost), or null.
PopListView* s_answering = nullptr;
// The close work owed to the next message box made (CloseWorkForNextBox).
PopListView::CloseWork* s_workForNextBox = nullptr;

// The page at or above node, or null.
BaseLayout* pageAt(tess::Node* node) {
    // The search starts at node itself, so a page passed in directly is its own answer, and a null
    // node gives null.
    for (; node != nullptr; node = node->getParent()) {
        if (auto* page = dynamic_cast<BaseLayout*>(node)) {
            return page;
        }
    }
    return nullptr;
}

// The view being answered for the length of a callback.
class Answering {
public:
    // Answers nest: if box B is answered inside a callback of box A, s_answering goes from null to
    // A, to B, back to A and back to null.
    explicit Answering(PopListView* view) : m_saved(s_answering) { s_answering = view; }
    ~Answering() { s_answering = m_saved; }
    // A copy would put the saved view back a second time, at the wrong moment.
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

private:
    PopListView* m_saved;
};
} // namespace

PopListView* PopListView::create() {
    auto* view = new PopListView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

PopListView* PopListView::create(PopListType type, bool haveTitle, std::string title, bool fixedPriority) {
    auto* view = new PopListView();
    if (!view->init(type, haveTitle, fixedPriority)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    // The title can be set only after init, which makes the label and the bar that setTitleText
    // measures.
    if (haveTitle) {
        view->setTitleText(title);
    }
    return view;
}

// For a view destroyed while still tied to a page: s_viewsForPages holds plain pointers, so the
// entry must not outlive the view. After onExit this does nothing.
PopListView::~PopListView() { forgetPage(); }

bool PopListView::init() {
    if (!Layout::init()) {
        return false;
    }
    m_windowSize = WINSIZE;
    setContentSize(m_windowSize);
    // This form dims the screen below with its own half-covering black; the form with a type sets
    // no background.
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor(tess::Color3B::BLACK);
    setBackGroundColorOpacity(kDimOpacity);
    loadLayout();
    return true;
}

bool PopListView::init(PopListType type, bool haveTitle, bool fixedPriority) {
    if (!Layout::init()) {
        return false;
    }
    // These have to be set before loadLayout, which reads them to decide which bars to build and
    // how much height the list keeps.
    m_popListType = type;
    m_isHaveTitle = haveTitle;
    m_isFixedPriority = fixedPriority;
    m_windowSize = WINSIZE;
    setContentSize(m_windowSize);
    loadLayout();
    return true;
}

Button* PopListView::makeButton(const std::string& image, const std::string& title, tess::Size size,
                                tess::Vec2 position) {
    Button* button = Button::create(image, "", "", Widget::TextureResType::LOCAL);
    if (!button) {
        return nullptr;
    }
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setTitleText(title);
    button->setTitleColor(kButtonTitleColor);
    button->setPosition(position);
    addChild(button);
    return button;
}

// The list starts at the window's height less kBarHeight and gives up another kBarHeight each for
// the title and the buttons. A window 1000 high with both leaves the list 1000 - 3 * kBarHeight.
void PopListView::loadLayout() {
    const float width = m_windowSize.width;
    const float height = m_windowSize.height;
    m_boxWidth = popBoxWidth();
    setLocalZOrder(kLocalZOrder);

    m_listView = ListView::create();
    if (!m_listView) {
        // Without a list there is nothing to place the rest against, so the title and the buttons
        // stay null and later methods skip them.
        return;
    }
    m_listView->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
    // With the anchor in the middle, a change of height moves the upper and the lower edge by half
    // of it each and leaves the centre where it is.
    m_listView->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    m_listView->setPosition(tess::Vec2(width / 2, height / 2));
    m_listView->setContentSize(tess::Size(m_boxWidth, height - kBarHeight));
    m_listView->addEventListener(
        [this](tess::Ref* sender, ListView::EventType type) { listTouchEvent(sender, type); });
    m_listView->setBackGroundImageScale9Enabled(true);
    m_listView->setBackGroundImage("pub_bu_whitee.png", Widget::TextureResType::LOCAL);
    addChild(m_listView);

    if (m_isHaveTitle) {
        const tess::Size list = m_listView->getContentSize();
        m_listView->setContentSize(tess::Size(list.width, list.height - kBarHeight));
        m_titleLayout = Layout::create();
        m_titleLayout->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        m_titleLayout->setBackGroundColorType(BackGroundColorType::SOLID);
        m_titleLayout->setBackGroundColor(tess::Color3B::WHITE);
        m_titleLayout->setContentSize(tess::Size(m_listView->getContentSize().width, kBarHeight));
        addChild(m_titleLayout);

        m_titleText = Text::create("", FONT_Regular, app_size_large);
        m_titleText->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        m_titleText->setTextHorizontalAlignment(tess::TextHAlignment::CENTER);
        m_titleText->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
        m_titleText->setColor(tess::Color3B::BLACK);
        const tess::Size bar = m_titleLayout->getContentSize();
        m_titleText->setPosition(tess::Vec2(bar.width / 2, bar.height * kTitleTextHeight));
        m_titleLayout->addChild(m_titleText);

        const tess::Vec2 listPosition = m_listView->getPosition();
        const float listHeight = m_listView->getContentSize().height;
        m_titleLayout->setPosition(tess::Vec2(width / 2, listPosition.y + listHeight / 2 + bar.height / 2));
    }

    if (m_popListType != POP_LIST_TYPE_NONE) {
        const tess::Size list = m_listView->getContentSize();
        m_listView->setContentSize(tess::Size(list.width, list.height - kBarHeight));
        const float listWidth = m_listView->getContentSize().width;
        // Taken after the list has shrunk: half a bar below its lower edge is the centre of a
        // button that touches it.
        const float buttonY =
            m_listView->getPosition().y - m_listView->getContentSize().height / 2 - kBarHeight / 2;
        switch (m_popListType) {
        case POP_LIST_TYPE_OK:
            // A lone OK is the left button and its click reports BUTTON_LEFT, whereas with two
            // buttons OK is the right one and reports BUTTON_RIGHT. A callback that reads the type
            // has to know which kind of box it serves.
            m_leftButton = makeButton("Edit_box1.png", "OK", tess::Size(listWidth, kBarHeight),
                                      tess::Vec2(width / 2, buttonY));
            break;
        case POP_LIST_TYPE_CANCEL:
            m_rightButton = makeButton("Edit_box1.png", "Cancel", tess::Size(listWidth, kBarHeight),
                                       tess::Vec2(width / 2, buttonY));
            break;
        case POP_LIST_TYPE_OK_CANCEL: {
            const float margin = static_cast<float>(UI_MARGIN);
            // The three gaps come out equal to the margin. For a list 560 wide and a margin of 20
            // the buttons are 250 wide with centres 135 from the middle, so they reach from 10 to
            // 260 on either side, 20 short of the list's edge at 280.
            const tess::Size size(listWidth / 2 - 1.5f * margin, kBarHeight);
            m_rightButton = makeButton("pop-button-bg-icon.png", "OK", size,
                                       tess::Vec2(width / 2 + listWidth / 4 - 0.25f * margin, buttonY));
            auto addPlate = [&](Button* button, float x) {
                if (!button) {
                    return;
                }
                ImageView* plate = ImageView::create("pub_bu_whitee.png", Widget::TextureResType::LOCAL);
                plate->setScale9Enabled(true);
                plate->setContentSize(tess::Size(listWidth / 2, kPlateHeight));
                plate->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_TOP);
                // In the button's own coordinates: the plate hangs down from the button's top
                // edge. The quarter margin in x undoes the button's shift, so the two plates, each
                // half the list wide, meet in the middle.
                plate->setPosition(tess::Vec2(x, kBarHeight));
                button->addChild(plate, -1);
            };
            addPlate(m_rightButton, size.width / 2 + 0.25f * margin);
            m_leftButton = makeButton("pop-button-bg-icon.png", "Cancel", size,
                                      tess::Vec2(width / 2 - listWidth / 4 + 0.25f * margin, buttonY));
            addPlate(m_leftButton, size.width / 2 - 0.25f * margin);
            break;
        }
        default:
            break;
        }
    }

    for (Button* button : {m_leftButton, m_rightButton}) {
        if (!button) {
            continue;
        }
        button->setScale9Enabled(true);
        button->setZoomScale(0);
    }
    // The backing is made after the buttons, because placeBacking measures how far down they
    // reach.
    if (m_leftButton || m_rightButton) {
        m_backing = ImageView::create("pub_bu_whitee.png", Widget::TextureResType::LOCAL);
        if (m_backing) {
            m_backing->setScale9Enabled(true);
            m_backing->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_TOP);
            addChild(m_backing, kBackingZOrder);
            placeBacking();
        }
    }
    if (m_leftButton) {
        m_leftButton->addClickEventListener([this](tess::Ref* sender) { leftBtnEvent(sender); });
    }
    if (m_rightButton) {
        m_rightButton->addClickEventListener([this](tess::Ref* sender) { rightBtnEvent(sender); });
    }
    // The height left once the bars have taken theirs is the cap that updateListViewSize keeps to,
    // so this has to be the last step.
    m_maxListHeight = static_cast<int>(m_listView->getContentSize().height);
}

void PopListView::onEnter() {
    Layout::onEnter();
    registerEvent();
    // takePage looks at the parents, so it belongs here, where the view is already in the tree,
    // and not in init.
    takePage();
}

void PopListView::onExit() {
    m_stageMark.left();
    forgetPage();
    Layout::onExit();
    removeEvent();
    // Work still here means the box went without a button or removeLayout having closed it; those
    // two empty m_closeWork first. It is told false for that reason.
    if (m_closeWork) {
        doCloseWork(false);
    }
}

// ----- Close work -------------------------------------------------------------

namespace {
// Set once the program ends: no next frame comes for a close work to wait for.
bool s_programEnds = false;
} // namespace

// Walks the tree with its own stack instead of recursion. root itself is not tested, and the
// search does not go into a view it has found. The references keep the views alive while the
// caller removes them.
std::vector<tess::RefPtr<PopListView>> PopListView::openViewsUnder(tess::Node* root) {
    std::vector<tess::RefPtr<PopListView>> open;
    std::vector<tess::Node*> pending;
    if (root != nullptr) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        tess::Node* node = pending.back();
        pending.pop_back();
        for (tess::Node* child : node->getChildren()) {
            if (auto* view = dynamic_cast<PopListView*>(child)) {
                open.emplace_back(view);
            } else {
                pending.push_back(child);
            }
        }
    }
    return open;
}

void PopListView::endWithTheProgram(tess::Node* root) {
    // Set before the removals: each one runs onExit, and doCloseWork then does the work at once
    // rather than handing it to a next frame.
    s_programEnds = true;
    for (const tess::RefPtr<PopListView>& view : openViewsUnder(root)) {
        // Removing an earlier view may already have taken this one off the tree.
        if (view->getParent() != nullptr) {
            view->removeFromParent();
        }
    }
}

void PopListView::doCloseWork(bool closed) {
    // Moved out before it runs, so the work is done once even if it leads back here or removes the
    // view. The member is then cleared explicitly, since a moved-from std::function need not be
    // empty.
    CloseWork work = std::move(m_closeWork);
    m_closeWork = nullptr;
    if (!work) {
        return;
    }
    if (closed) {
        work(true);
        return;
    }
    if (s_programEnds) {
        tess::log("PopListView: \"%s\" ends with the program unread; its own work is done now", getName().c_str());
        work(false);
        return;
    }
    // Taken away while the tree is being changed (a scene switch, say): the
    // work waits for the next frame, where it may change scenes itself.
    tess::Director::getInstance()->getScheduler()->performFunctionInMainThread([work, name = getName()] {
        // The work and the name were copied into the lambda, because the view may be destroyed
        // before it runs.
        tess::log("PopListView: \"%s\" went unread; its own work is done all the same", name.c_str());
        work(false);
    });
}

PopListView::CloseWorkForNextBox::CloseWorkForNextBox(CloseWork work) : m_saved(std::move(work)) {
    TESS_CHECK(s_workForNextBox == nullptr, "one close work for the next box at a time");
    // The static points into this object, which therefore has to live until the box is made; the
    // destructor takes the pointer back.
    s_workForNextBox = &m_saved;
}

PopListView::CloseWorkForNextBox::~CloseWorkForNextBox() {
    // The pointer may already be null after take, or belong to another object, and is then left
    // alone.
    if (s_workForNextBox == &m_saved) {
        s_workForNextBox = nullptr;
    }
}

PopListView::CloseWork PopListView::CloseWorkForNextBox::take() {
    if (s_workForNextBox == nullptr) {
        return nullptr;
    }
    // Handing the work over clears the pointer, so a second box made in the same scope gets none.
    CloseWork work = std::move(*s_workForNextBox);
    s_workForNextBox = nullptr;
    return work;
}

// ----- The page the view is for ---------------------------------------------------

void PopListView::openFor(tess::Node* node) { m_openedFor = pageAt(node); }

// Chooses the page the view goes with, in this order: the one given to openFor if it is running,
// the page of the box being answered if that is running, and the screen on top. With none of them
// the view stays untied and pageLeftStage passes it by.
void PopListView::takePage() {
    auto* asked = dynamic_cast<BaseLayout*>(m_openedFor.get());
    // The request counts for one entry; a view put on the stage again later chooses afresh.
    m_openedFor.reset();
    if (m_page != nullptr || pageAt(getParent()) != nullptr) {
        return; // inside its page, it leaves with it
    }
    BaseLayout* page = asked != nullptr && asked->isRunning() ? asked : nullptr;
    if (page == nullptr && s_answering != nullptr) {
        // Opened from a box's answer: for that box's page while it stays.
        page = s_answering->m_page != nullptr ? s_answering->m_page : pageAt(s_answering->getParent());
        if (page != nullptr && !page->isRunning()) {
            page = nullptr;
        }
    }
    if (page == nullptr) {
        page = BaseLayout::screenOnTop();
    }
    if (page == nullptr) {
        return;
    }
    m_page = page;
    s_viewsForPages.push_back(this);
}

// Can be called repeatedly: onExit, pageLeftStage and the destructor all come here, and m_page
// being null marks that the entry is already gone.
void PopListView::forgetPage() {
    if (m_page == nullptr) {
        return;
    }
    m_page = nullptr;
    s_viewsForPages.erase(std::remove(s_viewsForPages.begin(), s_viewsForPages.end(), this), s_viewsForPages.end());
}

// m_closeWork is left in place on purpose: it is still owed when the page goes, and onExit does
// it.
void PopListView::dropCallbacks() {
    // A callback running now holds its own copy.
    m_buttonCallback = nullptr;
    m_leftButtonCallback = nullptr;
    m_rightButtonCallback = nullptr;
    m_removeCallback = nullptr;
}

void PopListView::pageLeftStage(BaseLayout* page) {
    // Collected first, because forgetPage erases from s_viewsForPages and would upset a loop over
    // it. The references keep a view alive if removing another one releases it.
    std::vector<tess::RefPtr<PopListView>> views;
    for (PopListView* view : s_viewsForPages) {
        if (view->m_page == page) {
            views.emplace_back(view);
        }
    }
    for (const tess::RefPtr<PopListView>& view : views) {
        // The callbacks go before the view does, so nothing can call into the page that has left.
        view->forgetPage();
        view->dropCallbacks();
        if (view->m_onlyTells && view->m_closing) {
            continue; // its own OK or close left the page: the box goes as it closes
        }
        if (view->m_onlyTells) {
            tess::log("PopListView: the page of \"%s\" has left the stage; the box stays, its callback dropped",
                      view->getName().c_str());
        } else if (view->getParent() != nullptr) {
            tess::log("PopListView: \"%s\" goes with the page it was opened for", view->getName().c_str());
            view->removeFromParentAndCleanup(true);
        }
    }
}

void PopListView::registerEvent() {
    m_touchListener = tess::EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    // The flag is read as a touch begins, not when the listener is made, so a change while the box
    // is open counts from the next touch on.
    m_touchListener->onTouchBegan = [this](tess::Touch*, tess::Event*) { return m_isSwallowTouch; };
    m_touchListener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    m_touchListener->onTouchEnded = [this](tess::Touch*, tess::Event*) { removeLayout(); };
    tess::EventDispatcher* dispatcher = tess::Director::getInstance()->getEventDispatcher();
    if (m_isFixedPriority) {
        dispatcher->addEventListenerWithFixedPriority(m_touchListener, kFixedPriority);
    } else {
        dispatcher->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    }
}

void PopListView::removeEvent() {
    tess::EventDispatcher* dispatcher = tess::Director::getInstance()->getEventDispatcher();
    // The branch must be the one registerEvent took, so m_isFixedPriority has to keep its value
    // while the view is on the stage.
    if (m_isFixedPriority) {
        if (m_touchListener) {
            dispatcher->removeEventListener(m_touchListener);
        }
    } else {
        dispatcher->removeEventListenersForTarget(this, false);
    }
    m_touchListener = nullptr;
}

void PopListView::pushbackShowString(std::string text) {
    // The item is given the bounded text and returns that from getString, so a pushed row is
    // matched by its bounded form.
    PopListItem* item = PopListItem::create(shown::bounded(text));
    if (item) {
        pushbackItem(item);
    }
}

void PopListView::pushbackItem(Widget* widget) {
    TESS_CHECK(widget != nullptr, "PopListView::pushbackItem needs a widget");
    // A plain pointer beside the list's own child; the position here is the index that
    // setCurSelItemIndex takes.
    m_itemList.push_back(widget);
    if (m_listView) {
        m_listView->pushBackCustomItem(widget);
    }
}

// With rows set by setRows this gives just the widgets built now, so a position in the result is
// no row index: with rows 20 to 29 built, entry 0 is row 20.
std::vector<Widget*> PopListView::getItemList() const {
    if (!m_rowsOnView) {
        return m_itemList;
    }
    std::vector<Widget*> built;
    for (size_t index = m_rowsOnView->firstBuilt(); index < m_rowsOnView->endBuilt(); ++index) {
        if (Widget* row = m_rowsOnView->rowAt(index)) {
            built.push_back(row);
        }
    }
    return built;
}

void PopListView::setRows(std::vector<Row> rows) {
    if (!m_listView) {
        return;
    }
    // The rows and the ticks are replaced before fill, since makeRow reads both. Ticks are kept by
    // index, and old ones would land on unrelated rows.
    m_rows = std::move(rows);
    m_ticked.clear();
    if (!m_rowsOnView) {
        m_rowsOnView = std::make_unique<widgets::RowsOnView>();
    }
    m_rowsOnView->fill(
        m_listView, m_rows.size(), [](size_t) { return PopListItem::kRowHeight; },
        [this](size_t index) { return makeRow(index); });
}

void PopListView::appendRows(std::vector<Row> more) {
    // Rows can be appended only after setRows. They go at the end, so the indexes in m_ticked stay
    // right.
    if (!m_rowsOnView || more.empty()) {
        return;
    }
    const size_t added = more.size();
    m_rows.insert(m_rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    m_rowsOnView->append(added, [](size_t) { return PopListItem::kRowHeight; });
}

Widget* PopListView::makeRow(size_t index) {
    const Row& row = m_rows[index];
    PopListItem* item = PopListItem::create(row.text);
    if (item) {
        item->setName(row.name);
        item->setTag(row.tag);
        // A row's widget can be built anew as the list moves, so its tick comes from the index and
        // not from an earlier widget.
        item->setSelStatus(rowTicked(index));
    }
    return item;
}

void PopListView::tickRow(size_t index) {
    // Noted by index first, so a row that is not built now shows its tick once makeRow builds it.
    // The callers make sure that m_rowsOnView exists.
    m_ticked.insert(index);
    if (auto* item = dynamic_cast<PopListItem*>(m_rowsOnView->rowAt(index))) {
        item->setSelStatus(true);
    }
}

// Shrinks the list to its rows, up to m_maxListHeight. With rows of 70 and a cap of 500, three
// rows give 210; with 5000 rows the loop ends after the eighth, at 560, and the height becomes
// 500.
void PopListView::updateListViewSize() {
    if (!m_listView) {
        return;
    }
    int sum = 0;
    if (m_rowsOnView) {
        // As the pushed rows sum, up to the cap: the rows past it add nothing.
        for (size_t index = 0; index < m_rows.size() && sum <= m_maxListHeight; ++index) {
            sum = static_cast<int>(static_cast<float>(sum) + PopListItem::kRowHeight);
        }
    } else {
        for (Widget* item : m_itemList) {
            // The fraction is dropped at each step: two items of 70.6 give 70 and then 140, not
            // 141.
            sum = static_cast<int>(static_cast<float>(sum) + item->getContentSize().height);
        }
    }
    if (sum > m_maxListHeight) {
        sum = m_maxListHeight;
    }
    m_listView->setContentSize(tess::Size(m_listView->getContentSize().width, static_cast<float>(sum)));
    if (m_rowsOnView) {
        m_rowsOnView->update(); // the rows on view at the list's own height
    }
}

void PopListView::refreshLayout() {
    // Comes first, because the buttons, the title bar and the backing are placed from the list's
    // new height.
    updateListViewSize();
    if (!m_listView) {
        return;
    }
    const float listY = m_listView->getPosition().y;
    const float listHeight = m_listView->getContentSize().height;
    for (Button* button : {m_leftButton, m_rightButton}) {
        if (button) {
            // For a list centred at 480 and 210 high, a button 100 high gets its centre at 480 -
            // 105 - 50 = 325.
            button->setPositionY(listY - listHeight / 2 - button->getContentSize().height / 2);
        }
    }
    if (m_layoutType == LAYOUT_MESSAGE && m_isHaveTitle && m_titleLayout) {
        const float barHeight = m_titleLayout->getContentSize().height;
        m_titleLayout->setPosition(
            tess::Vec2(m_windowSize.width / 2, listY + listHeight / 2 + barHeight / 2 - kTitleOverlap));
    }
    placeBacking();
}

// Stretches one plate from the top of the list, or of the title bar in the message layout, down to
// the lowest point of the buttons. It has to run after whatever moves or resizes these.
void PopListView::placeBacking() {
    if (!m_backing || !m_listView) {
        return;
    }
    float top = m_listView->getPosition().y + m_listView->getContentSize().height / 2;
    if (m_layoutType == LAYOUT_MESSAGE && m_isHaveTitle && m_titleLayout) {
        top = std::max(top, m_titleLayout->getBoundingBox().getMaxY()); // the title bar stands on the box
    }
    float bottom = m_listView->getPosition().y - m_listView->getContentSize().height / 2;
    for (Button* button : {m_leftButton, m_rightButton}) {
        if (!button) {
            continue;
        }
        float reach = button->getBoundingBox().getMinY();
        if (m_popListType == POP_LIST_TYPE_OK_CANCEL) {
            // The plate is kPlateHeight high from the button's top. Under a button 80 high whose
            // lower edge is at 285 it reaches 20 further, to 265.
            reach -= kPlateHeight - button->getContentSize().height; // its plate hangs below it
        }
        bottom = std::min(bottom, reach);
    }
    m_backing->setContentSize(tess::Size(m_listView->getContentSize().width, top - bottom));
    m_backing->setPosition(tess::Vec2(m_windowSize.width / 2, top));
}

void PopListView::refreshListView() {
    if (m_listView) {
        m_listView->refreshView();
    }
}

void PopListView::setTitleText(std::string title) {
    if (!m_titleText || !m_titleLayout) {
        return;
    }
    title = shown::bounded(title);
    m_titleText->setString(title);
    const tess::Size bar = m_titleLayout->getContentSize();
    // A bar 560 wide lets the title run to 504 before it is wrapped.
    const float limit = kTitleWrap * bar.width;
    if (m_titleText->getContentSize().width <= limit) {
        return;
    }
    m_titleText->ignoreContentAdaptWithSize(false);
    // Measured by the kind of label the title draws with (a font file's
    // faces), so the height found is the height it takes.
    tess::Label* probe = tess::Label::create(title, m_titleText->getFontName(), m_titleText->getFontSize(),
                                             tess::Size(limit, 0), m_titleText->getTextHorizontalAlignment(),
                                             m_titleText->getTextVerticalAlignment());
    const float height = probe ? probe->getContentSize().height : bar.height;
    // The bar grows with the wrapped text: a height of 96 makes it 116 high. Its position is left
    // as it is, and refreshLayout moves it in the message layout.
    m_titleText->setTextAreaSize(tess::Size(limit, height));
    m_titleLayout->setContentSize(tess::Size(bar.width, height + kTitlePadding));
}

void PopListView::setLeftButtonTitle(std::string text) {
    if (m_leftButton) {
        m_leftButton->setTitleText(text);
    }
}

void PopListView::setRightButtonTitle(std::string text) {
    if (m_rightButton) {
        m_rightButton->setTitleText(text);
    }
}

void PopListView::setLeftButtonTextColor(tess::Color3B color) {
    if (m_leftButton) {
        m_leftButton->setTitleColor(color);
    }
}

void PopListView::setRightButtonTextColor(tess::Color3B color) {
    if (m_rightButton) {
        m_rightButton->setTitleColor(color);
    }
}

void PopListView::setButtonTextColor(tess::Color3B color) {
    setRightButtonTextColor(color);
    setLeftButtonTextColor(color);
}

void PopListView::setLeftButtonTextSize(int size) {
    if (m_leftButton) {
        m_leftButton->setTitleFontSize(static_cast<float>(size));
    }
}

void PopListView::setRightButtonTextSize(int size) {
    if (m_rightButton) {
        m_rightButton->setTitleFontSize(static_cast<float>(size));
    }
}

void PopListView::setButtonTextSize(int size) {
    setRightButtonTextSize(size);
    setLeftButtonTextSize(size);
}

void PopListView::updateItemStatus() {
    if (m_rowsOnView) {
        // The ticks by index are brought in line first, so rows that are not built now lose theirs
        // too. With nothing picked the set stays empty.
        m_ticked.clear();
        if (m_curSelItem && m_curSelItemIndex >= 0) {
            m_ticked.insert(static_cast<size_t>(m_curSelItemIndex));
        }
    }
    for (Widget* widget : getItemList()) {
        auto* item = dynamic_cast<PopListItem*>(widget);
        if (item) {
            item->setSelStatus(widget == m_curSelItem);
        }
    }
}

// Ticks a row without making it the person's pick: m_curSelItem stays as it is, and ticks already
// set remain. An index out of range changes nothing.
void PopListView::setCurSelItemIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= getRowCount()) {
        return;
    }
    if (m_rowsOnView) {
        m_curSelItemIndex = index;
        tickRow(static_cast<size_t>(index));
        return;
    }
    auto* item = dynamic_cast<PopListItem*>(m_itemList[static_cast<size_t>(index)]);
    if (!item) {
        return;
    }
    m_curSelItemIndex = index;
    item->setSelStatus(true);
}

void PopListView::followTick(int index) {
    if (m_curSelItem != nullptr) {
        return; // the person's pick stands
    }
    // The order matters: with the index at -1 the update clears the ticks, and then the new one is
    // set. An index out of range therefore leaves no row ticked.
    m_curSelItemIndex = -1;
    updateItemStatus(); // nothing picked: every tick goes
    setCurSelItemIndex(index);
}

// Ticks each row whose tag matches, which may be several or none, and leaves m_curSelItemIndex
// untouched.
void PopListView::setCurSelItemByValue(int value) {
    if (m_rowsOnView) {
        for (size_t index = 0; index < m_rows.size(); ++index) {
            if (m_rows[index].tag == value) {
                tickRow(index);
            }
        }
        return;
    }
    for (Widget* widget : m_itemList) {
        auto* item = dynamic_cast<PopListItem*>(widget);
        if (item && item->getTag() == value) {
            item->setSelStatus(true);
        }
    }
}

void PopListView::setCurSelItemByString(std::string text) {
    if (m_rowsOnView) {
        for (size_t index = 0; index < m_rows.size(); ++index) {
            // Compared with the row's text as given to setRows, not with the shortened form on the
            // label.
            if (m_rows[index].text == text) {
                tess::log("PopListItem Text::%s", text.c_str());
                tickRow(index);
            }
        }
        return;
    }
    for (Widget* widget : m_itemList) {
        auto* item = dynamic_cast<PopListItem*>(widget);
        if (!item) {
            continue;
        }
        const std::string shown = item->getString();
        if (shown == text) {
            tess::log("PopListItem Text::%s", shown.c_str());
            item->setSelStatus(true);
        }
    }
}

void PopListView::listTouchEvent(tess::Ref*, ListView::EventType type) {
    if (type != ListView::EventType::SELECTION_ENDED || !m_listView) {
        return;
    }
    int64_t index = static_cast<int64_t>(m_listView->getCurSelectedIndex());
    Widget* item = m_listView->getItem(static_cast<ssize_t>(index));
    if (m_rowsOnView) {
        size_t row = 0;
        // The list counts its own items, which need not match the rows when only part of them is
        // built, so the item's index is turned into the row's.
        if (!m_rowsOnView->rowOfItem(static_cast<ssize_t>(index), &row)) {
            return; // beside the rows built: nothing picked
        }
        index = static_cast<int64_t>(row);
        m_pickedRow = item; // the list may give it back if it moves before the close
    }
    tess::log("select child end index = %ld", static_cast<long>(index));
    m_curSelItemIndex = index;
    m_curSelItem = item;
    // Reads the two fields set just above, so the picked row ends up as the one with a tick. The
    // box closes kPickCloseDelay later through removeLayout1.
    updateItemStatus();
    scheduleOnce(TESS_SCHEDULE_SELECTOR(PopListView::removeLayout1), kPickCloseDelay);
}

void PopListView::runButton(tess::Ref* sender, ButtonType type) {
    retain();
    // Names this box as the one being answered, so a box opened by the callback finds its page in
    // takePage. The destructor runs after release below, but it touches only s_answering and not
    // the view.
    const Answering answering(this);
    if (m_isAutoRemove) {
        // Set before the callback: if the callback leaves the page, pageLeftStage sees a box that
        // only tells as closing already and lets it go its own way.
        m_closing = true;
        doCloseWork(true); // the box closes once its button has answered
    }
    const ButtonCallback& side = type == BUTTON_RIGHT ? m_rightButtonCallback : m_leftButtonCallback;
    // The common callback takes precedence, and the one for the side is used only without it. Both
    // are called through a copy, because pageLeftStage may clear the members while they run.
    if (m_buttonCallback) {
        ButtonCallback callback = m_buttonCallback;
        callback(sender, type);
    } else if (side) {
        ButtonCallback callback = side;
        callback(sender, type);
    }
    // The close work is already done, so this goes on to the remove callback and the removal. With
    // m_isAutoRemove off it does nothing and the box stays open.
    removeLayout();
    release();
}

void PopListView::rightBtnEvent(tess::Ref* sender) {
    runButton(sender, BUTTON_RIGHT);
}

void PopListView::leftBtnEvent(tess::Ref* sender) {
    runButton(sender, BUTTON_LEFT);
}

void PopListView::removeLayout() {
    if (!m_isAutoRemove) {
        return;
    }
    // The callback may itself take the view off the tree, so a reference is held until the end.
    retain();
    m_closing = true;
    doCloseWork(true);
    if (m_removeCallback) {
        // Called before the removal, while m_page is still set: onExit forgets the page, and a box
        // opened from the callback could then not inherit it.
        const Answering answering(this);
        RemoveCallback callback = m_removeCallback;
        callback(this);
    }
    removeFromParent();
    release();
}

// The form the scheduler's selector needs; the time it passes is not used.
void PopListView::removeLayout1(float) {
    removeLayout();
}
