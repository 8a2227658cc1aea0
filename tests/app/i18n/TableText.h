// Small helpers the localisation tests share: key sets written as ranges,
// a strict UTF-8 decoder, and running a fixed program to read its output.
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

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF); false on any malformed sequence.
bool decodeUtf8(const std::string& bytes, std::vector<char32_t>& codePoints);

// Runs a program (looked up on PATH when it has no slash) with the given
// arguments and extra environment entries ("NAME=value"), without a shell.
// Gives its standard output; `exitCode` gets its exit status, or -1 when it
// could not be started or did not exit normally.
std::string runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                       int& exitCode);

} // namespace tess::test::i18n
