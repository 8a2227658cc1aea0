// The filterable search list over the real tz database, used as the
// settings page uses it: rows built 40 a frame, the current zone marked
// once the first page stands, a typed prefix filtering the rows half a
// second after the last keystroke (or at once on Return), a tapped row
// reported with the panel, a tap outside closing it, and the rows beyond a
// short first page built out of sight and brought in at the list's end.
#include "app/widgets/SearchListView.h"

#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/widgets/SearchItem.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

class SearchListViewGLTest : public PickerGLTest {
protected:
    void SetUp() override {
        PickerGLTest::SetUp();
        ASSERT_NE(window, nullptr) << GLTestWindow::lastError();
        fallbackPicture("Edit_box.png", 40, 40, "#f4f4f4");
        fallbackPicture("res/pub_bu_white.png", 16, 16, "#ffffff");
        fallbackPicture("Tools/Tools-unselected.png", 40, 40, "#b0b0b0");
        fallbackPicture("Tools/Tools-selected.png", 40, 40, "#4080c0");
        zones = Utils::getTimeZoneList();
        ASSERT_GT(zones.size(), 300u) << "the tz database under /usr/share/zoneinfo";
    }
    // The panel as the settings page opens it, over the given texts.
    void open(const std::vector<std::string>& texts, bool searchMode, int count, const std::string& current) {
        panel = SearchListView::create(Size(600, 760), searchMode);
        ASSERT_NE(panel, nullptr);
        for (const std::string& text : texts) {
            panel->pushSearchData(text);
        }
        panel->loadItemList(count);
        panel->updateListView();
        panel->setSelect(current);
        panel->addButtonCallback([this](Ref* sender) { picked.push_back(sender); });
        panel->addSearchCallback([this](Ref* sender) { searched.push_back(sender); });
        panel->setPosition(Vec2(20, 40));
        scene->addChild(panel);
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> texts;
        for (tess::ui::Widget* item : panel->getListView()->getItems()) {
            texts.push_back(static_cast<SearchItem*>(item)->getString());
        }
        return texts;
    }
    std::vector<std::string> zonesBeginningWith(const std::string& prefix) const {
        std::vector<std::string> matching;
        for (const std::string& zone : zones) {
            if (QelUtils::stringtolower(zone).rfind(QelUtils::stringtolower(prefix), 0) == 0) {
                matching.push_back(zone);
            }
        }
        return matching;
    }
    Vec2 centreOf(Node* node) const {
        const Size& size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    // Typed into the window one character at a time.
    static void type(const std::string& text) {
        for (char c : text) {
            IMEDispatcher::sharedDispatcher()->dispatchInsertText(&c, 1);
        }
    }
    static void pressReturn() {
        IMEDispatcher::sharedDispatcher()->dispatchEditingKey(EventKeyboard::KeyCode::KEY_ENTER, 0);
    }
    void focusSearchBox() { tap(centreOf(panel->getEditBox())); }

    std::vector<std::string> zones;
    SearchListView* panel = nullptr;
    std::vector<Ref*> picked;
    std::vector<Ref*> searched;
};

TEST_F(SearchListViewGLTest, TimeZonesAreBuiltFortyAFrameAndTheCurrentOneMarked) {
    open(zones, true, 0, "Europe/Berlin");
    const int total = static_cast<int>(zones.size());
    EXPECT_EQ(panel->getTargetCount(), total);
    EXPECT_EQ(panel->getBuiltCount(), 40);
    EXPECT_EQ(listed().size(), 40u);
    EXPECT_EQ(listed().front(), zones.front());
    for (int i = 0; i < 3 && panel->getBuiltCount() == 40; ++i) {
        frame();
    }
    ASSERT_EQ(panel->getBuiltCount(), 80);
    EXPECT_EQ(listed().size(), 80u);
    frame(); // one batch a frame
    EXPECT_EQ(panel->getBuiltCount(), 120);
    EXPECT_EQ(panel->getSearchItem(), nullptr);
    while (panel->getBuiltCount() < total) {
        const int before = panel->getBuiltCount();
        frame();
        ASSERT_EQ(panel->getBuiltCount(), std::min(before + 40, total));
    }
    EXPECT_EQ(panel->getBuiltCount(), total);
    EXPECT_EQ(panel->getSearchItem(), nullptr); // the frame after the last batch marks it
    frame();
    ASSERT_NE(panel->getSearchItem(), nullptr);
    EXPECT_NE(panel->getSearchItem()->getString().find("Europe/Berlin"), std::string::npos);
    EXPECT_TRUE(panel->getSearchItem()->getSelectedMark()->isVisible());
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(panel->getAllRowCount(), zones.size());
    screenshot("search-list-time-zones.png");
}

TEST_F(SearchListViewGLTest, ATypedPrefixFiltersHalfASecondAfterTheLastKeystroke) {
    open(zones, true, 0, "UTC");
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    ASSERT_EQ(panel->getBuiltCount(), static_cast<int>(zones.size()));
    focusSearchBox();
    type("eur");
    EXPECT_TRUE(panel->isFiltering());
    step(0.3);
    type("ope/b");
    step(0.3); // 0.6 s after the first key, 0.3 after the last: not yet
    EXPECT_EQ(listed().size(), zones.size());
    step(0.25);
    const std::vector<std::string> expected = zonesBeginningWith("Europe/B");
    ASSERT_GE(expected.size(), 5u);
    EXPECT_EQ(listed(), expected);
    EXPECT_NE(std::find(expected.begin(), expected.end(), "Europe/Berlin"), expected.end());
    screenshot("search-list-europe-b.png");

    // No match leaves the list empty; Return filters at once.
    type("zzz");
    pressReturn();
    EXPECT_TRUE(listed().empty());
    // Cleared (only blanks are left): every built row again.
    focusSearchBox();
    for (int i = 0; i < 11; ++i) {
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    }
    type("  ");
    step(0.6);
    EXPECT_EQ(listed().size(), zones.size());
    EXPECT_TRUE(searched.empty());
}

TEST_F(SearchListViewGLTest, ATappedRowIsReportedWithThePanelAndATapOutsideCloses) {
    open(zones, true, 0, "");
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    // An empty selection text marks the first row.
    ASSERT_NE(panel->getSearchItem(), nullptr);
    EXPECT_EQ(panel->getSearchItem()->getString(), zones.front());
    auto* third = static_cast<SearchItem*>(panel->getListView()->getItem(2));
    tap(centreOf(third));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], panel);
    EXPECT_EQ(panel->getSearchItem(), third);
    EXPECT_TRUE(third->getSelectedMark()->isVisible());
    EXPECT_FALSE(static_cast<SearchItem*>(panel->getListView()->getItem(0))->getSelectedMark()->isVisible());

    // Begun inside, ended outside: stays; begun and ended outside: closes.
    touchBegin(centreOf(third));
    touchMove(Vec2(630, 20));
    touchEnd(Vec2(630, 20));
    frame();
    EXPECT_EQ(panel->getParent(), scene);
    panel->retain();
    tap(Vec2(630, 20));
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(picked.size(), 1u);
    panel->release();
}

TEST_F(SearchListViewGLTest, ClosingWhileTheBoxHoldsTheKeyboardEndsTheEditingSafely) {
    const std::vector<std::string> few(zones.begin(), zones.begin() + 60);
    open(few, true, 0, "");
    focusSearchBox();
    type("Af");
    panel->retain();
    panel->removeFromParent(); // editing ends with the box leaving the scene
    step(0.6);
    EXPECT_EQ(panel->getParent(), nullptr);
    panel->release(); // the panel and its rows go; nothing calls it afterwards
    panel = nullptr;
    type("x");
    step(0.1);
    EXPECT_TRUE(picked.empty());
}

TEST_F(SearchListViewGLTest, AShortListIsBuiltAtOnceWithoutMarkingOrBackgroundWork) {
    const std::vector<std::string> few(zones.begin(), zones.begin() + 30);
    open(few, true, 0, few[5]);
    EXPECT_EQ(panel->getBuiltCount(), 30);
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(panel->getSearchItem(), nullptr);
    EXPECT_EQ(listed().size(), 30u);
}

TEST_F(SearchListViewGLTest, WithoutSearchModeTypingDoesNotFilterAndReturnReports) {
    const std::vector<std::string> few(zones.begin(), zones.begin() + 10);
    open(few, false, 0, "");
    focusSearchBox();
    type("Zulu");
    step(0.6);
    EXPECT_EQ(listed().size(), 10u);
    EXPECT_FALSE(panel->isFiltering());
    pressReturn();
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched[0], panel);
    EXPECT_STREQ(panel->getEditBox()->getText(), "Zulu");
}

TEST_F(SearchListViewGLTest, RowsBeyondAShortFirstPageComeInAtTheEndOfTheList) {
    const std::vector<std::string> some(zones.begin(), zones.begin() + 130);
    open(some, true, 50, "");
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(panel->getBuiltCount(), 130); // the rest built out of sight
    EXPECT_EQ(panel->getAllRowCount(), 130u);
    EXPECT_EQ(listed().size(), 50u);
    EXPECT_EQ(panel->getShownRowCount(), 50u);

    // Dragged up slowly, page by page, until the end of the list shows.
    LogCapture log;
    for (int i = 0; i < 12 && !log.contains("SCROLL_TO_BOTTOM"); ++i) {
        drag(Vec2(320, 100), Vec2(320, 700), 20, 0.05);
    }
    EXPECT_TRUE(log.contains("SCROLL_TO_BOTTOM"));
    EXPECT_EQ(panel->getTargetCount(), 130);
    EXPECT_EQ(panel->getShownRowCount(), 90u);
    EXPECT_EQ(listed().size(), 90u);
    EXPECT_EQ(listed().back(), some[89]);
}

} // namespace
} // namespace tess::test
