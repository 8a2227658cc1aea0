/*
 * Checks the helpers that create an object, initialise it and hand it to the autorelease pool, or
 * delete it and return null when the initialiser fails. The Made class writes its init and its
 * destruction to a global journal, and the tests compare that journal with the expected order.
 * Reference counts and pool.clear() show who still owns an object at each step. The fixture
 * empties the journal around each test, since it is shared by all of them.
 */
#include "engine/base/CreateAutoreleased.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using test::LogCapture;

std::vector<std::string> g_journal;

// An object whose init succeeds or fails as told, and says when it dies.
class Made : public Ref {
public:
    Made() = default;
    ~Made() override { g_journal.push_back("destroyed " + _name); }

    // Chosen by a create without arguments; the name "plain" proves that this overload ran.
    bool init() { return init("plain", true); }
    // The entry is written before the result is returned, so a failed init leaves its mark in the
    // journal as well.
    bool init(const std::string& name, bool succeed) {
        _name = name;
        g_journal.push_back("init " + name);
        return succeed;
    }
    const std::string& name() const { return _name; }

private:
    std::string _name;
};

// Its constructor is its own, as most engine classes' are.
class OwnMade : public Made {
public:
    static OwnMade* create(const std::string& name, bool succeed) {
        // The constructor is protected, so the allocation has to stand inside the class and the
        // helper gets the finished pointer. A nothrow new may give null, which the helper answers
        // with null.
        return initAutoreleased(new (std::nothrow) OwnMade(), name, succeed);
    }

protected:
    OwnMade() = default;
};

class CreateAutoreleased : public ::testing::Test {
protected:
    void SetUp() override { g_journal.clear(); }
    void TearDown() override { g_journal.clear(); }
};

TEST_F(CreateAutoreleased, InitialisedObjectIsHandedToThePool) {
    AutoreleasePool pool;
    Made* made = createAutoreleased<Made>("a", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "a");
    // The single reference is the one that the pool will release, so the test must not release the
    // object itself.
    EXPECT_EQ(made->getReferenceCount(), 1u);
    EXPECT_EQ(g_journal, std::vector<std::string>{"init a"});
    pool.clear();
    // The extra parentheses keep the macro from taking the comma between the braces as the start
    // of another argument.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"init a", "destroyed a"}));
}

TEST_F(CreateAutoreleased, WithoutArgumentsCallsThePlainInit) {
    AutoreleasePool pool;
    Made* made = createAutoreleased<Made>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "plain");
}

TEST_F(CreateAutoreleased, FailedInitDeletesTheObjectAndAnswersNull) {
    LogCapture capture;
    AutoreleasePool pool;
    EXPECT_EQ(createAutoreleased<Made>("b", false), nullptr);
    // The object is already gone before the pool is cleared: a failed create does not wait for the
    // drain.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"init b", "destroyed b"}));
    pool.clear(); // nothing of it is left in the pool
    EXPECT_EQ(g_journal.size(), 2u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(CreateAutoreleased, ObjectMadeByItsOwnClass) {
    AutoreleasePool pool;
    OwnMade* made = OwnMade::create("c", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getReferenceCount(), 1u);
    EXPECT_EQ(OwnMade::create("d", false), nullptr);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"init c", "init d", "destroyed d"}));
    pool.clear();
    EXPECT_EQ(g_journal.back(), "destroyed c");
}

TEST_F(CreateAutoreleased, NullAllocationAnswersNullWithoutInit) {
    bool called = false;
    // The cast gives the null pointer a type, from which the template deduces the class. The
    // initialiser must not be called, as it would be handed the null pointer.
    EXPECT_EQ(autoreleaseIfInitialised(static_cast<Made*>(nullptr),
                                       [&](Made*) {
                                           called = true;
                                           return true;
                                       }),
              nullptr);
    EXPECT_FALSE(called);
    EXPECT_EQ(initAutoreleased(static_cast<Made*>(nullptr), "e", true), nullptr);
    EXPECT_TRUE(g_journal.empty());
}

TEST_F(CreateAutoreleased, AnyInitialiserDecides) {
    AutoreleasePool pool;
    Made* made = autoreleaseIfInitialised(new Made(), [](Made* object) { return object->init("f", true); });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(autoreleaseIfInitialised(new Made(), [](Made* object) { return object->init("g", false); }),
              nullptr);
    // The object named f is still alive here, because its pool has not been cleared yet.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"init f", "init g", "destroyed g"}));
}

TEST_F(CreateAutoreleased, ObjectHeldByAnInitialiserThatFailedOutlivesIt) {
    // An init that handed its object out before failing must not leave the
    // holder with a freed object: the failed create drops only its own.
    AutoreleasePool pool;
    RefPtr<Made> keptByInit;
    EXPECT_EQ(autoreleaseIfInitialised(new Made(),
                                       [&](Made* object) {
                                           keptByInit = object;
                                           return object->init("h", false);
                                       }),
              nullptr);
    ASSERT_TRUE(keptByInit);
    // The object starts with one reference and the RefPtr in the initialiser makes it two. The
    // failed create gives back its own, which leaves one.
    EXPECT_EQ(keptByInit->getReferenceCount(), 1u);
    keptByInit.reset();
    EXPECT_EQ(g_journal, (std::vector<std::string>{"init h", "destroyed h"}));
}

TEST_F(CreateAutoreleased, RefPtrKeepsACreatedObjectPastTheDrain) {
    AutoreleasePool pool;
    RefPtr<Made> held = createAutoreleased<Made>("i", true);
    // One reference belongs to the pool and one to the RefPtr. Clearing the pool takes the first
    // away, and the object dies when the RefPtr lets go of the second.
    EXPECT_EQ(held->getReferenceCount(), 2u);
    pool.clear();
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_EQ(g_journal, std::vector<std::string>{"init i"});
    held = nullptr;
    EXPECT_EQ(g_journal.back(), "destroyed i");
}

} // namespace
} // namespace tess
