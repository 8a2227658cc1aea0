/*
 * Checks that a ScopedRegistration puts an object back, at the end of its block, to the value it
 * had when the scope was opened. The object is one process-wide registry that the tests share, so
 * each test changes it only while a scope is alive and leaves it as found. The cases are an empty
 * registry that gets filled, a filled one that is cleared and refilled, and two scopes that end
 * inner first.
 */
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tess::test {
namespace {

// An area's registry as the app shapes them: makers as functions, hooks as
// pointers that are null until an area registers them.
struct Hooks {
    virtual ~Hooks() = default;
    virtual std::string name() { return "default"; }
};

struct AreaRegistry {
    Hooks* hooks = nullptr;
    std::function<std::string()> maker;
};

AreaRegistry& areaRegistry() {
    static AreaRegistry instance;
    return instance;
}

struct NamedHooks : Hooks {
    explicit NamedHooks(std::string text) : text(std::move(text)) {}
    std::string name() override { return text; }
    std::string text;
};

TEST(ScopedRegistration, PutsBackAnEmptyRegistryAfterATestFilledIt) {
    NamedHooks hooks("test");
    {
        ScopedRegistration saved(areaRegistry());
        areaRegistry().hooks = &hooks;
        areaRegistry().maker = [] { return std::string("made"); };
        EXPECT_EQ(areaRegistry().hooks->name(), "test");
    }
    EXPECT_EQ(areaRegistry().hooks, nullptr);
    EXPECT_FALSE(areaRegistry().maker);
}

TEST(ScopedRegistration, PutsBackWhatWasRegisteredBeforeATestClearedOrReplacedIt) {
    NamedHooks program("program");
    NamedHooks replacement("replacement");
    // Declared after both hooks, so it is destroyed before them and the registry is not left
    // pointing at a dead local.
    ScopedRegistration outer(areaRegistry());
    areaRegistry().hooks = &program;
    areaRegistry().maker = [] { return std::string("program's maker"); };
    {
        ScopedRegistration saved(areaRegistry());
        // Clears the maker too, which is not set again here, so its return after the block is the
        // scope's doing.
        areaRegistry() = AreaRegistry();
        EXPECT_EQ(areaRegistry().hooks, nullptr);
        areaRegistry().hooks = &replacement;
    }
    ASSERT_EQ(areaRegistry().hooks, &program);
    ASSERT_TRUE(areaRegistry().maker);
    EXPECT_EQ(areaRegistry().maker(), "program's maker");
}

TEST(ScopedRegistration, NestedScopesUnwindInTurn) {
    NamedHooks first("first");
    NamedHooks second("second");
    ScopedRegistration outer(areaRegistry());
    areaRegistry().hooks = &first;
    {
        ScopedRegistration inner(areaRegistry());
        areaRegistry().hooks = &second;
        EXPECT_EQ(areaRegistry().hooks, &second);
    }
    EXPECT_EQ(areaRegistry().hooks, &first);
}

} // namespace
} // namespace tess::test
