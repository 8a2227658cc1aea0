/*
 * Checks maskSecretsForLog against fixed pairs of input and expected text. Whole strings are
 * compared, so a change to the text around a secret fails as surely as a secret left standing. The
 * first test covers named JSON members, the second the user part of URLs, the last one inputs of a
 * megabyte.
 */
#include "app/net/LogMask.h"

#include <gtest/gtest.h>

// The mask is a quoted text whatever the value was, so the number in "PIN":1234 becomes "***". An
// escaped quote does not end a value: x\"y is replaced whole.
TEST(LogMaskTest, SecretMembersAreMaskedAndOthersKept) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"user":"a","password":"hunter2"})", R"({"user":"a","password":"***"})"},
        {R"({"token":"00ff","mode":1})", R"({"token":"***","mode":1})"},
        {R"({"publicKey":"-----BEGIN\nX"})", R"({"publicKey":"***"})"},
        {R"({"PIN":1234,"status":1})", R"({"PIN":"***","status":1})"},
        {R"({"accessKeyId":"AK","secretAccessKey":"S"})", R"({"accessKeyId":"***","secretAccessKey":"***"})"},
        {R"({"authCode":"x\"y","name":"n"})", R"({"authCode":"***","name":"n"})"},
        // JSON carried as text inside a member
        {R"({"parameters":"{\"password\":\"p1\",\"ip\":\"1.2.3.4\"}"})",
         R"({"parameters":"{\"password\":\"***\",\"ip\":\"1.2.3.4\"}"})"},
        {R"({"url":"rtsp://admin:pw@10.0.0.2/live"})", R"({"url":"rtsp://***@10.0.0.2/live"})"},
        {"not json", "not json"},
        {R"({"status":1,"list":[]})", R"({"status":1,"list":[]})"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(maskSecretsForLog(input), expected) << input;
    }
}

TEST(LogMaskTest, UrlCredentialsAreStrippedWhereverTheyStand) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://u:p@host/a and ftp://x@y", "http://***@host/a and ftp://***@y"},
        {"rtsp://host/path@notuser", "rtsp://host/path@notuser"},
        {"://user@host", "://user@host"},               // no scheme
        {"1+://user@host", "1+://user@host"},           // a scheme needs a letter
        {"s3://@host", "s3://@host"},                   // nothing to strip
        {"a://b://c@d", "a://b://***@d"},
        {"http://user name@host", "http://user name@host"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(maskSecretsForLog(input), expected) << input;
    }
}

// A whole video packet can reach the log; masking it is a linear scan.
TEST(LogMaskTest, LongPayloadsAreMaskedWithoutRunningOutOfStack) {
    const std::string packet(1 << 20, 'v');
    EXPECT_EQ(maskSecretsForLog("rtsp://" + packet), "rtsp://" + packet);
    // Here the @ comes only after 1048576 bytes, and the whole run shrinks to three stars.
    EXPECT_EQ(maskSecretsForLog("rtsp://" + packet + "@h"), "rtsp://***@h");
}
