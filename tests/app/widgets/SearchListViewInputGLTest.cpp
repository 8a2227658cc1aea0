// The filterable search list in a real window over the tz database: a
// click gives the box the keyboard, characters typed through the window's
// own character callback filter the zones half a second after the last
// one, and a click on a row reports it.
#include "app/widgets/SearchListView.h"

#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/widgets/SearchItem.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/FrameTestSupport.h"

namespace tess::test {
namespace {

class SearchListViewInputTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        ASSERT_NE(view, nullptr);
        zones = Utils::getTimeZoneList();
        ASSERT_GT(zones.size(), 300u);
        panel = SearchListView::create(Size(600, 760), true);
        ASSERT_NE(panel, nullptr);
        for (const std::string& zone : zones) {
            panel->pushSearchData(zone);
        }
        panel->loadItemList(0);
        panel->updateListView();
        panel->setSelect("UTC");
        panel->addButtonCallback([this](Ref* sender) {
            picked.push_back(static_cast<SearchListView*>(sender)->getSearchItem()->getString());
        });
        panel->setPosition(Vec2(20, 40));
        scene->addChild(panel, 100);
        frames(20); // every row built
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> texts;
        for (tess::ui::Widget* item : panel->getListView()->getItems()) {
            texts.push_back(static_cast<SearchItem*>(item)->getString());
        }
        return texts;
    }

    std::vector<std::string> zones;
    SearchListView* panel = nullptr;
    std::vector<std::string> picked;
};

TEST_F(SearchListViewInputTest, TypingAPrefixFiltersTheZonesAndAClickPicksOne) {
    ASSERT_EQ(panel->getBuiltCount(), static_cast<int>(zones.size()));
    clickOn(panel->getEditBox());
    type("america/new");
    runFor(0.25f); // 0.375 s after the last character
    EXPECT_EQ(listed().size(), zones.size());
    runFor(0.25f);
    std::vector<std::string> expected;
    for (const std::string& zone : zones) {
        if (QelUtils::matchingParameter2(zone, "America/New")) {
            expected.push_back(zone);
        }
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(listed(), expected);
    screenshot("search-list-window-america-new");

    clickOn(panel->getListView()->getItem(0));
    EXPECT_EQ(picked, std::vector<std::string>{expected[0]});
}

} // namespace
} // namespace tess::test
