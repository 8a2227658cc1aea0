#include "app/net/LogMask.h"

#include <gtest/gtest.h>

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
