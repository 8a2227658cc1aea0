// __String: a reference-counted engine text, for code that passes texts as
// Ref objects. Main thread only, like every autoreleased object.
#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <utility>

namespace tess {

class __String : public Ref {
public:
    explicit __String(std::string text = std::string()) : _string(std::move(text)) {}

    // The printf-style formatted text, of any length; autoreleased.
    static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const char* getCString() const { return _string.c_str(); }

private:
    std::string _string;
};

} // namespace tess
