// Small helpers the localisation tests share: key sets written as ranges,
// and a strict UTF-8 decoder.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tess::test::i18n {

using KeySet = std::set<int>;

// The keys of the closed ranges, e.g. {{1, 50}, {52, 649}}.
KeySet keyRange(std::initializer_list<std::pair<int, int>> ranges);

// The keys whose Japanese or Chinese text is the English one, word for word.
const KeySet& japaneseKeptEnglish();
const KeySet& chineseKeptEnglish();

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF); false on any malformed sequence.
bool decodeUtf8(const std::string& bytes, std::vector<char32_t>& codePoints);

} // namespace tess::test::i18n
