// Counts calls of one GL entry point that GLEW reaches through a function
// pointer (glUseProgram, glActiveTexture, glUniform4f ...): the pointer is
// swapped for a counting forwarder while the object lives, so the engine's
// code is measured as it is. Core 1.1 entry points (glBindTexture,
// glBlendFunc) are not pointers and cannot be counted this way.
//
//   GLCallCounter<&__glewUseProgram> useProgram;
//   ... EXPECT_EQ(useProgram.calls(), 1);
#pragma once

#include <GL/glew.h>

namespace tess::test {

template <typename Fn>
struct GLFunctionTraits;

template <typename R, typename... Args>
struct GLFunctionTraits<R(GLAPIENTRY*)(Args...)> {
    template <auto* Slot>
    struct Forwarder {
        static inline R(GLAPIENTRY* original)(Args...) = nullptr;
        static inline int count = 0;
        static R GLAPIENTRY call(Args... args) {
            ++count;
            return original(args...);
        }
    };
};

template <auto* Slot>
class GLCallCounter {
    using Fn = std::remove_reference_t<decltype(*Slot)>;
    using Forwarder = typename GLFunctionTraits<Fn>::template Forwarder<Slot>;

public:
    GLCallCounter() {
        Forwarder::original = *Slot;
        Forwarder::count = 0;
        *Slot = &Forwarder::call;
    }
    ~GLCallCounter() { *Slot = Forwarder::original; }
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    int calls() const { return Forwarder::count; }
    void reset() { Forwarder::count = 0; }
};

} // namespace tess::test
