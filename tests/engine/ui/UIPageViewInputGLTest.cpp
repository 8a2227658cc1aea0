// A page view filling a real window, swiped with the mouse: past half the
// view the next page glides in over a fifth of a second (engine clock) and
// one page-turned event follows; a shorter swipe glides back; a button on
// a page clicks on a tap or a jiggle of up to 5 points (the page, glided
// back into place, is reported as turned to itself), and a swipe that
// starts on it turns the page without clicking.
#include "engine/ui/UIPageView.h"
#include "tests/engine/ui/ScrollInputSupport.h"

#include <string>
#include <vector>

namespace tess::test {
namespace {

using ui::PageView;

const Color3B kPageColours[] = {Color3B(214, 84, 72), Color3B(76, 160, 100), Color3B(66, 110, 190)};

class PageViewInputTest : public ScrollInputTest {
protected:
    void SetUp() override {
        ScrollInputTest::SetUp();
        pages = PageView::create();
        pages->setContentSize(Size(kWidth, kHeight));
        for (int i = 0; i < 3; ++i) {
            ui::Layout* page = ui::Layout::create();
            page->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
            page->setBackGroundColor(kPageColours[i]);
            if (ui::Text* title = ui::Text::create("Page " + std::to_string(i + 1), "fonts/arial.ttf", 32)) {
                title->setPosition(Vec2(kWidth / 2, 300));
                page->addChild(title);
            }
            ui::Button* button = ui::Button::create("row-button.png", "row-button-pressed.png");
            button->setPosition(Vec2(kWidth / 2, 160));
            button->addClickEventListener([this, i](Ref*) { clicked.push_back(i); });
            page->addChild(button);
            pages->addPage(page);
        }
        pages->addEventListener([this](Ref*, PageView::EventType) { turns.push_back(pages->getCurPageIndex()); });
        scene->addChild(pages);
        frame();
    }
    float pageX(ssize_t index) const { return pages->getPage(index)->getPositionX(); }
    // Runs the glide out; the frames it took.
    int glide() {
        int count = 0;
        while (pages->isAutoScrolling() && count < 60) {
            frame();
            ++count;
        }
        return count;
    }

    PageView* pages = nullptr;
    std::vector<int> clicked;
    std::vector<ssize_t> turns;
};

TEST_F(PageViewInputTest, ASwipePastHalfTheViewTurnsThePage) {
    ASSERT_EQ(pages->getCurPageIndex(), 0);
    EXPECT_FLOAT_EQ(pageX(1), kWidth);

    mouseDrag(Vec2(290, 240), Vec2(90, 240), 5, false); // 200 points left, held
    frame();
    EXPECT_NEAR(pageX(0), -200, 1.0f);
    saveFrame("page-view-swiping.png");
    mouseUp();
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    const int frames = glide();
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13);
    EXPECT_NEAR(pageX(1), 0, 1e-3);
    EXPECT_NEAR(pageX(2), kWidth, 1e-3);
    EXPECT_EQ(turns, std::vector<ssize_t>{1});
    frame();
    saveFrame("page-view-second-page.png");
    EXPECT_EQ(pixelAt(20, 20), (Rgba{76, 160, 100, 255}));

    // 100 points is not enough: back to the same page, still one event.
    mouseDrag(Vec2(290, 240), Vec2(190, 240), 4);
    glide();
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_NEAR(pageX(1), 0, 1e-3);
    EXPECT_EQ(turns, (std::vector<ssize_t>{1, 1}));

    // Back to the first page to the right; the first page cannot go further.
    mouseDrag(Vec2(30, 240), Vec2(230, 240), 5);
    glide();
    EXPECT_EQ(pages->getCurPageIndex(), 0);
    mouseDrag(Vec2(30, 240), Vec2(230, 240), 5, false);
    EXPECT_FLOAT_EQ(pageX(0), 0);
    mouseUp();
    glide();
    EXPECT_EQ(turns, (std::vector<ssize_t>{1, 1, 0, 0}));
}

TEST_F(PageViewInputTest, AButtonOnAPageTakesTapsButNotSwipes) {
    click(kWidth / 2, 160);
    EXPECT_EQ(clicked, std::vector<int>{0});

    // A jiggle of 5 points along the paging axis is still a tap.
    mouseTo(kWidth / 2, 160);
    mouseDown();
    frame();
    mouseTo(kWidth / 2 + 4, 165);
    frame();
    mouseTo(kWidth / 2 - 1, 160);
    frame();
    mouseUp();
    frame();
    EXPECT_EQ(clicked, (std::vector<int>{0, 0}));
    EXPECT_FLOAT_EQ(pageX(0), 0);
    // Each release glides the page back into place, which is reported too.
    EXPECT_EQ(turns, (std::vector<ssize_t>{0, 0}));

    // A swipe that starts on the button turns the page and does not click.
    mouseDrag(Vec2(kWidth / 2, 160), Vec2(kWidth / 2 - 220, 160), 6);
    glide();
    EXPECT_EQ(clicked, (std::vector<int>{0, 0}));
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_EQ(turns, (std::vector<ssize_t>{0, 0, 1}));
    // The second page's button is where the first one was.
    click(kWidth / 2, 160);
    EXPECT_EQ(clicked, (std::vector<int>{0, 0, 1}));
}

} // namespace
} // namespace tess::test
