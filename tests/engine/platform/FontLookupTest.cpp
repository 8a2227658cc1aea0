// The names the screens give their fonts, each found as the font file the
// build ships under build/resources/fonts (or as no shipped font at all).
#include "engine/platform/FontLookup.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

// Runs each lookup with the build's resources directory added to the search paths of the shared
// FileUtils. The expected files are resolved through those paths too, so a test compares full
// paths and not bare names. SetUp saves the list before it adds to it; saved afterwards, the extra
// directory would stay for later tests in the same program.
class FontLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(test::buildRoot() + "/resources/");
    }
    void TearDown() override { FileUtils::getInstance()->setSearchPaths(saved); }

    static std::string shipped(const std::string& name) {
        return FileUtils::getInstance()->fullPathForFilename("fonts/" + name);
    }

    std::vector<std::string> saved;
};

TEST_F(FontLookupTest, NamesOfTheShippedFontsGiveTheirFiles) {
    struct Case {
        const char* name;
        const char* file; // under fonts/, or "" for none of them
    };
    const Case cases[] = {
        {"fonts/arial.ttf", "arial.ttf"},
        {"arial.ttf", "arial.ttf"},
        {"Arial", "arial.ttf"},
        {"ARIAL", "arial.ttf"},
        {"Helvetica", "arial.ttf"},
        {"Thonburi", "arial.ttf"},
        {"fonts/MS-PGothic.ttf", "MS-PGothic.ttf"},
        {"MS PGothic", "MS-PGothic.ttf"},
        {"fonts/TTAiQingXiJ_0.ttf", "TTAiQingXiJ_0.ttf"},
        {"TTAiQingXiJ_0", "TTAiQingXiJ_0.ttf"},
        {"", ""},
        {"DejaVu Sans", ""},
        {"sans-serif", ""},
        {"fonts/no-such-font.ttf", ""},
        {"fonts/arial.ttf.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty file name stands for "no shipped font" and must not go through shipped(), which
        // would look up "fonts/" itself.
        const std::string expected = *c.file ? shipped(c.file) : "";
        if (*c.file) {
            // Without this stop a font absent from the build would make the expected path empty,
            // and a lookup that also found nothing would pass.
            ASSERT_FALSE(expected.empty()) << "the build places " << c.file;
        }
        EXPECT_EQ(shippedFontFile(c.name), expected);
    }
}

TEST_F(FontLookupTest, AFontFileNamedByItsFullPathIsThatFile) {
    // This file lies outside the build's resources, so the test needs the font installed at this
    // path.
    const std::string file = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    EXPECT_EQ(shippedFontFile(file), file);
    EXPECT_EQ(shippedFontFile("/usr/share/fonts/truetype/none/Missing.ttf"), "");
}

} // namespace
} // namespace tess
