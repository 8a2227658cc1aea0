// The model's watcher lists: what they keep of views that have ended.
#include "app/zwave/model/ZWaveWatchers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ZWaveWatchersTest, ViewsMadeAndEndedWithoutAPushLeaveNothingBehind) {
    zwave::ValueWatchers list;
    std::vector<int> heard;
    std::vector<zwave::Watch> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(list.watch([&heard, i](const MYJson::Value&) { heard.push_back(i); }));
    }
    // A home grid rebuilt again and again with no push between: each
    // rebuild's tiles watch and end with it.
    for (int rebuild = 0; rebuild < 500; ++rebuild) {
        std::vector<zwave::Watch> tiles;
        for (int tile = 0; tile < 20; ++tile) {
            tiles.push_back(list.watch([](const MYJson::Value&) {}));
        }
        EXPECT_LE(list.referenceCount(), 2 * (3 + 20) + 16u) << "rebuild " << rebuild;
    }
    EXPECT_EQ(list.size(), 3u);
    EXPECT_LE(list.referenceCount(), 2 * 3 + 16u + 20u);
    list.tell(MYJson::Value(MYJson::objectValue));
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2})) << "the views held, in their order";
    EXPECT_EQ(list.referenceCount(), 3u);

    // Many at once, then all ended: the next ones find the list let go of them.
    std::vector<zwave::Watch> many;
    for (int i = 0; i < 3000; ++i) {
        many.push_back(list.watch([](const MYJson::Value&) {}));
    }
    many.clear();
    for (int i = 0; i < 3000; ++i) {
        many.push_back(list.watch([](const MYJson::Value&) {}));
    }
    EXPECT_EQ(list.size(), 3003u);
    EXPECT_LE(list.referenceCount(), 2 * 3003u + 16u);
}

} // namespace
