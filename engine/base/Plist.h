// XML property lists: parsing into a small tree of their own kinds,
// printing that tree, and the mapping between it and Value trees.
//
// The reader accepts the XML form (dict, array, string, integer, real,
// true, false, date, data) through TinyXML-2; anything malformed is refused
// as a whole. The printer writes the XML form with an Apple-style header and
// tab indentation. No state; any thread.
#pragma once

#include "engine/base/Value.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tess::plist {

struct Node {
    enum class Kind { STRING, INTEGER, REAL, BOOLEAN, DATE, DATA, ARRAY, DICT };

    Kind kind = Kind::STRING;
    std::string text;      // STRING, the DATE text, the decoded DATA bytes
    int64_t integer = 0;   // INTEGER
    double real = 0.0;     // REAL
    bool boolean = false;  // BOOLEAN
    std::vector<Node> array;                          // ARRAY
    std::vector<std::pair<std::string, Node>> dict;   // DICT, in file order
};

// Limits on what a file may ask of the reader.
constexpr size_t kMaxDepth = 512;

// Parses a whole XML property list. False (and *root untouched) when the
// bytes are not one.
[[nodiscard]] bool parse(const char* bytes, size_t length, Node* root);
// The XML text of a tree, ending in a line feed.
std::string serialize(const Node& root);

// The Value of a node: strings, booleans, integers (the low 32 bits), reals
// (as doubles), dictionaries and arrays; dates and data blocks have none
// (false), and are left out of the maps and lists that hold them.
[[nodiscard]] bool toValue(const Node& node, Value* out);
// The node of a Value: maps (dicts), floats and doubles (reals), booleans,
// integers, strings and vectors (arrays); none, byte and integer-keyed maps
// have none (false) and are left out of what holds them.
[[nodiscard]] bool fromValue(const Value& value, Node* out);

} // namespace tess::plist
