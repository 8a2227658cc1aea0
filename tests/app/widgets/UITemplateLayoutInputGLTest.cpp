// The template rows' separator lines in the program's own window, where a
// design unit is 0.82 of a pixel: a line one unit thick is thinner than a
// pixel row, yet it must show wherever it lands, read back from the frame.
#include "app/widgets/UITemplateLayout.h"

#include "engine/ui/UIListView.h"
#include "tests/app/widgets/FrameTestSupport.h"

#include <cmath>

namespace tess::test {
namespace {

using UITemplateLayoutWindowTest = RowsWindowTest;

const Color3B kLineColour(255, 40, 40);

bool isLine(const Rgba& pixel) { return pixel.r > 200 && pixel.g < 120 && pixel.b < 120; }

// Pixels per design unit across the window's height and width.
float pixelsPerUnitY() { return static_cast<float>(ProgramWindowView::kHeight) / 853.0f; }
float pixelsPerUnitX() { return static_cast<float>(ProgramWindowView::kWidth) / 640.0f; }

// The rows of line colour in the pixel column x between two pixel rows.
int lineRowsInColumn(const CapturingView* view, int x, int fromY, int toY) {
    int rows = 0;
    for (int y = fromY; y <= toY; ++y) {
        rows += isLine(view->pixelAt(x, y)) ? 1 : 0;
    }
    return rows;
}

// The columns of line colour in the pixel row y between two pixel columns.
int lineColumnsInRow(const CapturingView* view, int y, int fromX, int toX) {
    int columns = 0;
    for (int x = fromX; x <= toX; ++x) {
        columns += isLine(view->pixelAt(x, y)) ? 1 : 0;
    }
    return columns;
}

TEST_F(UITemplateLayoutWindowTest, OneUnitLinesShowAsOnePixelRowWhereverTheyLand) {
    // Every fraction of a pixel the line's edge can fall on: 41 heights a
    // 41st of a pixel apart (and whole rows apart, so they stay separate),
    // and 21 upright lines right of them the same way.
    struct Placed {
        float at; // y of a horizontal line, x of an upright one, in design units
        bool upright;
    };
    std::vector<Placed> placed;
    const int kPhases = 41;
    for (int i = 0; i < kPhases; ++i) {
        const float phase = static_cast<float>(i) / kPhases;
        placed.push_back({(16.0f * static_cast<float>(i) + 12.0f + phase) / pixelsPerUnitY(), false});
    }
    for (int i = 0; i < 21; ++i) {
        const float phase = static_cast<float>(i) / 21;
        placed.push_back({(14.0f * static_cast<float>(i) + 220.0f + phase) / pixelsPerUnitX(), true});
    }
    for (const Placed& line : placed) {
        if (!line.upright) {
            UITemplateLayout* row = UITemplateLayout::CreateLine(Size(200, 1), kLineColour, 255, 10);
            row->setPosition(Vec2(20, line.at));
            scene->addChild(row);
        } else {
            // Turned a quarter about its middle, as the timeline's axis is.
            UITemplateLayout* axis = UITemplateLayout::CreateLine(Size(200, 1), kLineColour, 255, 0);
            axis->setAnchorPoint(Vec2(0.5f, 0.5f));
            axis->setRotation(90);
            axis->setPosition(Vec2(line.at, 700));
            scene->addChild(axis);
        }
    }
    view->captureNextFrame(artifactPath("template_hairlines.png"));
    frame();
    ASSERT_TRUE(view->captured());

    for (const Placed& line : placed) {
        if (!line.upright) {
            const float edge = line.at * pixelsPerUnitY();
            const int x = static_cast<int>(120 * pixelsPerUnitX());
            const int rows = lineRowsInColumn(view, x, static_cast<int>(edge) - 3, static_cast<int>(edge) + 4);
            EXPECT_GE(rows, 1) << "a line at y " << line.at << " (pixel " << edge << ") is not drawn";
            EXPECT_LE(rows, 2) << "a line at y " << line.at << " is drawn as a bar";
        } else {
            const float middle = line.at * pixelsPerUnitX();
            const int y = static_cast<int>(700 * pixelsPerUnitY());
            const int columns =
                lineColumnsInRow(view, y, static_cast<int>(middle) - 3, static_cast<int>(middle) + 4);
            EXPECT_GE(columns, 1) << "an upright line at x " << line.at << " (pixel " << middle << ") is not drawn";
            EXPECT_LE(columns, 2) << "an upright line at x " << line.at << " is drawn as a bar";
        }
    }
}

TEST_F(UITemplateLayoutWindowTest, SeparatorsBetweenListRowsShowAtEveryScrollOffset) {
    // Rows of 61 units with a one-unit line under each, as the settings
    // lists build them; the list is scrolled a fraction of a pixel at a time.
    ui::ListView* list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(Size(400, 700));
    list->setPosition(Vec2(100, 80));
    scene->addChild(list);
    const int kRows = 11;
    for (int i = 0; i < kRows; ++i) {
        ui::Layout* cell = ui::Layout::create();
        cell->setContentSize(Size(400, 61));
        list->pushBackCustomItem(cell);
        list->pushBackCustomItem(UITemplateLayout::CreateLine(Size(400, 1), kLineColour, 255, 0));
    }
    list->pushBackCustomItem(UITemplateLayout::CreateLine(Size(400, 200), Color3B::BLACK, 255, 0));
    frame();
    for (int step = 0; step < 8; ++step) {
        const float offset = static_cast<float>(step) * 0.15f;
        list->getInnerContainer()->setPositionY(list->getContentSize().height -
                                                list->getInnerContainerSize().height + offset);
        view->captureNextFrame(step == 3 ? artifactPath("template_hairlines_list.png") : "");
        frame();
        ASSERT_TRUE(view->captured());
        const int x = static_cast<int>(300 * pixelsPerUnitX());
        for (int i = 0; i < kRows; ++i) {
            // The line under row i, in the window's design units.
            ui::Widget* line = list->getItem(2 * i + 1);
            const float y = line->convertToWorldSpace(Vec2(0, 0)).y;
            const float edge = y * pixelsPerUnitY();
            const int rows = lineRowsInColumn(view, x, static_cast<int>(edge) - 3, static_cast<int>(edge) + 4);
            EXPECT_GE(rows, 1) << "scrolled " << offset << ": the line under row " << i << " at pixel " << edge
                               << " is not drawn";
        }
    }
}

} // namespace
} // namespace tess::test
