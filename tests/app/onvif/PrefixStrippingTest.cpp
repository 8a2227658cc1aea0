// Namespace prefixes leave the tag names of a reply, and nothing else.
#include "app/onvif/ONVIFHelper.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* input;
    const char* output;
};

const Row kRows[] = {
    {"<s:Envelope><s:Body/></s:Envelope>", "<Envelope><Body/></Envelope>"},
    {"<trt:Profiles token=\"p1\" fixed=\"true\">", "<Profiles token=\"p1\" fixed=\"true\">"},
    {"<SOAP-ENV:Body> and </SOAP-ENV:Body>", "<Body> and </Body>"},
    {"<a_1-b:Tag>x</a_1-b:Tag>", "<Tag>x</Tag>"},
    {"<:Tag></:Tag>", "<Tag></Tag>"},
    {"<a:b:c>", "<b:c>"},
    {"<my.ns:Tag>", "<my.ns:Tag>"},
    {"<Envelope xmlns:s=\"u\" s:attr=\"1\">", "<Envelope xmlns:s=\"u\" s:attr=\"1\">"},
    {"<?xml version=\"1.0\"?> and <!-- c -->", "<?xml version=\"1.0\"?> and <!-- c -->"},
    {"<![CDATA[ <p:x> ]]>", "<![CDATA[ <x> ]]>"},
    {"a text without any tag: x:y", "a text without any tag: x:y"},
    {"", ""},
};

TEST(PrefixStripping, EveryRowOfTheTable) {
    for (const Row& row : kRows) {
        EXPECT_EQ(ONVIFHelper::removeXMLTagsPrefix(row.input), row.output) << row.input;
    }
}

TEST(PrefixStripping, AHugeTagNameDoesNotExhaustTheStack) {
    // A reply may hold a tag name of any length; the depth-first matcher
    // recursed once per character and overflowed at about 100 kB.
    const std::string name(300 * 1024, 'a');
    EXPECT_EQ(ONVIFHelper::removeXMLTagsPrefix("<" + name + ":x>"), "<x>");
    EXPECT_EQ(ONVIFHelper::removeXMLTagsPrefix("</" + name + ">"), "</" + name + ">");
}

} // namespace
