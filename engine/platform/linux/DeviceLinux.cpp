// Text is laid out with FreeType faces: the shipped font the name stands
// for (FontLookup), else the asked-for family as fontconfig finds it, then
// whatever fonts fontconfig ranks next, so that a family the machine lacks
// (or one without CJK glyphs) still draws English, Japanese and Chinese.
// The same fontconfig order gives the TrueType labels the installed faces
// for what their own fonts lack (installedFacesFor).
#include "engine/platform/Device.h"

#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FontLookup.h"

#include <GLFW/glfw3.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tess {

namespace {

// Carries values both ways: width and height come in as the box, with 0 for no limit on that side,
// and leave as the bitmap's size. data is a malloc'ed buffer that this struct does not free.
struct tImageInfo {
    uint32_t height = 0;
    uint32_t width = 0;
    bool hasPremultipliedAlpha = false;
    unsigned char* data = nullptr;
};

constexpr int kDefaultFontSize = 12; // a size of 0 asks for the system's default

// The faces that may draw the text, best first, each loaded on first use.
class FaceChain {
public:
    // The faces go before the library, because FT_Done_FreeType destroys the faces it still owns
    // and a later FT_Done_Face would touch freed memory.
    ~FaceChain() {
        for (Entry& e : _entries) {
            if (e.face) FT_Done_Face(e.face);
            if (e.charset) FcCharSetDestroy(e.charset);
        }
        if (_library) FT_Done_FreeType(_library);
    }

    // A shipped font file first, when there is one, then the family's matches.
    bool open(const std::string& file, const std::string& family, int pixelSize) {
        if (FT_Init_FreeType(&_library) != 0) {
            _library = nullptr;
            return false;
        }
        _pixelSize = pixelSize;
        if (!file.empty()) addFile(file);
        // A shipped file alone is not enough: without a sorted list from fontconfig there would be
        // no fallback faces, and open fails.
        if (!addMatches(family) || _entries.empty()) return false;
        // The first face gives the line metrics even when the text never uses it.
        return faceAt(0) != nullptr;
    }

    // The face drawing the code point (the first that has it), else the first.
    FT_Face faceFor(char32_t cp) {
        for (size_t i = 0; i < _entries.size(); ++i) {
            // Coverage is asked of the charset, so a font file is loaded only once it is to draw
            // something. A face that covers the character but fails to load is passed over for the
            // next one. An entry without a charset is never picked here, though the first entry
            // still serves as the last resort.
            if (_entries[i].charset && FcCharSetHasChar(_entries[i].charset, cp)) {
                if (FT_Face f = faceAt(i)) return f;
            }
        }
        return faceAt(0);
    }

    FT_Face primary() { return faceAt(0); }

private:
    // An entry does not free its charset or face, so the vector may move entries about freely;
    // FaceChain's destructor releases both once.
    struct Entry {
        std::string file;
        int index = 0;
        FcCharSet* charset = nullptr;
        FT_Face face = nullptr;
        bool failed = false;
    };

    void addFile(const std::string& file) {
        Entry e;
        e.file = file;
        int count = 0;
        // Reads the coverage of the file's first face without adding it to fontconfig's own fonts.
        // When the query fails, the entry is still added, but without a charset.
        if (FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count)) {
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(query, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
                // FcCharSetGet results belong to the pattern, which is destroyed just below; the
                // copy takes a reference of its own.
                e.charset = FcCharSetCopy(cs);
            }
            FcPatternDestroy(query);
        }
        _entries.push_back(std::move(e));
    }

    bool addMatches(const std::string& family) {
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return false;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, _pixelSize);
        // Both substitutions have to come before the sort: the first applies the machine's
        // configuration rules, the second fills in the properties still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcTrue trims fonts that add no characters to those ranked before them, which keeps the
        // chain short. InstalledFaces::list passes FcFalse because it needs them all.
        FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        if (!set) return false;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) {
                continue;
            }
            Entry e;
            e.file = reinterpret_cast<const char*>(file);
            // Chooses the face within a collection file; it stays 0 when the pattern does not say.
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &e.index);
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
                e.charset = FcCharSetCopy(cs);
            }
            _entries.push_back(std::move(e));
        }
        FcFontSetDestroy(set);
        return true;
    }

    FT_Face faceAt(size_t i) {
        if (i >= _entries.size()) return nullptr;
        Entry& e = _entries[i];
        // A failure is remembered like a success, so a broken file is opened once and not again
        // for each character.
        if (e.face || e.failed) return e.face;
        if (FT_New_Face(_library, e.file.c_str(), e.index, &e.face) != 0) {
            e.face = nullptr;
            e.failed = true;
            return nullptr;
        }
        // A width of 0 means the same as the height. A bitmap-only font without this size can fail
        // here and is then treated like a file that did not load.
        if (FT_Set_Pixel_Sizes(e.face, 0, static_cast<FT_UInt>(_pixelSize)) != 0) {
            FT_Done_Face(e.face);
            e.face = nullptr;
            e.failed = true;
        }
        return e.face;
    }

    FT_Library _library = nullptr;
    int _pixelSize = kDefaultFontSize;
    std::vector<Entry> _entries;
};

// The range is half open and leaves the line break out: "ab\r\nc" gives 0 to 2 and 4 to 5.
struct LineBox {
    size_t begin = 0; // code points
    size_t end = 0;
    float width = 0.0f;
};

// Lays out code points into lines split at "\n", "\r" and "\r\n"; no wrapping.
class Layout {
public:
    // Needs a chain whose open() returned true, since the first face is used unchecked. FreeType
    // gives these metrics in 64ths of a pixel, so 960 means 15 pixels.
    explicit Layout(FaceChain& faces) : _faces(faces) {
        FT_Face f = faces.primary();
        _ascender = f->size->metrics.ascender / 64.0f;
        _lineHeight = f->size->metrics.height / 64.0f;
    }

    float lineHeight() const { return _lineHeight; }
    float ascender() const { return _ascender; }

    // Measuring has a side effect: through noteFace it can raise the line height and ascender.
    // Both are therefore final only once the whole text has been measured. A character that fails
    // to load counts as 0 wide.
    float advance(char32_t cp) {
        FT_Face f = _faces.faceFor(cp);
        if (!f || FT_Load_Char(f, cp, FT_LOAD_DEFAULT) != 0) return 0.0f;
        noteFace(f);
        return f->glyph->advance.x / 64.0f;
    }

    // Empty text gives one empty line, and a break at the very end adds an empty last line, which
    // counts towards the height. Widths are plain sums of advances, without kerning.
    std::vector<LineBox> lines(const std::u32string& text) {
        std::vector<LineBox> out;
        LineBox line;
        for (size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (c == U'\r' || c == U'\n') {
                line.end = i;
                out.push_back(line);
                if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
                line = LineBox();
                line.begin = i + 1;
                continue;
            }
            line.width += advance(c);
        }
        line.end = text.size();
        out.push_back(line);
        return out;
    }

    // The height must be worked out after lines() has run, because that pass may still raise
    // _lineHeight.
    void measure(const std::u32string& text, float& width, float& height) {
        std::vector<LineBox> ls = lines(text);
        width = 0.0f;
        for (const LineBox& l : ls) width = std::max(width, l.width);
        height = static_cast<float>(ls.size()) * _lineHeight;
    }

private:
    // A fallback face taller than the first one widens every line.
    void noteFace(FT_Face f) {
        _ascender = std::max(_ascender, f->size->metrics.ascender / 64.0f);
        _lineHeight = std::max(_lineHeight, f->size->metrics.height / 64.0f);
    }

    FaceChain& _faces;
    float _ascender = 0.0f;
    float _lineHeight = 0.0f;
};

// Joins surrogate pairs; a lone surrogate stands for itself and draws nothing.
std::u32string toCodePoints(const std::u16string& units) {
    std::u32string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second half is then
            // skipped.
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

bool isBreakCharacter(char16_t c) {
    switch (c) {
    case u'!': case u'?': case u'.': case u',': case u'-': case u'=': case u' ':
        return true;
    default:
        return false;
    }
}

// Rebuilds the text unit by unit, putting a "\r" in front of the last break
// character (or the overflowing unit) whenever a line grows wider than the
// box, and dropping what would make it taller than the box.
std::u16string wrapText(const std::u16string& text, Layout& layout, int boxWidth, int boxHeight) {
    std::u16string out;
    // An index into out, where 0 stands for no break known on this line. A break character at the
    // very start of the text is therefore not used as one.
    size_t breakPos = 0;
    size_t inserted = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        // Each "\r" put in so far has shifted the later units by one, so inserted turns the index
        // in text into the index in out.
        if (isBreakCharacter(text[i])) breakPos = i + inserted;
        float w = 0.0f;
        float h = 0.0f;
        // Measures all of the text so far, since an inserted break changes both its width and its
        // height.
        layout.measure(toCodePoints(out), w, h);
        if (boxHeight > 0 && static_cast<int>(h) > boxHeight) {
            out.pop_back();
            break;
        }
        if (static_cast<int>(w) > boxWidth) {
            // With room for four equal characters, "aa bb" overflows at its last b with breakPos 2
            // and becomes "aa\r bb": the space starts the new line. Without a break character the
            // overflowing unit moves down alone.
            size_t at = breakPos != 0 ? breakPos : out.size() - 1;
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), u'\r');
            breakPos = 0;
            ++inserted;
        }
    }
    return out;
}

// Turns a font file name into a family name: "fonts/Abc.Bold.ttf" gives "Abc.Bold". A dot in first
// place is kept, and a null name gives an empty family.
std::string familyOf(const char* fontName) {
    std::string name = fontName ? fontName : "";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

// Coverage (0..1) composited over what is already there, so that glyphs
// that touch do not thin each other out.
void blendGlyph(std::vector<float>& coverage, int width, int height, const FT_Bitmap& bm, int left,
                int top) {
    for (unsigned row = 0; row < bm.rows; ++row) {
        int y = top + static_cast<int>(row);
        if (y < 0 || y >= height) continue;
        // Rows are stepped by pitch rather than width, because FreeType may pad them.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
            int x = left + static_cast<int>(col);
            if (x < 0 || x >= width) continue;
            float g = src[col] / 255.0f;
            float& c = coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Two touching edges of 0.5 give 0.5 + 0.5 * 0.5 = 0.75, and the result stays within 1
            // however many glyphs overlap.
            c = c + g * (1.0f - c);
        }
    }
}

// Decodes, picks fonts, measures, wraps if needed, draws into a coverage map and packs that as
// RGBA. *info is written only at the end, so on false it still holds the box the caller passed.
bool initWithString(const char* text, int align, const char* fontName, int fontSize,
                    tImageInfo* info, const Color3B* fontColor, int fontAlpha) {
    TESS_CHECK(text != nullptr, "Invalid pText", false);
    TESS_CHECK(info != nullptr, "Invalid pInfo", false);

    std::u16string units;
    if (!StringUtils::UTF8ToUTF16(text, units)) return false;

    const int pixelSize = fontSize > 0 ? fontSize : kDefaultFontSize;
    auto faces = std::make_unique<FaceChain>();
    const std::string shipped = shippedFontFile(fontName ? fontName : "");
    if (!faces->open(shipped, familyOf(fontName), pixelSize)) {
        // Starts from a fresh chain, because open() overwrites the library handle and appends to
        // the entries that the failed attempt left.
        faces = std::make_unique<FaceChain>();
        if (!faces->open(shippedFontFile("Arial"), "Arial", pixelSize)) return false;
    }
    Layout layout(*faces);

    const int boxW0 = static_cast<int>(info->width);
    const int boxH0 = static_cast<int>(info->height);
    std::u32string cps = toCodePoints(units);
    float realW = 0.0f;
    float realH = 0.0f;
    layout.measure(cps, realW, realH);
    // Wrapping runs only when the box has a width and the text exceeds it. It works on UTF-16
    // units, so the code points are made anew from the wrapped text and measured again for the
    // alignment below.
    if (boxW0 > 0 && realW > static_cast<float>(boxW0)) {
        cps = toCodePoints(wrapText(units, layout, boxW0, boxH0));
        layout.measure(cps, realW, realH);
    }
    // Empty text has a width of 0 and ends here, so it yields no bitmap.
    if (realW <= 0.0f || realH <= 0.0f) return false;

    float boxW = boxW0 > 0 ? static_cast<float>(boxW0) : realW;
    float boxH = boxH0 > 0 ? static_cast<float>(boxH0) : realH;
    // The fraction is cut off: a measured width of 40.6 gives 40 columns, and blendGlyph drops
    // what falls outside.
    const int width = static_cast<int>(boxW);
    const int height = static_cast<int>(boxH);
    if (width <= 0 || height <= 0) return false;

    // The low four bits hold the horizontal code and the next four the vertical one: 0x13 is
    // centred horizontally (3) and at the top (1).
    const int hAlign = align & 0x0F;
    const int vAlign = (align >> 4) & 0x0F;
    float x = 0.0f;
    if (hAlign == 3) x = (boxW - realW) / 2.0f;
    else if (hAlign == 2) x = boxW - realW;
    // Measured from the top: top alignment puts the text against row 0; any
    // vertical code other than top or centre sits at the bottom.
    float top = boxH - realH;
    if (vAlign == 1) top = 0.0f;
    else if (vAlign == 3) top = (boxH - realH) / 2.0f;

    std::vector<float> coverage(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
    std::vector<LineBox> lines = layout.lines(cps);
    for (size_t li = 0; li < lines.size(); ++li) {
        const LineBox& line = lines[li];
        float penX = x;
        // x places the block as wide as the widest line, and this places the line within it. In a
        // box of 100 with a widest line of 60, a line of 40 starts at 20 + 10 = 30.
        if (hAlign == 3) penX += (realW - line.width) / 2.0f;
        else if (hAlign == 2) penX += realW - line.width;
        const float baseline = top + static_cast<float>(li) * layout.lineHeight() + layout.ascender();
        for (size_t i = line.begin; i < line.end; ++i) {
            FT_Face f = faces->faceFor(cps[i]);
            // Each load replaces the face's single glyph slot, so the bitmap has to be blended
            // before the next one. A character that fails leaves the pen where it is, matching the
            // 0 that advance() measured for it.
            if (!f || FT_Load_Char(f, cps[i], FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = f->glyph;
            // Bitmaps of other pixel modes are not drawn, because blendGlyph reads one byte of
            // coverage per pixel; the pen still moves past them.
            if (g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                blendGlyph(coverage, width, height, g->bitmap,
                           static_cast<int>(std::lround(penX)) + g->bitmap_left,
                           static_cast<int>(std::lround(baseline)) - g->bitmap_top);
            }
            penX += g->advance.x / 64.0f;
        }
    }

    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    auto* buffer = static_cast<unsigned char*>(std::malloc(bytes));
    if (!buffer) return false;
    const Color3B colour = fontColor ? *fontColor : Color3B::WHITE;
    // Without a colour the text is opaque white, and fontAlpha is ignored.
    const float alpha = fontColor ? std::clamp(fontAlpha, 0, 255) / 255.0f : 1.0f;
    for (size_t p = 0; p < coverage.size(); ++p) {
        // Colours are stored already multiplied by the alpha: coverage 0.5 at full alpha with red
        // 200 gives a = 127.5 and k = 0.5, stored as red 100 and alpha 128.
        const float a = coverage[p] * alpha * 255.0f;
        const float k = a / 255.0f;
        buffer[p * 4 + 0] = static_cast<unsigned char>(std::lround(colour.r * k));
        buffer[p * 4 + 1] = static_cast<unsigned char>(std::lround(colour.g * k));
        buffer[p * 4 + 2] = static_cast<unsigned char>(std::lround(colour.b * k));
        buffer[p * 4 + 3] = static_cast<unsigned char>(std::lround(a));
    }
    info->width = static_cast<uint32_t>(width);
    info->height = static_cast<uint32_t>(height);
    info->data = buffer;
    info->hasPremultipliedAlpha = true;
    return true;
}

// The machine's faces in fontconfig's order for a sans-serif text, with
// what each draws; listed once.
class InstalledFaces {
public:
    ~InstalledFaces() {
        // No null check is needed, since list() adds only entries that have a charset.
        for (Entry& e : _entries) FcCharSetDestroy(e.charset);
    }

    std::vector<InstalledFace> facesFor(char32_t character) {
        if (!_listed) list();
        std::vector<InstalledFace> faces;
        for (const Entry& e : _entries) {
            if (FcCharSetHasChar(e.charset, character)) faces.push_back(e.face);
        }
        return faces;
    }

private:
    struct Entry {
        InstalledFace face;
        FcCharSet* charset = nullptr;
    };

    void list() {
        // Set before the work starts, so a failure of fontconfig leaves an empty list that is not
        // tried again. Fonts installed after this point are not seen.
        _listed = true;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFalse keeps fonts that add no new characters, because facesFor has to return each
        // listed face that has the character and not just the first.
        FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        if (!set) return;
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* file = nullptr;
            FcCharSet* charset = nullptr;
            FcBool scalable = FcFalse;
            FcBool colour = FcFalse;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) {
                continue;
            }
            // The atlases hold coverage only: no bitmap strikes, no colour.
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
            // A font that does not state its colour property is kept, while one that does not
            // state that it is scalable was dropped above.
            if (FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour) continue;
            Entry e;
            e.face.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(font, FC_INDEX, 0, &e.face.index);
            // The charset belongs to the font set destroyed after the loop, so the entry needs its
            // own reference.
            e.charset = FcCharSetCopy(charset);
            _entries.push_back(std::move(e));
        }
        FcFontSetDestroy(set);
    }

    bool _listed = false;
    std::vector<Entry> _entries;
};

} // namespace

std::vector<InstalledFace> installedFacesFor(char32_t character) {
    // One list for the whole process, filled by the first call and released at exit.
    static InstalledFaces faces;
    return faces.facesFor(character);
}

// Pixels per millimetre times the millimetres in an inch, cut to a whole number: 1920 pixels over
// 527 mm give 92. An unknown size on either side gives 96, which also avoids a division by zero.
int Device::dpiFor(int pixelWidth, int physicalWidthMM) {
    if (pixelWidth <= 0 || physicalWidthMM <= 0) return 96;
    return static_cast<int>(static_cast<double>(pixelWidth) / physicalWidthMM *
                            static_cast<double>(25.4f));
}

int Device::getDPI() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return 96;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    int widthMM = 0;
    int heightMM = 0;
    glfwGetMonitorPhysicalSize(monitor, &widthMM, &heightMM);
    // A missing video mode passes 0, and a physical size the monitor does not report leaves
    // widthMM at 0; both end in the 96 of dpiFor.
    return dpiFor(mode ? mode->width : 0, widthMM);
}

// These four calls have no effect here and report nothing back to the caller.
void Device::setAccelerometerEnabled(bool) {}
void Device::setAccelerometerInterval(float) {}
void Device::setKeepScreenOn(bool) {}
void Device::vibrate(float) {}

// On failure the returned Data is empty, and width, height and hasPremultipliedAlpha keep the
// caller's values.
Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition,
                                   TextAlign align, int& width, int& height,
                                   bool& hasPremultipliedAlpha) {
    Data ret;
    tImageInfo info;
    // Negative dimensions become 0, which means no limit, and fractions are cut: 99.9 gives a box
    // of 99.
    info.width = static_cast<uint32_t>(std::max(0, static_cast<int>(textDefinition._dimensions.width)));
    info.height = static_cast<uint32_t>(std::max(0, static_cast<int>(textDefinition._dimensions.height)));
    if (!initWithString(text, static_cast<int>(align), textDefinition._fontName.c_str(),
                        textDefinition._fontSize, &info, &textDefinition._fillColor,
                        textDefinition._fillAlpha)) {
        return ret;
    }
    height = static_cast<int16_t>(info.height);
    width = static_cast<int16_t>(info.width);
    // Four bytes per pixel; the width is widened first, so the product is worked out in 64 bits.
    ret.fastSet(info.data, static_cast<int64_t>(info.width) * info.height * 4);
    hasPremultipliedAlpha = true;
    return ret;
}

} // namespace tess
