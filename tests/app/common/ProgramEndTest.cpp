// What pages owe the program's end: done once each, in the order owed,
// unless withdrawn first or gone with their owner.
#include "app/common/ProgramEnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ProgramEndTest, OwedWorkIsDoneOnceInOrderUnlessWithdrawnOrGone) {
    std::vector<std::string> done;
    programend::OwedWork first;
    programend::OwedWork withdrawn;
    programend::OwedWork replaced;
    auto gone = std::make_unique<programend::OwedWork>();
    first.owe([&] { done.push_back("first"); });
    withdrawn.owe([&] { done.push_back("withdrawn"); });
    replaced.owe([&] { done.push_back("replaced, old"); });
    gone->owe([&] { done.push_back("gone"); });
    replaced.owe([&] { done.push_back("replaced, new"); });
    withdrawn.withdraw();
    gone.reset();
    EXPECT_TRUE(first.owed());
    EXPECT_FALSE(withdrawn.owed());

    programend::endNow();
    EXPECT_EQ(done, (std::vector<std::string>{"first", "replaced, new"}));
    EXPECT_FALSE(first.owed()) << "done, so no longer owed";
    programend::endNow();
    EXPECT_EQ(done.size(), 2u) << "nothing is done twice";

    // A work owed again (by the work itself, say) waits for the next end.
    first.owe([&] {
        done.push_back("again");
        first.owe([&] { done.push_back("owed by the work"); });
    });
    programend::endNow();
    programend::endNow();
    EXPECT_EQ(done, (std::vector<std::string>{"first", "replaced, new", "again", "owed by the work"}));
}

} // namespace
