// PopListView: the application's one modal panel, from which every pick
// list, message box and confirm box is made.
//
// A full-window layer (the design window's size, local z-order 110) with a
// vertical list on a nine-slice plate in the middle of the window, an
// optional white title bar on top of the list and up to two buttons under
// it. While shown it claims every touch that reaches it; a touch outside
// its list and buttons closes it when it ends.
//
// - Pick list: a tap on a row ticks it, records the pick and closes the
//   view 0.2 s later; just before the view removes itself it calls the
//   remove callback, which reads the pick back (getCurSelItem,
//   getCurSelItemIndex).
// - Message and confirm box: spacer, text row and spacer as rows, layout
//   type 1, the buttons carry the answer (the free functions below).
//
// The box width is the design window's width - 80, or half of it when the
// window is wider than high, taken when the view is built. The view does
// not own its rows beyond the node tree: the list holds them.
//
// Callbacks may remove the view or show another box: the view keeps itself
// alive until its handler has finished. Main thread only. create gives null
// when the layout base cannot be set up; operations on an absent button or
// title do nothing.
//
// The page a view is for: a view on the running scene (not inside a page)
// answers for the page it was opened for, and its buttons never reach that
// page once it has left the stage. The page is the one given with openFor,
// else the page whose box is being answered while the view comes on the
// stage (a box opened from a box's answer), else the screen that takes the
// keys then (BaseLayout::screenOnTop: the page being pressed, or whose
// answer or timer is running). When that page leaves the stage, a question
// (a confirm box, a box whose button acts, a pick list) goes with it at
// once, without its callbacks; a box that only tells stays where it is,
// its callback dropped, so its OK just closes it; one whose own OK or
// close took its page away is closing, and goes as it closes. A view
// inside a page leaves with the page by itself.
//
// Close work: what a box's close does for the program itself rather than
// for its page (a request sent, a sign-out, a setting or a flag kept). It
// is done however the box ends, once: when the box closes itself, just
// before its callbacks; when it is taken away unread (replaced by another
// box, hidden, gone with its page's question or its scene), at the start
// of the next frame. Only the page's own steps go with the page.
#pragma once

#include "app/widgets/OnStage.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/RowsOnView.h"
#include "engine/base/RefPtr.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class BaseLayout;

// Which buttons a panel has: 0 none; 1 one left button "OK"; 2 one right
// button "Cancel"; 3 two buttons on "pop-button-bg-icon.png", left
// "Cancel" and right "OK".
enum PopListType : int {
    POP_LIST_TYPE_NONE = 0,
    POP_LIST_TYPE_OK = 1,
    POP_LIST_TYPE_CANCEL = 2,
    POP_LIST_TYPE_OK_CANCEL = 3,
};

class PopListView : public tess::ui::Layout {
public:
    // 0: the title bar stays where it was built; 1: message box, the title
    // bar follows the top of the list at every refreshLayout.
    enum LayoutType : int { LAYOUT_LIST = 0, LAYOUT_MESSAGE = 1 };
    // Which button fired: 0 the right one, 1 the left one.
    enum ButtonType : int { BUTTON_RIGHT = 0, BUTTON_LEFT = 1 };

    using ButtonCallback = std::function<void(tess::Ref*, ButtonType)>;
    using RemoveCallback = std::function<void(tess::Ref*)>;
    // closed: the box closed itself (its button or a touch outside), so its
    // text was read; false when it was taken away unread.
    using CloseWork = std::function<void(bool closed)>;

    static constexpr int kLocalZOrder = 110;
    static constexpr int kFixedPriority = -137;
    static constexpr float kBarHeight = 80.0f;    // title bar, buttons, and the room each takes
    static constexpr float kPickCloseDelay = 0.2f; // seconds
    static constexpr uint8_t kDimOpacity = 200;
    static const tess::Color3B kButtonTitleColor; // (106, 106, 106)

    // The pick-list form: dimmed full-window background, no title, no button.
    [[nodiscard]] static PopListView* create();
    // The typed form: transparent, with the given buttons and optional title.
    [[nodiscard]] static PopListView* create(PopListType type, bool haveTitle, std::string title,
                                             bool fixedPriority);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    virtual bool init(PopListType type, bool haveTitle, bool fixedPriority);

    // ---- rows and layout ----
    virtual void updateItemStatus();
    virtual void pushbackShowString(std::string text);
    virtual void pushbackItem(tess::ui::Widget* widget);
    // The rows in list order; of rows given with setRows, those built now.
    std::vector<tess::ui::Widget*> getItemList() const;

    // A standard row (PopListItem) given as what it shows and carries: its
    // text, its node name and its tag.
    struct Row {
        std::string text;
        std::string name;
        int tag = 0;
    };
    // The list's rows as data, in place of pushed ones: each PopListItem is
    // built only while it is on view or a screen from it, and given back
    // further away (widgets::RowsOnView), so a list of any length opens and
    // scrolls at the cost of the rows it shows. The list is as long as all
    // the rows, and everything below holds for them as for pushed rows:
    // indices are the rows' own, a tick set on a row not built is shown
    // once it is, and the picked row (getCurSelItem) is the built row the
    // person tapped, kept until the view goes. Push no row after them.
    void setRows(std::vector<Row> rows);
    // More rows after those given, as a list filled a slice at a time
    // grows; the view keeps its place. Nothing without setRows first.
    void appendRows(std::vector<Row> more);
    // The rows of the list, built or not.
    size_t getRowCount() const { return m_rowsOnView ? m_rows.size() : m_itemList.size(); }
    void refreshLayout();
    void refreshLayout(tess::Vec2 /*position*/) {}
    void updateListViewSize();
    void refreshListView();
    void setLayoutType(LayoutType type) { m_layoutType = type; }
    using Layout::setLayoutType;
    void setPopListType(PopListType type) { m_popListType = type; }
    PopListType getPopListType() const { return m_popListType; }
    void setIsHaveTitle(bool haveTitle) { m_isHaveTitle = haveTitle; }

    // ---- title and buttons ----
    void setTitleText(std::string title);
    void setLeftButtonTitle(std::string text);
    void setRightButtonTitle(std::string text);
    void setLeftButtonTextColor(tess::Color3B color);
    void setRightButtonTextColor(tess::Color3B color);
    void setButtonTextColor(tess::Color3B color);
    void setLeftButtonTextSize(int size);
    void setRightButtonTextSize(int size);
    void setButtonTextSize(int size);

    // ---- callbacks (each replaces the earlier one of its kind) ----
    // The general callback, when set, takes the place of both side ones.
    void addButtonCallback(const ButtonCallback& callback) { m_buttonCallback = callback; }
    void addLeftButtonCallback(const ButtonCallback& callback) { m_leftButtonCallback = callback; }
    void addRightButtonCallback(const ButtonCallback& callback) { m_rightButtonCallback = callback; }
    // Called with the view just before it removes itself.
    void addmonitorRemoveEvent(const RemoveCallback& callback) { m_removeCallback = callback; }
    void setAutoRemove(bool autoRemove) { m_isAutoRemove = autoRemove; }
    // The box's close work (see the file comment); replaces an earlier one.
    void addCloseWork(const CloseWork& work) { m_closeWork = work; }
    // The program ends and no frame follows: every box under root is
    // taken away now, while the tree still stands, and its close work is
    // done at once; so is that of a box taken away later in the end.
    static void endWithTheProgram(tess::Node* root);
    // Every view open under root (on it or inside its pages; one inside
    // another view goes with that one), held while the caller takes them away.
    static std::vector<tess::RefPtr<PopListView>> openViewsUnder(tess::Node* root);

    // For a box shown through a caller's own hook: while one lives, the
    // next message box made (showMessageBox, 2 or 4) takes `work` as its
    // close work. One at a time; main thread only.
    class CloseWorkForNextBox {
    public:
        explicit CloseWorkForNextBox(CloseWork work);
        ~CloseWorkForNextBox();
        CloseWorkForNextBox(const CloseWorkForNextBox&) = delete;
        CloseWorkForNextBox& operator=(const CloseWorkForNextBox&) = delete;
        // The work, once, for the box being made; empty when none is owed.
        static CloseWork take();

    private:
        CloseWork m_saved;
    };

    // ---- the page the view is for (see the file comment) ----
    // The page at or above node (a cell's page for the cell's pick list),
    // taken when the view comes on the stage while that page is on it.
    void openFor(tess::Node* node);
    // A box that only tells stays when its page leaves (only its callback
    // goes); any other view goes with its page. False at construction.
    void setOnlyTells(bool onlyTells) { m_onlyTells = onlyTells; }
    bool onlyTells() const { return m_onlyTells; }
    // The page the view answers for while it is on the stage, or null (none
    // was on the stage, the view lies inside its page, or the page left).
    BaseLayout* getPage() const { return m_page; }
    // Called by a page leaving the stage: its views on the scene lose their
    // callbacks; the questions among them are removed.
    static void pageLeftStage(BaseLayout* page);

    // ---- selection ----
    // The row the person picked, or null: the ticked index alone
    // (getCurSelItemIndex) may be the one the list was opened with.
    tess::ui::Widget* getCurSelItem() const { return m_curSelItem; }
    int64_t getCurSelItemIndex() const { return m_curSelItemIndex; }
    void setCurSelItemIndex(int index);
    // The tick moves to row index (none for an index out of range), as long
    // as the person has not picked a row: an open list follows the value
    // its row shows.
    void followTick(int index);
    // Dropped as the view leaves the stage.
    const widgets::StageMark& stageMark() const { return m_stageMark; }
    void setCurSelItemByValue(int value);
    void setCurSelItemByString(std::string text);

    // ---- event handlers ----
    virtual void listTouchEvent(tess::Ref* sender, tess::ui::ListView::EventType type);
    virtual void rightBtnEvent(tess::Ref* sender);
    virtual void leftBtnEvent(tess::Ref* sender);
    virtual void removeLayout();
    void removeLayout1(float elapsed);
    void registerEvent();
    void removeEvent();

    // ---- parts, for their owners and tests ----
    tess::ui::ListView* getListView() const { return m_listView; }
    tess::ui::Layout* getTitleLayout() const { return m_titleLayout; }
    tess::ui::Text* getTitleTextWidget() const { return m_titleText; }
    tess::ui::Button* getLeftButton() const { return m_leftButton; }
    tess::ui::Button* getRightButton() const { return m_rightButton; }
    tess::ui::ImageView* getBacking() const { return m_backing; }
    int getMaxListHeight() const { return m_maxListHeight; }

protected:
    PopListView() = default;
    ~PopListView() override;

    void loadLayout();
    // Sizes the box's backing to the message and the buttons as they stand.
    void placeBacking();

    // The box width rule, and the design window size read at build time.
    float m_boxWidth = 0.0f;
    tess::Size m_windowSize;

    tess::EventListenerTouchOneByOne* m_touchListener = nullptr; // registered while on stage
    PopListType m_popListType = POP_LIST_TYPE_NONE;
    bool m_isFixedPriority = false;
    bool m_isHaveTitle = false;
    bool m_isSwallowTouch = true;
    bool m_isAutoRemove = true;
    int64_t m_curSelItemIndex = -1;
    int m_maxListHeight = 0;
    tess::ui::Widget* m_curSelItem = nullptr;
    ButtonCallback m_buttonCallback;
    ButtonCallback m_rightButtonCallback;
    ButtonCallback m_leftButtonCallback;
    RemoveCallback m_removeCallback;
    std::vector<tess::ui::Widget*> m_itemList; // rows, held by the list
    tess::ui::ListView* m_listView = nullptr;  // children of the view
    tess::ui::Layout* m_titleLayout = nullptr;
    tess::ui::Text* m_titleText = nullptr;
    tess::ui::Button* m_leftButton = nullptr;
    tess::ui::Button* m_rightButton = nullptr;
    // One white plate under the message and its buttons, so that they read
    // as one box: it fills the notches the rounded corners of the message's
    // and the buttons' own plates leave where they meet. Null without buttons.
    tess::ui::ImageView* m_backing = nullptr;
    LayoutType m_layoutType = LAYOUT_LIST;

private:
    // The standard row i of setRows, built with its tick.
    tess::ui::Widget* makeRow(size_t index);
    bool rowTicked(size_t index) const { return m_ticked.count(index) != 0; }
    void tickRow(size_t index);

    // Rows given as data (setRows); null while the rows are pushed ones.
    std::unique_ptr<widgets::RowsOnView> m_rowsOnView;
    std::vector<Row> m_rows;
    std::unordered_set<size_t> m_ticked;       // of m_rows, built or not
    tess::RefPtr<tess::ui::Widget> m_pickedRow; // the row picked, kept while the list moves on

    // Takes the page the view answers for as it comes on the stage.
    void takePage();
    void forgetPage();
    // The callbacks dropped: nothing of the view reaches its page any more.
    // The close work stays.
    void dropCallbacks();
    // The close work done now (closed, or the program ending) or at the
    // next frame (taken away).
    void doCloseWork(bool closed);

    tess::RefPtr<tess::Node> m_openedFor; // the page asked for, until the view is on the stage
    BaseLayout* m_page = nullptr;          // not owned: cleared when the page leaves the stage
    bool m_onlyTells = false;
    bool m_closing = false; // closing by its own button or close: it leaves as it closes
    CloseWork m_closeWork; // empty once done
    widgets::StageMark m_stageMark;

    tess::ui::Button* makeButton(const std::string& image, const std::string& title, tess::Size size,
                                 tess::Vec2 position);
    void runButton(tess::Ref* sender, ButtonType type);
};

// ---- the message and confirm boxes ----
// Every box is a PopListView named "PopListView" with layout type 1: a
// spacer, one centred text row and another spacer. The message boxes first
// remove one child of that name from the running scene (without running
// its callbacks); the confirm boxes remove nothing and stack above. Nothing
// is shown while no scene is running, or when the box width is 0 or less.
// A box shown takes away the pick lists open on the running scene (without
// their callbacks): no box stands inside a list. A message taller than its
// box is shown whole; the box's list scrolls through it.
// The message boxes (showMessageBox, showMessageBox2, and showMessageBox4
// without a callback) only tell: they stay when the page they were opened
// for leaves the stage; the confirm boxes go with it.

// One "OK" button at z-order 100 on the running scene; an empty message
// shows "Error", an empty title no title bar. The callback receives the
// box and runs when the box closes itself (its button or a touch outside).
void showMessageBox(const std::string& message, const std::string& title,
                    const std::function<void(tess::Ref*)>& callback);
// The same box centred on parent, 40 above its middle (parent null: the
// running scene).
void showMessageBox2(const std::string& message, const std::string& title, tess::Node* parent,
                     const std::function<void(tess::Ref*)>& callback);
// "Cancel" and "OK" at z-order 1000 without callbacks; the box, or null.
PopListView* showMessageBox3(const std::string& message, const std::string& title);
// One button titled buttonTitle; the callback runs only on that button.
void showMessageBox4(const std::string& message, const std::string& title,
                     const std::function<void(tess::Ref*, PopListView::ButtonType)>& callback,
                     const std::string& buttonTitle);
// "OK" (left, ButtonType 1) and "Cancel" (right, ButtonType 0) at z-order
// 1000 on parent, or on the running scene when parent is null; the title
// is not shown. A touch outside closes it without calling either.
void showOKCancelBox(const std::string& message, const std::string& title, tess::Node* parent,
                     const std::function<void(tess::Ref*, PopListView::ButtonType)>& leftCallback,
                     const std::function<void(tess::Ref*, PopListView::ButtonType)>& rightCallback);
// The box that asks whether to end the program (text 641) on the running
// scene: OK stops the crash service and ends the director's loop; Cancel
// or a touch outside leaves things as they are.
void askToEndTheProgram();
void showOKCancelBox2(const std::string& message, const std::string& title, tess::Node* parent,
                      const std::function<void(tess::Ref*, PopListView::ButtonType)>& leftCallback,
                      const std::string& leftTitle,
                      const std::function<void(tess::Ref*, PopListView::ButtonType)>& rightCallback,
                      const std::string& rightTitle);
// Removes the first child named "PopListView" of the running scene,
// without its callbacks.
void hideMessageBox();
// Escape over a box: the box named "PopListView" on the running scene, or
// else on owner, closes as a tap beside it would (its close action runs, so
// it counts as read). False when neither holds one.
bool closeMessageBoxAsTapped(tess::Node* owner = nullptr);
// Removes the running scene's open pick lists (every view but the boxes
// named "PopListView"); every box shown does.
void removeOpenPickLists();
