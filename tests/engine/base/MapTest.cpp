/*
 * Checks that Map holds one reference for each entry, by comparing reference counts after inserts,
 * erasures, copies, moves and destruction. The fixture creates three objects and keeps one
 * reference to each, so a count of n means that n - 1 map entries hold the object. abc() builds
 * the usual starting map, while entries() and counts() turn the state into plain values that
 * compare in one line. The maps are locals of the test bodies, so they are gone by the time
 * TearDown expects the counts to be back at one.
 */
#include "engine/base/Map.h"
#include "tests/engine/base/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tess {
namespace {

using test::LogCapture;
using test::TrackedRef;

class MapTest : public testing::Test {
protected:
    void SetUp() override {
        // Ids equal the index in objects, which lets expectations name an object by its number.
        for (int id = 0; id < 3; ++id) {
            objects.push_back(new TrackedRef(destroyed, id));
        }
    }
    void TearDown() override {
        for (TrackedRef* object : objects) {
            // A higher count means a map kept a reference it should have dropped. The release
            // after it gives up the fixture's own.
            EXPECT_EQ(object->getReferenceCount(), 1u) << "object " << object->id();
            object->release();
        }
    }
    std::vector<unsigned int> counts() const {
        std::vector<unsigned int> result;
        for (TrackedRef* object : objects) {
            result.push_back(object->getReferenceCount());
        }
        return result;
    }
    // The entries sorted by key, as key to object id.
    template <class K>
    static std::map<K, int> entries(const Map<K, TrackedRef*>& map) {
        // Copying into a std::map makes the comparison independent of the order in which Map
        // iterates.
        std::map<K, int> result;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            result[it->first] = it->second->id();
        }
        return result;
    }
    // Object 1 sits under two keys to show that references are counted by entry and not by object,
    // giving counts of 2, 3 and 1. Object 2 stays out, free to serve as a replacement.
    Map<std::string, TrackedRef*> abc() {
        Map<std::string, TrackedRef*> map;
        map.insert("a", objects[0]);
        map.insert("b", objects[1]);
        map.insert("c", objects[1]);
        return map;
    }

    // The objects are given this list when they are built, so it must outlive them; TearDown
    // releases them while the fixture's members still exist.
    std::vector<int> destroyed;
    std::vector<TrackedRef*> objects;
};

TEST_F(MapTest, InsertRetainsAndAtAnswersWithoutRetaining) {
    Map<std::string, TrackedRef*> map = abc();
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(map.at("a"), objects[0]);
    EXPECT_EQ(map.at("c"), objects[1]);
    EXPECT_EQ(map.at("missing"), nullptr);
    // Still the counts from abc(), so the at() calls above added no reference.
    EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 1}));
    EXPECT_EQ(map.find("b")->second, objects[1]);
    EXPECT_EQ(map.find("missing"), map.end());
}

TEST_F(MapTest, InsertUnderATakenKeyReleasesTheOldObject) {
    Map<std::string, TrackedRef*> map = abc();
    map.insert("a", objects[2]);
    EXPECT_EQ(entries(map), (std::map<std::string, int>{{"a", 2}, {"b", 1}, {"c", 1}}));
    // Object 0 drops from 2 to 1 and object 2 rises from 1 to 2; object 1 is untouched.
    EXPECT_EQ(counts(), (std::vector<unsigned int>{1, 3, 2}));
}

TEST_F(MapTest, ReinsertingTheSameObjectUnderItsKeyKeepsItAlive) {
    // This object has to die inside the test, so it is kept apart from the fixture's three and
    // gets a list of its own.
    std::vector<int> own;
    auto* only = new TrackedRef(own, 7);
    Map<int, TrackedRef*> map;
    map.insert(1, only);
    only->release();
    // The map now has the last reference. Inserting must not release the old value before
    // retaining the new one, or the count would reach zero and destroy the object being stored.
    map.insert(1, only);
    EXPECT_TRUE(own.empty());
    EXPECT_EQ(only->getReferenceCount(), 1u);
    map.clear();
    EXPECT_EQ(own, std::vector<int>{7});
}

TEST_F(MapTest, NullObjectIsRefused) {
    Map<std::string, TrackedRef*> map = abc();
    LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("Object is nullptr!");
    // A null under a taken key must leave the old entry in place, and under a new key must not
    // create one.
    map.insert("a", nullptr);
    map.insert("new", nullptr);
    EXPECT_EQ(capture.lines(), std::vector<std::string>(2, "Assert failed: Object is nullptr!"));
    EXPECT_EQ(entries(map), (std::map<std::string, int>{{"a", 0}, {"b", 1}, {"c", 1}}));
}

TEST_F(MapTest, ErasuresReleaseExactlyWhatTheyRemove) {
    // left holds the entries expected after the call, and counts the reference counts of objects 0
    // to 2 at that moment.
    struct Case {
        const char* name;
        std::function<void(Map<std::string, TrackedRef*>&)> call;
        std::map<std::string, int> left;
        std::vector<unsigned int> counts;
    };
    // Absent keys are passed over: erasing "a", "c" and "z" removes two entries, and object 1
    // keeps a count of 2 through "b".
    const std::vector<Case> cases = {
        {"erase key", [](auto& m) { EXPECT_EQ(m.erase(std::string("b")), 1u); }, {{"a", 0}, {"c", 1}}, {2, 2, 1}},
        {"erase absent key", [](auto& m) { EXPECT_EQ(m.erase(std::string("z")), 0u); },
         {{"a", 0}, {"b", 1}, {"c", 1}}, {2, 3, 1}},
        {"erase keys", [](auto& m) { m.erase(std::vector<std::string>{"a", "c", "z"}); }, {{"b", 1}}, {1, 2, 1}},
        {"erase position", [](auto& m) { m.erase(m.find("a")); }, {{"b", 1}, {"c", 1}}, {1, 3, 1}},
        {"clear", [](auto& m) { m.clear(); }, {}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh in each round and destroyed at its end, which brings the counts back to one
        // for the next case.
        Map<std::string, TrackedRef*> map = abc();
        c.call(map);
        EXPECT_EQ(entries(map), c.left);
        EXPECT_EQ(counts(), c.counts);
    }
}

TEST_F(MapTest, ErasingTheEndPositionIsRefused) {
    Map<std::string, TrackedRef*> map = abc();
    LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("Invalid iterator!");
    // The refused call answers the end position and leaves all three entries alone.
    EXPECT_EQ(map.erase(map.cend()), map.end());
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Assert failed: Invalid iterator!"});
    EXPECT_EQ(map.size(), 3);
}

TEST_F(MapTest, DestructionReleasesEveryValue) {
    {
        Map<std::string, TrackedRef*> map = abc();
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 1}));
    }
    EXPECT_EQ(counts(), (std::vector<unsigned int>{1, 1, 1}));
}

TEST_F(MapTest, CopiesRetainAndMovesDoNot) {
    Map<std::string, TrackedRef*> map = abc();
    {
        Map<std::string, TrackedRef*> copy(map);
        EXPECT_EQ(entries(copy), entries(map));
        // The copy adds one reference for each entry: object 0 goes from 2 to 3, and object 1,
        // held under two keys, from 3 to 5.
        EXPECT_EQ(counts(), (std::vector<unsigned int>{3, 5, 1}));
        Map<std::string, TrackedRef*> other;
        other.insert("x", objects[2]);
        copy = other;
        EXPECT_EQ(entries(copy), (std::map<std::string, int>{{"x", 2}}));
        // Assignment released what the copy held before. Object 2 is now held by the fixture,
        // other and copy.
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 3}));
        Map<std::string, TrackedRef*> moved(std::move(copy));
        EXPECT_TRUE(copy.empty());
        // The move passes the reference along, so the counts stay the same although copy is empty.
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 3}));
        moved = std::move(map);
        // The target lets go of object 2, which leaves it with the fixture and other, and takes
        // over map's three references without changing the other counts.
        EXPECT_EQ(counts(), (std::vector<unsigned int>{2, 3, 2}));
    }
    // The outer map is still alive here but gave its entries away, so the end of the block
    // released everything.
    EXPECT_EQ(counts(), (std::vector<unsigned int>{1, 1, 1}));
}

TEST_F(MapTest, IterationVisitsEveryEntryOnceWithIntKeys) {
    Map<int, TrackedRef*> map(16);
    for (int key = 0; key < 30; ++key) {
        map.insert(key, objects[static_cast<size_t>(key % 3)]);
    }
    std::map<int, int> seen;
    for (auto& entry : map) {
        // Tested before the assignment, since writing the same key twice into seen would hide a
        // repeated visit.
        EXPECT_EQ(seen.count(entry.first), 0u);
        seen[entry.first] = entry.second->id();
    }
    ASSERT_EQ(seen.size(), 30u);
    for (const auto& [key, id] : seen) {
        EXPECT_EQ(id, key % 3);
    }
    // Thirty keys shared among three objects make ten entries each, plus the fixture's reference.
    EXPECT_EQ(counts(), (std::vector<unsigned int>{11, 11, 11}));
}

} // namespace
} // namespace tess
