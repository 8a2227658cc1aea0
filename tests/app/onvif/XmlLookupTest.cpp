// The tag scanner and the element lookups over raw reply text.
#include "app/onvif/ONVIFText.h"
#include "app/onvif/ONVIFUtil.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Attributes = std::map<std::string, std::string>;

struct Found {
    std::string value;
    Attributes attributes;
};

std::vector<Found> lookUp(const std::string& xml, const std::string& name) {
    std::vector<Found> found;
    for (const ONVIFUtil::XMLElement& element : ONVIFUtil::getElementValueByName(xml, name)) {
        EXPECT_EQ(element.name, name);
        found.push_back({element.value, element.attributes});
    }
    return found;
}

bool operator==(const Found& a, const Found& b) {
    return a.value == b.value && a.attributes == b.attributes;
}
std::ostream& operator<<(std::ostream& out, const Found& found) {
    out << "{value '" << found.value << "'";
    for (const auto& [name, value] : found.attributes) {
        out << " " << name << "='" << value << "'";
    }
    return out << "}";
}

struct Row {
    const char* what;
    const char* xml;
    const char* name;
    std::vector<Found> expected;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"a stream address inside MediaUri",
         "<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>rtsp://10.0.0.5/ch1?subtype=1</tt:Uri>"
         "<tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>",
         "Uri",
         {{"rtsp://10.0.0.5/ch1?subtype=1", {}}}},
        {"two profiles with children, in document order",
         "<trt:Profiles fixed=\"true\" token=\"main\"><tt:Name>a</tt:Name></trt:Profiles>"
         "<trt:Profiles fixed=\"false\" token=\"sub\"><tt:Name>b</tt:Name></trt:Profiles>",
         "Profiles",
         {{"", {{"fixed", "true"}, {"token", "main"}}}, {"", {{"fixed", "false"}, {"token", "sub"}}}}},
        {"blanks and a tab around the value", "<tt:Height>  1920\t</tt:Height>", "Height", {{"1920", {}}}},
        {"a one-character value", "<tt:Height>5</tt:Height>", "Height", {{"5", {}}}},
        {"blanks only", "<tt:Height> \t </tt:Height>", "Height", {{"", {}}}},
        {"line breaks inside stay", "<a:V>one\n  two\r\n</a:V>", "V", {{"one\n  two\r\n", {}}}},
        {"unprefixed tags", "<Uri>a</Uri>", "Uri", {{"a", {}}}},
        {"exact names only", "<tt:URI>a</tt:URI><tt:UriList>b</tt:UriList>", "Uri", {}},
        {"an empty-element tag is not found", "<tt:Uri/>", "Uri", {}},
        {"an empty element with attributes is replaced by the next start tag",
         "<tt:Name a=\"1\"/><x/><tt:Name>b</tt:Name>", "Name", {{"b", {}}}},
        {"the first of a duplicate attribute wins", "<a:E k=\"1\" k=\"2\">v</a:E>", "E",
         {{"v", {{"k", "1"}}}}},
        {"namespace declarations are attributes, single quotes are not seen",
         "<a:E xmlns:tt=\"http://x\" q='1' r=\"2\">v</a:E>", "E",
         {{"v", {{"xmlns:tt", "http://x"}, {"q", "2"}}}}},
        {"entities in values and attributes are decoded",
         "<tt:Uri k=\"a&amp;b&quot;&#60;\">rtsp://h/x?a=1&amp;b=2&#x26;c=&#233;&lt;&gt;&apos;</tt:Uri>", "Uri",
         {{"rtsp://h/x?a=1&b=2&c=\xC3\xA9<>'", {{"k", "a&b\"<"}}}}},
        {"unknown entities and bad references stay", "<a:E>&nbsp;&#0;&#xD800;&#x110000;&#;&#x;&amp</a:E>", "E",
         {{"&nbsp;&#0;&#xD800;&#x110000;&#;&#x;&amp", {}}}},
        {"nested elements of one name: the outer end tag has no start",
         "<a:E><a:E>in</a:E></a:E>", "E", {{"in", {}}}},
        {"an unterminated tag ends the scan, earlier elements stay", "<a:E>1</a:E><a:E>2</a:E", "E", {{"1", {}}}},
        {"no element at all", "plain text", "E", {}},
    };
    return table;
}

TEST(XmlLookup, EveryRowOfTheTable) {
    for (const Row& row : rows()) {
        EXPECT_EQ(lookUp(row.xml, row.name), row.expected) << row.what;
    }
}

TEST(XmlLookup, TheScanPairsAStartTagWithTheNextEndTagOfItsName) {
    const std::string xml = "<a:E>x</a:E><b:E k=\"v\"><c:E>y</c:E></b:E>";
    const std::vector<NodeScope> scopes = getNodeScope(xml, "E");
    ASSERT_EQ(scopes.size(), 3u);
    EXPECT_EQ(scopes[0].startTagBegin, 0);
    EXPECT_EQ(scopes[0].startTagEnd, 5);
    EXPECT_EQ(scopes[0].endTagBegin, 6);
    EXPECT_EQ(scopes[0].endTagEnd, 12);
    EXPECT_EQ(scopes[1].startTagBegin, static_cast<int64_t>(xml.find("<c:E>")));
    // The outer end tag is recorded with no start.
    EXPECT_EQ(scopes[2].startTagBegin, -1);
    EXPECT_EQ(scopes[2].startTagEnd, -1);
    EXPECT_EQ(scopes[2].endTagBegin, static_cast<int64_t>(xml.find("</b:E>")));
}

TEST(XmlLookup, StripAndAttributeHelpers) {
    std::string text = " \t a \t b\r\n \t";
    stripSpaceHeadAndTail(text);
    EXPECT_EQ(text, "a \t b\r\n");
    text = " \t ";
    stripSpaceHeadAndTail(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(getAttrs("<a:E k = \" v \" j=\"&amp;\">"), (Attributes{{"k", "v"}, {"j", "&amp;"}}));
    EXPECT_TRUE(getAttrs("<a:E>").empty());
    EXPECT_TRUE(getAttrs("<a:E k='v'>").empty());
}

TEST(XmlLookup, PathLookupWalksNamesInTurn) {
    const std::string xml = "<s:Body><trt:Profiles token=\"a\"><tt:Name>first</tt:Name></trt:Profiles>"
                            "<tt:Name>outside</tt:Name>"
                            "<trt:Profiles token=\"b\"><tt:Name>second</tt:Name></trt:Profiles></s:Body>";
    EXPECT_TRUE(ONVIFUtil::getElementValueByPath(xml, "").empty());
    EXPECT_TRUE(ONVIFUtil::getElementValueByPath(xml, "/").empty());
    EXPECT_EQ(ONVIFUtil::getElementValueByPath(xml, "Body/Profiles/Name"),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ONVIFUtil::getElementValueByPath(xml, "/Profiles//Name/"),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ONVIFUtil::getElementValueByPath(xml, "Name"), (std::vector<std::string>{"first", "outside", "second"}));
    EXPECT_TRUE(ONVIFUtil::getElementValueByPath(xml, "Body/Missing/Name").empty());
}

TEST(XmlLookup, TheLookupLogsTheTextWithoutAddressUserInfo) {
    tess::test::LogCapture log;
    ONVIFUtil::getElementValueByName("<tt:Uri>rtsp://admin:secret@10.0.0.5/ch1</tt:Uri>", "Uri");
    EXPECT_TRUE(log.contains(
        "ONVIFUtil::getElementValueByName xml: <tt:Uri>rtsp://10.0.0.5/ch1</tt:Uri> name: Uri"));
}

} // namespace
