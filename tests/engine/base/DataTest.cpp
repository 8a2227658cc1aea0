/*
 * Checks a byte buffer that owns its memory: how it copies, moves, takes over and frees its bytes,
 * and when it counts as null. Most tests fill it through fastSet with a malloc'd buffer and then
 * compare contents, or pointers where ownership should move without a copy. Pointer comparisons
 * matter as much as the bytes, because equal contents alone would not tell a copy from a takeover.
 */
#include "engine/base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace tess {
namespace {

// Callers hand the buffer to fastSet, which takes it over, so no test frees it. No ending zero is
// copied, and the size must therefore be passed along with it.
unsigned char* mallocCopy(const std::string& text) {
    auto* bytes = static_cast<unsigned char*>(std::malloc(text.size()));
    std::memcpy(bytes, text.data(), text.size());
    return bytes;
}

std::string contents(const Data& data) {
    return std::string(reinterpret_cast<const char*>(data.getBytes()),
                       static_cast<size_t>(data.getSize()));
}

TEST(Data, DefaultAndSharedNullHoldNothing) {
    Data data;
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
    EXPECT_TRUE(Data::Null.isNull());
    EXPECT_EQ(Data::Null.getBytes(), nullptr);
    EXPECT_EQ(Data::Null.getSize(), 0);
}

TEST(Data, CopyTakesAFreshCopyOfPositiveSizes) {
    // The zero in the middle shows that the size decides how much is copied, not a string end.
    const unsigned char source[] = {1, 2, 3, 0, 5};
    Data data;
    data.copy(source, sizeof source);
    ASSERT_FALSE(data.isNull());
    EXPECT_NE(data.getBytes(), source);
    EXPECT_EQ(data.getSize(), 5);
    EXPECT_EQ(std::memcmp(data.getBytes(), source, sizeof source), 0);
}

TEST(Data, CopyOfZeroOrNegativeSizeOrNoBytesLeavesTheValueNull) {
    const unsigned char source[] = {7};
    struct Case {
        const unsigned char* bytes;
        int64_t size;
    };
    for (Case c : {Case{source, 0}, Case{source, -1}, Case{source, INT64_MIN}, Case{nullptr, 4}}) {
        Data data;
        // A value is set first, so the null result below comes from the second copy dropping it
        // and not from the fresh object.
        data.copy(source, 1);
        data.copy(c.bytes, c.size);
        EXPECT_TRUE(data.isNull()) << c.size;
        EXPECT_EQ(data.getBytes(), nullptr);
        EXPECT_EQ(data.getSize(), 0);
    }
}

TEST(Data, CopyFromInsideItselfReadsTheOldBytesBeforeFreeingThem) {
    Data data;
    data.fastSet(mallocCopy("abcdef"), 6);
    // The source starts two bytes into the object's own buffer, so the three bytes from there are
    // "cde". Freeing the old buffer before reading would copy from freed memory.
    data.copy(data.getBytes() + 2, 3);
    EXPECT_EQ(contents(data), "cde");
}

TEST(Data, CopyConstructorAndAssignmentMakeIndependentCopies) {
    Data original;
    original.fastSet(mallocCopy("hello"), 5);
    Data copied(original);
    Data assigned;
    assigned.fastSet(mallocCopy("old contents"), 12);
    assigned = original;
    // Changing the original after both copies were made would show in them if they shared its
    // buffer.
    original.getBytes()[0] = 'J';
    EXPECT_EQ(contents(original), "Jello");
    EXPECT_EQ(contents(copied), "hello");
    EXPECT_EQ(contents(assigned), "hello");
    EXPECT_NE(copied.getBytes(), original.getBytes());

    Data empty;
    assigned = empty;
    EXPECT_TRUE(assigned.isNull());
    // The name self refers to assigned, so the next line assigns the object to itself and its
    // bytes must survive.
    Data& self = assigned = copied;
    self = self;
    EXPECT_EQ(contents(assigned), "hello");
}

TEST(Data, MoveTakesTheBytesOverAndLeavesTheSourceNull) {
    Data source;
    unsigned char* bytes = mallocCopy("xyz");
    source.fastSet(bytes, 3);
    Data moved(std::move(source));
    EXPECT_EQ(moved.getBytes(), bytes);
    EXPECT_EQ(moved.getSize(), 3);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(source.getBytes(), nullptr);
    EXPECT_EQ(source.getSize(), 0);

    Data target;
    target.fastSet(mallocCopy("to be freed"), 11);
    target = std::move(moved);
    EXPECT_EQ(target.getBytes(), bytes);
    EXPECT_TRUE(moved.isNull());
    // Through the alias the object is moved onto itself. Freeing the old bytes first, or setting
    // the source to null afterwards, would lose them.
    Data& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.getBytes(), bytes);
}

TEST(Data, FastSetTakesOverTheBufferWithoutCopyingAndFreesTheOldOne) {
    Data data;
    data.fastSet(mallocCopy("first"), 5);
    unsigned char* second = mallocCopy("second");
    data.fastSet(second, 6);  // LeakSanitizer reports the first buffer if it is kept
    EXPECT_EQ(data.getBytes(), second);
    EXPECT_EQ(contents(data), "second");
    // Handing the same buffer back, e.g. to shorten it, keeps it alive.
    data.fastSet(second, 3);
    // The pointer is the one already held, so freeing the old buffer first would leave the object
    // with freed memory.
    EXPECT_EQ(contents(data), "sec");
}

TEST(Data, IsNullWhenBytesAreMissingOrSizeIsZero) {
    Data zeroSize;
    // A size of 0 makes the value null although the buffer is still held, so isNull() does not
    // mean that getBytes() is null.
    zeroSize.fastSet(mallocCopy("abc"), 0);
    EXPECT_TRUE(zeroSize.isNull());
    EXPECT_NE(zeroSize.getBytes(), nullptr);
    Data noBytes;
    noBytes.fastSet(nullptr, 8);
    EXPECT_TRUE(noBytes.isNull());
}

TEST(Data, ClearFreesTheBytes) {
    Data data;
    data.fastSet(mallocCopy("abc"), 3);
    data.clear();
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
    // Clearing an object that is already empty must do nothing, not free the old pointer again.
    data.clear();
    EXPECT_TRUE(data.isNull());
}

} // namespace
} // namespace tess
