// The three compiled-in text tables. Each table is data, one row a line
// (key, then UTF-8 text) in tables/*.inc, so a change reads as a one-line
// diff; the builders below only turn the rows into maps.
#include "app/i18n/Language.h"

#include <cstddef>

// The product's web domain in the About page's byline. One value for every
// table, so the three bylines always name the same site; the setting
// "AboutDomain" replaces it where the byline is shown.
#define TESS_BRAND_WEB_DOMAIN "www.tessaview.com"

const char* const Language::kDefaultAboutDomain = TESS_BRAND_WEB_DOMAIN;

namespace {

struct TextRow {
    int key;
    const char* text;
};

// Rows are stored in order; a key given twice keeps its later text.
template <std::size_t N>
Language::TextMap buildTable(const TextRow (&rows)[N]) {
    Language::TextMap table;
    for (const TextRow& row : rows) {
        table[static_cast<Language::TextTag>(row.key)] = row.text;
    }
    return table;
}

const TextRow kEnglishRows[] = {
#include "app/i18n/tables/en.inc"
};

const TextRow kJapaneseRows[] = {
#include "app/i18n/tables/ja.inc"
};

const TextRow kChineseRows[] = {
#include "app/i18n/tables/zh.inc"
};

} // namespace

Language::TextMap Language::loadEnglishData() { return buildTable(kEnglishRows); }

Language::TextMap Language::loadJapaneseData() { return buildTable(kJapaneseRows); }

Language::TextMap Language::loadChineseData() { return buildTable(kChineseRows); }
