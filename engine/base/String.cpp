/*
 * Builds an autoreleased __String from printf-style arguments; StringUtils::formatv does the
 * formatting, so a format it cannot apply gives an empty text, not null.
 */
#include "engine/base/String.h"

#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"

#include <cstdarg>

namespace tess {

__String* __String::createWithFormat(const char* format, ...) {
    TESS_CHECK(format != nullptr, "Invalid parameter!", nullptr);
    va_list arguments;
    va_start(arguments, format);
    std::string text = StringUtils::formatv(format, arguments);
    va_end(arguments);
    auto* result = new __String(std::move(text));
    result->autorelease();
    return result;
}

} // namespace tess
