// The interface images in the build's resources folder: every picture that
// the table in resources/images/README.md lists is there as a PNG of the
// listed pixel size, and the table and the SVG sources name the same
// pictures, so a picture that was not drawn, not rendered or rendered at
// the wrong size fails here rather than as an empty spot on a screen.
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares two sets of names and checks pixel sizes by reading files, with no image library and no
// window. Each test in the fixture parses the README afresh into a map from picture name to size;
// one test then reads the matching PNG headers and another walks the SVG folder for names. The
// helpers report trouble through a bool or an error string instead of asserting, so the last two
// tests can feed them small fixture files, bad ones included.
struct PixelSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const PixelSize& o) const { return width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& os, const PixelSize& s) {
    return os << s.width << "x" << s.height;
}

fs::path imageSources() { return fs::path(tess::test::sourceRoot()) / "resources" / "images"; }
fs::path buildResources() { return fs::path(tess::test::buildRoot()) / "resources"; }

// Spaces and tabs go from both ends, and a carriage return from the end only, so a README saved
// with Windows line endings parses alike. For " 12x34 " the first kept index is 1 and the last 5,
// giving substr(1, 5). A blank string gives an empty one.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "640x1136" to a size; false for anything else.
bool parseSize(const std::string& s, PixelSize* size) {
    const auto x = s.find('x');
    // An x at either end would leave an empty half, which the digit test below lets through and
    // std::stoul would throw on.
    if (x == std::string::npos || x == 0 || x + 1 == s.size()) {
        return false;
    }
    const std::string w = s.substr(0, x);
    const std::string h = s.substr(x + 1);
    const auto digits = [](const std::string& t) {
        // Five digits cap a side at 99999, so std::stoul cannot overflow and the cast to 32 bits
        // loses nothing. A second x, as in "12x34x5", lands in the right half and is refused here.
        return t.size() <= 5 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(w) || !digits(h)) {
        return false;
    }
    // The output is written only once both halves have passed, so a refused string leaves the
    // caller's size as it was.
    size->width = static_cast<uint32_t>(std::stoul(w));
    size->height = static_cast<uint32_t>(std::stoul(h));
    return true;
}

// The rows "| name.png | WxH | what |" of the README's tables.
std::map<std::string, PixelSize> readTable(const fs::path& readme, std::string* error) {
    // An unreadable file gives an empty map and a message; duplicates add a line each to the error
    // but do not stop the reading.
    std::map<std::string, PixelSize> rows;
    std::ifstream in(readme);
    if (!in) {
        *error = "cannot read " + readme.string();
        return rows;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.size() < 2 || line.front() != '|') {
            continue;
        }
        std::vector<std::string> cells;
        // Dropping the leading bar makes the name cell 0 and the size cell 1. The closing bar adds
        // no cell, because getline finds nothing after it: "| c.png | 640x1136 | a page |" gives
        // exactly three.
        std::istringstream fields(line.substr(1));
        std::string cell;
        while (std::getline(fields, cell, '|')) {
            cells.push_back(trimmed(cell));
        }
        PixelSize size;
        const std::string& name = cells.empty() ? line : cells[0];
        // The length test has to come before the compare, since size() - 4 would wrap round for a
        // shorter name. Heading and separator rows drop out here too: "name" has only four
        // characters and "---" three.
        if (cells.size() < 3 || name.size() <= 4 || name.compare(name.size() - 4, 4, ".png") != 0 ||
            name.find(' ') != std::string::npos || !parseSize(cells[1], &size)) {
            continue;
        }
        if (rows.count(name) != 0) {
            *error += "listed twice: " + name + "\n";
        }
        // When a name is repeated the later row's size wins, but the error text is already set by
        // then.
        rows[name] = size;
    }
    return rows;
}

uint32_t bigEndian32(const unsigned char* p) {
    // Each byte is widened before its shift; left as an int, a first byte of 0x80 or more would be
    // shifted into the sign bit. Bytes 0, 0, 1, 0x2c give 256 + 44 = 300.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The size in a PNG's header chunk, or an explanation of why the file is
// not a PNG.
bool readPngSize(const fs::path& file, PixelSize* size, std::string* why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *why = "missing";
        return false;
    }
    // Up to the height a PNG has 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk type, 4
    // of width and 4 of height. The pixel data is not read.
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size())) {
        *why = "shorter than a PNG header";
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature, kSignature + 8, head.begin())) {
        *why = "not a PNG (bad signature)";
        return false;
    }
    // The header chunk comes first in a PNG and holds 13 bytes of data; without this check the
    // offsets 16 and 20 below could point into something else.
    if (bigEndian32(&head[8]) != 13 || std::string(head.begin() + 12, head.begin() + 16) != "IHDR") {
        *why = "no header chunk first";
        return false;
    }
    size->width = bigEndian32(&head[16]);
    size->height = bigEndian32(&head[20]);
    return true;
}

std::set<std::string> svgSources() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(imageSources())) {
        if (entry.is_regular_file() && entry.path().extension() == ".svg") {
            // Names are made relative to the image folder and written with forward slashes, the
            // form the table uses, so Tools/loading.svg becomes "Tools/loading.png" and the two
            // can be compared as plain strings.
            fs::path rel = fs::relative(entry.path(), imageSources());
            rel.replace_extension(".png");
            names.insert(rel.generic_string());
        }
    }
    return names;
}

class ImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        table = readTable(imageSources() / "README.md", &error);
        // A fatal failure in SetUp keeps the test body from running, so no test passes merely by
        // looping over an empty table.
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_FALSE(table.empty()) << "the README lists no image";
    }
    std::map<std::string, PixelSize> table;
};

TEST_F(ImagesTest, EveryListedImageIsInTheBuildAtItsListedSize) {
    // Faults are gathered rather than asserted one by one, so a single run names every bad picture
    // in one message.
    std::ostringstream faults;
    for (const auto& [name, expected] : table) {
        PixelSize actual;
        std::string why;
        if (!readPngSize(buildResources() / name, &actual, &why)) {
            faults << name << ": " << why << "\n";
        } else if (!(actual == expected)) {
            std::ostringstream got;
            got << actual;
            std::ostringstream want;
            want << expected;
            faults << name << ": " << got.str() << ", listed " << want.str() << "\n";
        }
    }
    EXPECT_EQ(faults.str(), "") << "in " << buildResources();
}

TEST_F(ImagesTest, TheTableAndTheSourcesNameTheSamePictures) {
    // Two passes are needed, one in each direction: the first finds sources without a row, the
    // second rows without a source.
    const std::set<std::string> sources = svgSources();
    std::ostringstream faults;
    for (const auto& name : sources) {
        if (table.count(name) == 0) {
            faults << "drawn but not listed: " << name << "\n";
        }
    }
    for (const auto& row : table) {
        if (sources.count(row.first) == 0) {
            faults << "listed but not drawn: " << row.first << "\n";
        }
    }
    EXPECT_EQ(faults.str(), "");
}

// The pictures the frame of every screen needs: a renderer or table fault
// that dropped them would leave every screen without its back button,
// background or busy spinner.
TEST_F(ImagesTest, TheScreenFramePicturesAreListed) {
    for (const char* name : {"background.png", "pub_back.png", "Tools/loading.png", "buttonbg.png",
                             "pub_bu_whitee.png", "pop-button-bg-icon.png", "Edit_box1.png",
                             "icon_paging.png", "login_input_box.png"}) {
        EXPECT_EQ(table.count(name), 1u) << name;
    }
}

TEST(ImagesTableTest, ReadsRowsAndRejectsOthers) {
    const fs::path file = fs::path(tess::test::artifactPath("images-table-fixture.md"));
    {
        // The inner block closes the stream, which flushes the file before readTable opens it. Of
        // the six rows only two qualify; the others fail on the name or on the size.
        std::ofstream out(file);
        out << "| name | size | what it is |\n"
               "| --- | --- | --- |\n"
               "| a/b.png | 12x34 | a picture |\n"
               "| c.png | 640x1136 | a page |\n"
               "| not-an-image.txt | 1x1 | ignored |\n"
               "| d.png | large | ignored: no size |\n";
    }
    std::string error;
    const auto rows = readTable(file, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at("a/b.png"), (PixelSize{12, 34}));
    EXPECT_EQ(rows.at("c.png"), (PixelSize{640, 1136}));

    {
        std::ofstream out(file);
        out << "| a.png | 1x1 | one |\n| a.png | 2x2 | again |\n";
    }
    // readTable appends to the string for a duplicate, so the second reading starts from an empty
    // one.
    error.clear();
    readTable(file, &error);
    EXPECT_NE(error.find("listed twice: a.png"), std::string::npos) << error;
}

TEST(ImagesPngTest, ReadsTheHeaderAndRefusesWhatIsNotAPng) {
    const fs::path png = fs::path(tess::test::artifactPath("images-header-fixture.png"));
    {
        // A header as any encoder writes it: signature, IHDR of 300 x 7.
        const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                       'I', 'H', 'D', 'R', 0, 0, 0x01, 0x2c, 0, 0, 0, 7,
                                       8, 6, 0, 0, 0};
        std::ofstream out(png, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    PixelSize size;
    std::string why;
    ASSERT_TRUE(readPngSize(png, &size, &why)) << why;
    // Width bytes 0, 0, 0x01, 0x2c make 300 and height bytes 0, 0, 0, 7 make 7. Unequal sides
    // would show up a swap of the two.
    EXPECT_EQ(size, (PixelSize{300, 7}));

    const fs::path svg = fs::path(tess::test::artifactPath("images-header-fixture.svg"));
    {
        std::ofstream out(svg);
        // The text is longer than 24 bytes, so it gets past the length check and is refused for
        // its signature, as expected below.
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>\n";
    }
    EXPECT_FALSE(readPngSize(svg, &size, &why));
    EXPECT_EQ(why, "not a PNG (bad signature)");
    EXPECT_FALSE(readPngSize(fs::path(tess::test::artifactPath("no-such-image.png")), &size, &why));
    EXPECT_EQ(why, "missing");
}

} // namespace
