#include "engine/base/String.h"

#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tess {

__String* __String::createWithFormat(const char* format, ...) {
    TESS_CHECK(format != nullptr, "Invalid parameter!", nullptr);
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(arguments);
    auto* result = new __String(std::move(text));
    result->autorelease();
    return result;
}

} // namespace tess
