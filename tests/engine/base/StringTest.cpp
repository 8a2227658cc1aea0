/*
 * Checks that __String formats printf-style into text of any length, the empty one included, and
 * that the result belongs to the current autorelease pool, so each test opens its own.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/String.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

TEST(String, CreateWithFormatFormatsPrintfStyle) {
    AutoreleasePool pool;
    __String* text = __String::createWithFormat("%d-%s-%.2f", 42, "x", 1.5);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getCString(), "42-x-1.50");
}

TEST(String, CreateWithFormatHasNoLengthLimit) {
    AutoreleasePool pool;
    // Far longer than a typical fixed formatting buffer, so cut text would show.
    const std::string longText(100000, 'q');
    __String* text = __String::createWithFormat("<%s>", longText.c_str());
    EXPECT_EQ(std::string(text->getCString()), "<" + longText + ">");
}

TEST(String, CreateWithFormatOfAnEmptyResultIsEmpty) {
    AutoreleasePool pool;
    EXPECT_STREQ(__String::createWithFormat("%s", "")->getCString(), "");
}

TEST(String, CreatedTextIsAutoreleased) {
    AutoreleasePool pool;
    __String* text = __String::createWithFormat("kept");
    // Without this reference the clear would free the text before it is read.
    text->retain();
    pool.clear();
    EXPECT_EQ(text->getReferenceCount(), 1u);
    EXPECT_STREQ(text->getCString(), "kept");
    text->release();
}

} // namespace
} // namespace tess
