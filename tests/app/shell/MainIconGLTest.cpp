/*
 * Checks how a MainIconImage tile lays out its picture and its name: the tile has a fixed size,
 * the picture is scaled to a fixed width and a long name is shortened to fit. The label and the
 * picture are looked up by type among the tile's children, so the checks read what is shown and
 * not what was passed in. Pictures of a known width are made while the test runs, which lets the
 * expected scale be worked out from that width.
 */
#include "app/shell/MainIcon.h"

#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/widgets/LongTexts.h"
#include "tests/support/ShownGlyphs.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

namespace tess::test {
namespace {

class MainIconGLTest : public ShellWindowTest {
protected:
    // Looks at direct children only and returns the first one of type T, or null when there is
    // none.
    template <typename T>
    static T* childOf(Node* tile) {
        for (Node* child : tile->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    // A picture made by ImageMagick of the given width.
    std::string picture(int width, int height) {
        // The name holds the width alone, the side that the scale follows. A second picture of the
        // same width takes the first one's path.
        const std::string path = folder.file("picture-" + std::to_string(width) + ".png");
        EXPECT_TRUE(runTool({"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "xc:#3080d0",
                             path}));
        return path;
    }
    TempHome folder;
};

TEST_F(MainIconGLTest, TileIsATouchableSquareWhateverItsPicture) {
    MainIconImage* tile = MainIconImage::craeteIcon("Porch", "camera-list-icon.png", "");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->getContentSize().equals(Size(180, 180)));
    EXPECT_TRUE(tile->isTouchEnabled());
    ui::Text* label = childOf<ui::Text>(tile);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Porch");
    EXPECT_EQ(label->getPosition(), Vec2(90, 36));
    ui::ImageView* image = childOf<ui::ImageView>(tile);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPosition(), Vec2(90, 117));
    // The shown width is the picture's own width times its scale. Testing the product keeps the
    // check independent of the file's pixel size.
    EXPECT_NEAR(image->getContentSize().width * image->getScale(), 108, 0.001);
}

TEST_F(MainIconGLTest, PreferredPictureIsScaledToTheTileWidthAndFallsBackWhenMissing) {
    struct Case {
        int width;
        float scale;
    };
    // The scale is 108 divided by the picture's width: 108 / 216 = 0.5 shrinks the wide one and
    // 108 / 54 = 2 enlarges the narrow one. The height of 40 plays no part, and both axes get the
    // same factor, so the picture keeps its shape.
    for (const Case c : {Case{216, 0.5f}, Case{54, 2.0f}}) {
        MainIconImage* tile = MainIconImage::craeteIcon("Cam", "camera-list-icon.png", picture(c.width, 40));
        ui::ImageView* image = childOf<ui::ImageView>(tile);
        ASSERT_NE(image, nullptr);
        EXPECT_FLOAT_EQ(image->getContentSize().width, static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(image->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(image->getScaleY(), c.scale);
    }
    // The preferred file does not exist and the default is 54 wide, so the default's scale of 108
    // / 54 = 2 is expected.
    MainIconImage* fallback = MainIconImage::craeteIcon("Cam", picture(54, 54), folder.file("missing.png"));
    EXPECT_FLOAT_EQ(childOf<ui::ImageView>(fallback)->getScale(), 2.0f) << "the default picture";
}

TEST_F(MainIconGLTest, LongNamesAreShortenedToTheTileWidth) {
    MainIconImage* tile = MainIconImage::craeteIcon("Camera over the back garden door", "camera-list-icon.png", "");
    const std::string shown = childOf<ui::Text>(tile)->getString();
    EXPECT_LT(shown.size(), std::string("Camera over the back garden door").size());
    // The subtraction needs at least three bytes in the shown text; with fewer, substr would
    // throw. The dots are part of the label, so they count towards the 180 checked next.
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(childOf<ui::Text>(tile)->getContentSize().width, 180);
}

// Names holding what the interface fonts lack, in every language: the
// tile's name stays inside the tile and draws a glyph wherever a face has
// one.
TEST_F(MainIconGLTest, NamesOfEveryScriptStayInsideTheTileInEveryLanguage) {
    for (Language::LanguageType language : shownLanguages()) {
        Language::getInstance()->setLanguageType(language);
        for (const OutsideScriptName& name : outsideScriptNames()) {
            // The name is tried once as it is and once repeated three times, which makes it long
            // enough to put the shortening to work on scripts whose characters take several bytes.
            for (const std::string& text : {name.text, repeated(name.text + " ", 3)}) {
                SCOPED_TRACE(std::string(name.name) + " in " + FONT_Regular);
                MainIconImage* tile = MainIconImage::craeteIcon(text, "camera-list-icon.png", "");
                ASSERT_NE(tile, nullptr);
                ui::Text* label = childOf<ui::Text>(tile);
                ASSERT_NE(label, nullptr);
                EXPECT_LE(label->getContentSize().width, tile->getContentSize().width) << label->getString();
                EXPECT_EQ(utf8OfCharacters(replacedThoughDrawable(label)), "") << label->getString();
            }
        }
    }
    // The language belongs to the whole process and decides texts and fonts, so it is put back for
    // the tests that compare English names.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

} // namespace
} // namespace tess::test
