#include "app/common/ShownText.h"

namespace shown {

std::string bounded(const std::string& text, size_t most) {
    if (text.size() <= most) {
        return text; // no more bytes than characters allowed
    }
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        // Every byte that is not a continuation byte (10xxxxxx) starts a character.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == most) {
            return text.substr(0, at) + kEllipsis;
        }
    }
    return text;
}

} // namespace shown
