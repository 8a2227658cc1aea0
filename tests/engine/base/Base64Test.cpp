#include "engine/base/Base64.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StdoutCapture.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Decoded {
    int length;
    bool outIsNull;
    std::string bytes;
    std::string printed;  // what went to standard output
};

// Runs the decoder with standard output sent to a temporary file.
Decoded decode(const std::string& text) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int length = 0;
    std::string printed = tess::test::captureStdout([&] {
        length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<unsigned int>(text.size()), &out);
    });

    Decoded result{length, out == nullptr, "", printed};
    if (out != nullptr) {
        result.bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
        std::free(out);
    }
    return result;
}

struct Encoded {
    int reserved;
    std::string text;
};

Encoded encode(const std::string& bytes) {
    char* out = nullptr;
    int reserved = base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<unsigned int>(bytes.size()), &out);
    Encoded result{reserved, out != nullptr ? out : "(null)"};
    std::free(out);
    return result;
}

// RFC 4648, section 10.
struct Vector {
    std::string bytes;
    std::string text;
    int reserved;  // n * 4 / 3, plus 4 when n is not a multiple of 3
};
const Vector kRfcVectors[] = {
    {"", "", 0},
    {"f", "Zg==", 5},
    {"fo", "Zm8=", 6},
    {"foo", "Zm9v", 4},
    {"foob", "Zm9vYg==", 9},
    {"fooba", "Zm9vYmE=", 10},
    {"foobar", "Zm9vYmFy", 8},
};

TEST(Base64, EncodesTheRfcVectorsAndReservesTheComputedSize) {
    for (const Vector& v : kRfcVectors) {
        Encoded encoded = encode(v.bytes);
        EXPECT_EQ(encoded.text, v.text) << v.bytes;
        EXPECT_EQ(encoded.reserved, v.reserved) << v.bytes;
    }
}

TEST(Base64, DecodesTheRfcVectors) {
    for (const Vector& v : kRfcVectors) {
        Decoded decoded = decode(v.text);
        EXPECT_FALSE(decoded.outIsNull) << v.text;
        EXPECT_EQ(decoded.length, static_cast<int>(v.bytes.size())) << v.text;
        EXPECT_EQ(decoded.bytes, v.bytes) << v.text;
        EXPECT_EQ(decoded.printed, "");
    }
}

TEST(Base64, DecodingSkipsForeignCharactersAndStopsAtTheFirstPad) {
    struct Row {
        std::string text;
        std::string bytes;
    };
    const Row rows[] = {
        {"Zm9v YmFy", "foobar"},
        {"Zm9v\r\nYmFy\n", "foobar"},
        {"Z@m#9!v", "foo"},
        {std::string("Zm\0\0009v", 6), "foo"},
        {"Zm9v\xff\x80YmFy", "foobar"},
        {"Zm9v-_", "foo"},  // the URL-safe letters are not in the alphabet
        {"@@@@", ""},
        {"=", ""},
        {"====", ""},
        {"=Zm9v", ""},
        {"Zm9v=YmFy", "foo"},
        {"Zm9vYg=", "foob"},
        {"Zm9vYg=garbage", "foob"},
        {"Zm9vYmE=Zg==", "fooba"},
        {"QQ==", "A"},
        {"QR==", "A"},  // bits below the last byte are ignored
        {"Zm 9=", "fo"},
        {"////", "\xff\xff\xff"},
        {"++++", "\xfb\xef\xbe"},
    };
    for (const Row& row : rows) {
        Decoded decoded = decode(row.text);
        EXPECT_FALSE(decoded.outIsNull) << row.text;
        EXPECT_EQ(decoded.bytes, row.bytes) << row.text;
        EXPECT_EQ(decoded.length, static_cast<int>(row.bytes.size())) << row.text;
        EXPECT_EQ(decoded.printed, "") << row.text;
    }
}

TEST(Base64, TextEndingInsideAGroupIsAnError) {
    const std::string badTexts[] = {
        "Zm9vY",      // one character left, no padding
        "Zm9vYg",     // two left, no padding
        "Zm9vYmE",    // three left, no padding
        "Zm9vY===",   // one character before the pad carries no byte
        "Y=",         //
        "Zm9vYmE @",  // foreign characters do not complete a group
        "Q",
    };
    for (const std::string& text : badTexts) {
        Decoded decoded = decode(text);
        EXPECT_TRUE(decoded.outIsNull) << text;
        EXPECT_EQ(decoded.length, 0) << text;
        EXPECT_EQ(decoded.printed, "Base64Utils: error decoding\n") << text;
    }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
    std::mt19937 random(99);
    for (size_t length = 0; length < 300; ++length) {
        std::string bytes(length, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        Encoded encoded = encode(bytes);
        EXPECT_EQ(encoded.text.size(), (length + 2) / 3 * 4);
        EXPECT_LE(static_cast<int>(encoded.text.size()), encoded.reserved);
        Decoded decoded = decode(encoded.text);
        EXPECT_EQ(decoded.bytes, bytes) << length;
    }
}

TEST(Base64, AgreesWithPythonsCoderOnRandomData) {
    tess::test::TempHome home;
    std::mt19937 random(7);
    std::vector<std::string> blobs;
    std::string path = home.path() + "/blobs.txt";
    {
        std::ofstream file(path);
        for (size_t length = 0; length < 100; ++length) {
            std::string bytes(length, '\0');
            std::string hex;
            for (char& c : bytes) {
                c = static_cast<char>(random());
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
                hex += digits;
            }
            blobs.push_back(bytes);
            file << hex << "\n";
        }
    }
    const tess::test::RunResult python = tess::test::runPython(
        "import sys, base64\n"
        "for line in open(sys.argv[1]):\n"
        "    print(base64.b64encode(bytes.fromhex(line.strip())).decode())\n",
        {path});
    ASSERT_EQ(python.exitCode, 0);
    const std::string& output = python.output;

    std::istringstream lines(output);
    std::string expected;
    for (const std::string& bytes : blobs) {
        ASSERT_TRUE(std::getline(lines, expected));
        EXPECT_EQ(encode(bytes).text, expected);
        EXPECT_EQ(decode(expected).bytes, bytes);
    }
}

TEST(Base64, MissingOutputPointerIsRefused) {
    tess::test::LogCapture::expectBrokenPrecondition("base64Decode needs somewhere to put its result");
    tess::test::LogCapture::expectBrokenPrecondition("base64Encode needs somewhere to put its result");
    tess::test::LogCapture::expectBrokenPrecondition("base64Decode was given no text");
    const unsigned char text[] = "Zm9v";
    EXPECT_EQ(base64Decode(text, 4, nullptr), 0);
    EXPECT_EQ(base64Encode(text, 4, nullptr), 0);
    unsigned char* decoded = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(base64Decode(nullptr, 4, &decoded), 0);
    EXPECT_EQ(decoded, nullptr);
}

} // namespace
