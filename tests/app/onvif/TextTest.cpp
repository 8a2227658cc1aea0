// Escaping, placeholder filling and what the log is allowed to see.
#include "app/onvif/ONVIFEnvelopes.h"
#include "app/onvif/ONVIFText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(OnvifText, EscapesEveryMarkupCharacter) {
    EXPECT_EQ(onvif::xmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(onvif::decodeXmlEntities(onvif::xmlEscape("a<b>&\"c'&amp;")), "a<b>&\"c'&amp;");
}

TEST(OnvifText, PlaceholdersAreFilledAtTheirFirstOccurrenceInTheTemplateOnly) {
    EXPECT_EQ(onvif::fillPlaceholders("[A]-[B]-[A]", {{"[A]", "1"}, {"[B]", "2"}}), "1-2-[A]");
    // A value holding another placeholder's text is pasted as it stands.
    EXPECT_EQ(onvif::fillPlaceholders("<u>[A]</u><t>[B]</t>", {{"[A]", "[B]"}, {"[B]", "x"}}),
              "<u>[B]</u><t>x</t>");
    // A placeholder the template lacks changes nothing.
    EXPECT_EQ(onvif::fillPlaceholders("plain", {{"[A]", "1"}}), "plain");
}

TEST(OnvifText, TheLogLosesSecurityHeadersAndAddressUserInfo) {
    struct Row {
        const char* text;
        const char* logged;
    };
    const Row rows[] = {
        {"<s:Header><a:M>1</a:M><Security s:mustUnderstand=\"1\"><UsernameToken><Password>d=</Password>"
         "</UsernameToken></Security></s:Header>",
         "<s:Header><a:M>1</a:M>[security header not logged]</s:Header>"},
        {"<wsse:Security><x/></wsse:Security>after", "[security header not logged]after"},
        {"<wsse:Security>cut off", "[security header not logged]"},
        {"<wsse:Security/>b", "[security header not logged]b"},
        {"<tt:NoSecurity>k</tt:NoSecurity>", "<tt:NoSecurity>k</tt:NoSecurity>"},
        {"<tt:Uri>rtsp://admin:secret@10.0.0.5/ch1</tt:Uri>", "<tt:Uri>rtsp://10.0.0.5/ch1</tt:Uri>"},
        {"http://u:p/w@h:80/x http://h/y?mail=a@b rtsp://a@h", "http://h:80/x http://h/y?mail=a@b rtsp://h"},
        {"no address here: a@b", "no address here: a@b"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(onvif::redactForLog(row.text), row.logged) << row.text;
    }
}

TEST(OnvifText, ServicePathsComeFromTheCapabilitiesReply) {
    const std::string fallback = "/onvif/device_service";
    struct Row {
        const char* reply;
        const char* marker;
        const char* path;
    };
    const Row rows[] = {
        {"<tt:Media><tt:XAddr>http://10.0.0.5:8080/onvif/Media</tt:XAddr></tt:Media>", ":Media>", "/onvif/Media"},
        {"<tt:Media><tt:XAddr>https://10.0.0.5/onvif/Media</tt:XAddr>", ":Media>", "/onvif/Media"},
        {"<tt:PTZ><tt:XAddr>http://h:81/onvif/ptz_service</tt:XAddr></tt:PTZ>", ":PTZ>", "/onvif/ptz_service"},
        {"<Media><XAddr>http://h/onvif/Media</XAddr></Media>", ":Media>", "/onvif/device_service"},
        {"<tt:Media><tt:Other/></tt:Media>", ":Media>", "/onvif/device_service"},
        {"<tt:Media><tt:XAddr>http://host-without-path", ":Media>", "/onvif/device_service"},
        {"<tt:Media><tt:XAddr>http://h/onvif/Media", ":Media>", "/onvif/Media"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(onvif::servicePathFromCapabilities(row.reply, row.marker, fallback), row.path) << row.reply;
    }
}

TEST(OnvifEnvelopes, TemplatesHaveTheirStandardLengths) {
    using namespace onvif::envelope;
    EXPECT_EQ(strlen(authFmtStr), 601u);
    EXPECT_EQ(strlen(actionProbeFmtStr), 735u);
    EXPECT_EQ(strlen(actionProbeFmtStr2), 694u);
    std::string withoutTypes = actionProbeFmtStr;
    withoutTypes.erase(withoutTypes.find("<Types>dn:NetworkVideoTransmitter</Types>"), 41);
    EXPECT_EQ(withoutTypes, actionProbeFmtStr2);
    EXPECT_EQ(translationForDirection(0), nullptr);
    EXPECT_EQ(translationForDirection(5), nullptr);
    EXPECT_STREQ(translationForDirection(3), "<tt:PanTilt x=\"-0.2\" />");
}

} // namespace
