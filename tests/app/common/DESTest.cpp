#include "app/common/DES.h"
#include "app/common/NvFileSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string randomBytes(std::mt19937& generator, size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes += static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

std::string runDes(bool triple, int direction, int mode, const std::string& data,
                   const std::string& key, const std::string& iv) {
    std::string out(data.size(), '\0');
    auto run = triple ? Run3Des : Run1Des;
    int done = run(direction, mode, data.data(), static_cast<unsigned int>(data.size()),
                   key.data(), static_cast<unsigned int>(key.size()), &out[0],
                   static_cast<unsigned int>(out.size()), iv.empty() ? nullptr : iv.data());
    EXPECT_EQ(done, 1);
    return out;
}

// The same operation by the openssl command line, on a file.
std::string opensslEncrypt(const std::string& cipher, const std::string& data,
                           const std::string& keyHex, const std::string& ivHex,
                           const std::string& folder, bool legacy) {
    std::string input = folder + "/openssl-input";
    EXPECT_TRUE(tess::test::writeFile(input, data));
    std::vector<std::string> command = {"openssl", "enc", "-" + cipher, "-nopad", "-K", keyHex,
                                        "-in", input};
    if (!ivHex.empty()) {
        command.insert(command.end(), {"-iv", ivHex});
    }
    if (legacy) {
        command.insert(command.end(), {"-provider", "legacy", "-provider", "default"});
    }
    return Nv::getValueBySystemCommand(command);
}

std::string crypt(int operation, const std::string& text, const char* key, int* status) {
    char out[kCrypt3DesOutputSize];
    std::memset(out, 0x55, sizeof out);
    *status = Crypt3Des(operation, text.c_str(), key, out);
    return *status == 1 ? std::string(out) : std::string();
}

const char kKey48[] = "0123456789ABCDEFfedcba9876543210A1B2C3D4E5F60718";
const char kBuiltInIvHex[] = "1234567890ABCDEF";

} // namespace

// Known answers from NIST SP 800-20 (variable plaintext and key tables),
// the classic worked example and the FIPS 81 examples.
TEST(DES, SingleDesMatchesPublishedKnownAnswers) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85e813540f0ab405"},
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
        {"0101010101010101", "2000000000000000", "2e8653104f3834ea"},
        {"0101010101010101", "1000000000000000", "4bd388ff6cd81d4f"},
        {"0101010101010101", "0800000000000000", "20b9e767b2fb1456"},
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
        {"4001010101010101", "0000000000000000", "0eec1487dd8c26d5"},
        {"0123456789abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
         "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
    };
    for (const Case& c : cases) {
        std::string key = fromHex(c.key);
        std::string cipher = runDes(false, kDesEncrypt, kDesModeECB, fromHex(c.plain), key, "");
        EXPECT_EQ(toHex(cipher), c.cipher) << c.key << " " << c.plain;
        EXPECT_EQ(toHex(runDes(false, kDesDecrypt, kDesModeECB, cipher, key, "")),
                  toHex(fromHex(c.plain)));
    }
}

TEST(DES, CbcMatchesTheFips81Example) {
    std::string key = fromHex("0123456789abcdef");
    std::string iv = fromHex("1234567890abcdef");
    std::string plain = "Now is the time for all ";
    std::string cipher = runDes(false, kDesEncrypt, kDesModeCBC, plain, key, iv);
    EXPECT_EQ(toHex(cipher), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    EXPECT_EQ(runDes(false, kDesDecrypt, kDesModeCBC, cipher, key, iv), plain);
}

TEST(DES, TripleDesWithEqualKeysIsSingleDes) {
    std::string key = fromHex("133457799BBCDFF1");
    std::string plain = fromHex("0123456789ABCDEF");
    EXPECT_EQ(toHex(runDes(true, kDesEncrypt, kDesModeECB, plain, key + key + key, "")),
              "85e813540f0ab405");
    EXPECT_EQ(toHex(runDes(true, kDesEncrypt, kDesModeECB, plain, key + key, "")),
              "85e813540f0ab405");
    EXPECT_EQ(toHex(runDes(true, kDesEncrypt, kDesModeECB, plain, key, "")), "85e813540f0ab405");
}

class DESWithOpenssl : public tess::test::TempHomeTest {};

TEST_F(DESWithOpenssl, SingleDesAgreesWithOpensslInBothModes) {
    std::mt19937 generator(46);
    for (int round = 0; round < 4; ++round) {
        std::string key = randomBytes(generator, 8);
        std::string iv = randomBytes(generator, 8);
        std::string data = randomBytes(generator, 8 * (1 + round * 5));
        EXPECT_EQ(toHex(runDes(false, kDesEncrypt, kDesModeECB, data, key, "")),
                  toHex(opensslEncrypt("des-ecb", data, toHex(key), "", home.path(), true)));
        std::string cbc = runDes(false, kDesEncrypt, kDesModeCBC, data, key, iv);
        EXPECT_EQ(toHex(cbc),
                  toHex(opensslEncrypt("des-cbc", data, toHex(key), toHex(iv), home.path(), true)));
        EXPECT_EQ(runDes(false, kDesDecrypt, kDesModeCBC, cbc, key, iv), data);
    }
}

TEST_F(DESWithOpenssl, TripleDesAgreesWithOpensslForTwoAndThreeKeys) {
    std::mt19937 generator(3);
    for (int round = 0; round < 4; ++round) {
        std::string key = randomBytes(generator, 24);
        std::string iv = randomBytes(generator, 8);
        std::string data = randomBytes(generator, 8 * (1 + round * 7));
        std::string three = runDes(true, kDesEncrypt, kDesModeCBC, data, key, iv);
        EXPECT_EQ(toHex(three), toHex(opensslEncrypt("des-ede3-cbc", data, toHex(key), toHex(iv),
                                                     home.path(), false)));
        EXPECT_EQ(runDes(true, kDesDecrypt, kDesModeCBC, three, key, iv), data);
        EXPECT_EQ(toHex(runDes(true, kDesEncrypt, kDesModeECB, data, key, "")),
                  toHex(opensslEncrypt("des-ede3", data, toHex(key), "", home.path(), false)));

        std::string twoKeys = key.substr(0, 16);
        std::string two = runDes(true, kDesEncrypt, kDesModeCBC, data, twoKeys, iv);
        EXPECT_EQ(toHex(two), toHex(opensslEncrypt("des-ede-cbc", data, toHex(twoKeys), toHex(iv),
                                                   home.path(), false)));
        EXPECT_EQ(runDes(true, kDesDecrypt, kDesModeCBC, two, twoKeys, iv), data);
    }
}

// openssl's own padding is PKCS #5, so its base64 output must be ours.
TEST_F(DESWithOpenssl, Crypt3DesIsOpensslDesEde3CbcInBase64) {
    const std::string texts[] = {"", "a", "abcdefg", "abcdefgh", "Hello, camera 42!",
                                 std::string(255, 'z')};
    for (const std::string& text : texts) {
        int status = 0;
        std::string base64 = crypt(kDesEncrypt, text, kKey48, &status);
        ASSERT_EQ(status, 1);
        std::string input = home.file("text");
        ASSERT_TRUE(tess::test::writeFile(input, text));
        std::string expected = Nv::getValueBySystemCommand(
            {"openssl", "enc", "-des-ede3-cbc", "-K", kKey48, "-iv", kBuiltInIvHex, "-a", "-A",
             "-in", input});
        if (!expected.empty() && expected.back() == '\n') {
            expected.pop_back();
        }
        EXPECT_EQ(base64, expected) << text.size();
        EXPECT_EQ(crypt(kDesDecrypt, base64, kKey48, &status), text);
        EXPECT_EQ(status, 1);
    }
}

TEST(DES, Crypt3DesStatusCodes) {
    struct Case {
        int operation;
        std::string text;
        const char* key;
        int status;
    };
    const Case cases[] = {
        {kDesEncrypt, "x", nullptr, -9},
        {kDesEncrypt, "x", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDE", -1},
        {kDesEncrypt, "x", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0", -1},
        {kDesEncrypt, "x", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEg", -10},
        {kDesEncrypt, std::string(256, 'a'), kKey48, 0},
        {kDesEncrypt, std::string(255, 'a'), kKey48, 1},
        {kDesDecrypt, std::string(345, 'A'), kKey48, 0},
        {2, "x", kKey48, -5},
        {kDesDecrypt, "", kKey48, -6},
        {kDesDecrypt, "YWJ", kKey48, -6},
        {kDesDecrypt, "YW=j", kKey48, -6},
        {kDesDecrypt, "YW*j", kKey48, -6},
        // Four bytes of ciphertext: not whole blocks.
        {kDesDecrypt, "AAAAAA==", kKey48, -4},
        // Twelve bytes: a block and a half.
        {kDesDecrypt, "AAAAAAAAAAAAAAAA", kKey48, -4},
    };
    for (const Case& c : cases) {
        int status = 99;
        crypt(c.operation, c.text, c.key, &status);
        EXPECT_EQ(status, c.status) << c.text.substr(0, 8) << " " << (c.key ? c.key : "null");
    }
}

TEST(DES, Crypt3DesWithAnotherKeyDoesNotGiveTheTextBack) {
    int status = 0;
    std::string base64 = crypt(kDesEncrypt, "secret text here", kKey48, &status);
    ASSERT_EQ(status, 1);
    std::string other = crypt(kDesDecrypt, base64, "1123456789ABCDEFfedcba9876543210A1B2C3D4E5F60718",
                              &status);
    EXPECT_NE(other, "secret text here");
    EXPECT_LE(other.size(), 16u);
}

TEST(DES, Crypt3DesWithoutBuffersIsRefusedAndLogged) {
    tess::test::LogCapture log;
    EXPECT_EQ(Crypt3Des(kDesEncrypt, nullptr, kKey48, nullptr), 0);
    EXPECT_TRUE(log.contains(
        "Assert failed: Crypt3Des needs an input text and an output buffer"));
}

TEST(DES, CipherRoutinesRefuseBadArgumentsAndWriteNothing) {
    std::string key = fromHex("133457799BBCDFF1");
    std::string iv(8, '\0');
    char data[16] = {};
    struct Case {
        const char* label;
        int mode;
        const char* in;
        unsigned int inLength;
        const char* key;
        unsigned int keyLength;
        unsigned int outSize;
        const char* iv;
    };
    const Case cases[] = {
        {"no input", kDesModeECB, nullptr, 8, key.data(), 8, 16, nullptr},
        {"no key", kDesModeECB, data, 8, nullptr, 8, 16, nullptr},
        {"key of 7", kDesModeECB, data, 8, key.data(), 7, 16, nullptr},
        {"key of 0", kDesModeECB, data, 8, key.data(), 0, 16, nullptr},
        {"input of 9", kDesModeECB, data, 9, key.data(), 8, 16, nullptr},
        {"output too small", kDesModeECB, data, 16, key.data(), 8, 8, nullptr},
        {"CBC without vector", kDesModeCBC, data, 8, key.data(), 8, 16, nullptr},
        {"unknown mode", 2, data, 8, key.data(), 8, 16, iv.data()},
    };
    for (const Case& c : cases) {
        for (auto run : {Run1Des, Run3Des}) {
            char out[16];
            std::memset(out, 0x5A, sizeof out);
            EXPECT_EQ(run(kDesEncrypt, c.mode, c.in, c.inLength, c.key, c.keyLength, out,
                          c.outSize, c.iv),
                      0)
                << c.label;
            EXPECT_EQ(std::string(out, 16), std::string(16, '\x5A')) << c.label;
        }
    }
    char out[8];
    EXPECT_EQ(Run1Des(kDesEncrypt, kDesModeECB, data, 8, key.data(), 8, nullptr, 8, nullptr), 0);
    EXPECT_EQ(Run1Des(kDesEncrypt, kDesModeECB, data, 0, key.data(), 8, out, 8, nullptr), 1);
}

TEST(DES, PaddingOfEachType) {
    struct Case {
        int type;
        std::string in;
        std::string padded;
    };
    const Case cases[] = {
        {kDesPadPKCS5, "12345678", "12345678" + std::string(8, '\x08')},
        {kDesPadPKCS5, "12345", "12345\x03\x03\x03"},
        {kDesPadPKCS5, "", std::string(8, '\x08')},
        {kDesPadZeros, "12345", std::string("12345\0\0\0", 8)},
        {kDesPadOneAndZeros, "1234567", "1234567\x80"},
        {kDesPadOneAndZeros, "12345678", "12345678\x80" + std::string(7, '\0')},
    };
    for (const Case& c : cases) {
        char out[32];
        unsigned int length = 0;
        ASSERT_EQ(RunPad(c.type, c.in.data(), static_cast<unsigned int>(c.in.size()), out,
                         sizeof out, &length),
                  1);
        EXPECT_EQ(std::string(out, length), c.padded) << c.type << " " << c.in;
    }
    char out[8];
    unsigned int length = 0;
    EXPECT_EQ(RunPad(3, "12345", 5, out, sizeof out, &length), 0);
    EXPECT_EQ(RunPad(kDesPadPKCS5, "12345678", 8, out, sizeof out, &length), 0);
}

TEST(DES, PaddingRemovalCutsByTheLastByte) {
    struct Case {
        std::string padded;
        std::string text;
    };
    const Case cases[] = {
        {"12345\x03\x03\x03", "12345"},
        {"12345678" + std::string(8, '\x08'), "12345678"},
        {"ab\x02\x02", "ab"},
        {"ab\x05", ""}, // more padding than text: nothing is left
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string buffer = c.padded;
        buffer.push_back('\0');
        RunRsm(&buffer[0]);
        EXPECT_EQ(std::string(buffer.c_str()), c.text);
    }
}

TEST(DES, KeyTextsAndHexDigits) {
    char out[25];
    std::memset(out, 0x77, sizeof out);
    ASSERT_EQ(CovertKey("0123456789abcdefFEDCBA98765432100011223344556677", out), 1);
    EXPECT_EQ(toHex(std::string(out, 24)), "0123456789abcdeffedcba98765432100011223344556677");
    EXPECT_EQ(out[24], '\0');
    EXPECT_EQ(CovertKey("0123456789abcdef", out), 0);
    EXPECT_EQ(CovertKey("0123456789abcdefFEDCBA9876543210001122334455667x", out), 0);
    EXPECT_EQ(static_cast<unsigned char>(GetByte('a', 'F')), 0xAF);
    EXPECT_EQ(static_cast<unsigned char>(GetByte('0', '9')), 0x09);
}

TEST(DES, Base64EncodeAndDecode) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="},
        {std::string("\0\xff\x10", 3), "AP8Q"}, {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        char* text = Base64Encode(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        std::free(text);
        unsigned int length = 0;
        char* bytes = Base64Decode(c.text, &length);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(bytes, length), c.bytes);
        EXPECT_EQ(bytes[length], '\0');
        std::free(bytes);
    }
    char* empty = Base64Encode("", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    std::free(empty);
}

TEST(DES, Base64DecodeRefusesMalformedTexts) {
    const std::string refused[] = {"",        "YWJjY",    "Y=Jj",   "====",
                                   "YW=j",    "YW J",     "YWJ\x01"};
    for (const std::string& text : refused) {
        EXPECT_EQ(Base64Decode(text.c_str()), nullptr) << text.substr(0, 8);
    }
    EXPECT_EQ(Base64Decode(nullptr), nullptr);
    unsigned int length = 0;
    char* longest = Base64Decode(std::string(344, 'A').c_str(), &length);
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(length, 258u);
    std::free(longest);
}

TEST(DES, InitGivesCbcPkcs5AndTheFixedVector) {
    int mode = -1;
    int padType = -1;
    char iv[8];
    MyDesInit(&mode, &padType, iv);
    EXPECT_EQ(mode, kDesModeCBC);
    EXPECT_EQ(padType, kDesPadPKCS5);
    EXPECT_EQ(toHex(std::string(iv, 8)), "1234567890abcdef");
}
