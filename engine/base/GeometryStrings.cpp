/*
 * Parses brace texts into points, sizes and rectangles. One pair reader does the checking for all
 * three: points and sizes pass it their whole text, while a rectangle is first cut into two halves
 * that each go through it. A failure at any stage gives the zero value.
 */
#include "engine/base/GeometryStrings.h"

#include <cstdlib>

namespace tess {

namespace {

// The two numbers of a "{a,b}" text: the first pair of braces must hold
// no other brace and exactly two non-empty items separated by a ','.
bool readPair(const std::string& text, float& first, float& second) {
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    // Text outside the braces is ignored, so " {1,2} " reads like "{1,2}".
    const std::string inside = text.substr(open + 1, close - open - 1);
    if (inside.find('{') != std::string::npos) {
        return false;
    }
    const size_t comma = inside.find(',');
    if (comma == std::string::npos || inside.find(',', comma + 1) != std::string::npos) {
        return false;
    }
    const std::string firstItem = inside.substr(0, comma);
    const std::string secondItem = inside.substr(comma + 1);
    if (firstItem.empty() || secondItem.empty()) {
        return false;
    }
    // Written only after every check has passed. atof gives 0 for an item that is no number, so
    // "{a,2}" succeeds as (0, 2).
    first = static_cast<float>(std::atof(firstItem.c_str()));
    second = static_cast<float>(std::atof(secondItem.c_str()));
    return true;
}

} // namespace

Vec2 PointFromString(const std::string& text) {
    float x = 0.0f;
    float y = 0.0f;
    return readPair(text, x, y) ? Vec2(x, y) : Vec2::ZERO;
}

Size SizeFromString(const std::string& text) {
    float width = 0.0f;
    float height = 0.0f;
    return readPair(text, width, height) ? Size(width, height) : Size::ZERO;
}

Rect RectFromString(const std::string& text) {
    // The text between the first '{' and the third '}'.
    const size_t open = text.find('{');
    size_t close = std::string::npos;
    for (int found = 0; found < 3; ++found) {
        close = text.find('}', close == std::string::npos ? 0 : close + 1);
        if (close == std::string::npos) {
            return Rect::ZERO;
        }
    }
    if (open == std::string::npos || close < open) {
        return Rect::ZERO;
    }
    // "{{1,2},{3,4}}" leaves "{1,2},{3,4}" here: the third '}' is the outer one.
    const std::string content = text.substr(open + 1, close - open - 1);
    // Split at the first ',' after the first '}'.
    const size_t firstClose = content.find('}');
    // Searching from the first '}' skips the comma inside the first pair; in the example the split
    // is at index 5, not 2.
    const size_t split = firstClose == std::string::npos ? std::string::npos : content.find(',', firstClose);
    if (split == std::string::npos) {
        return Rect::ZERO;
    }
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    if (!readPair(content.substr(0, split), x, y) || !readPair(content.substr(split + 1), width, height)) {
        return Rect::ZERO;
    }
    return Rect(x, y, width, height);
}

} // namespace tess
