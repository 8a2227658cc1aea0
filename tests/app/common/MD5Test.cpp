// The program's own MD5 against the RFC 1321 test suite and against
// OpenSSL's digest of the same bytes.
#include "app/common/MD5.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The digest as lowercase hex, two digits for each byte that EVP_Digest reports in length: MD5
// yields 16 bytes, so the text has 32 characters.
std::string opensslMd5(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr), 1);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two hex digits and the closing zero. The 02 in the format keeps a leading zero, so byte
        // 10 gives "0a" and not "a".
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

} // namespace

TEST(MD5Test, GivesTheRfc1321SuiteDigests) {
    // RFC 1321, appendix A.5.
    const std::vector<std::pair<std::string, std::string>> suite = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(md5(text), digest) << '"' << text << '"';
    }
}

TEST(MD5Test, DigestsEveryByteIncludingZeros) {
    // The explicit 6 keeps both zero bytes; built from the bare literal, the string would end
    // after "ab".
    const std::string withZeros("ab\0cd\0", 6);
    EXPECT_EQ(md5(withZeros), opensslMd5(withZeros));
    EXPECT_NE(md5(withZeros), md5("ab"));
}

TEST(MD5Test, PaddingBoundariesMatchOpenSsl) {
    // Padding adds one marker byte and an 8-byte length and fills to 64-byte blocks. 55 bytes
    // still fit one block (55 + 1 + 8 = 64), 56 spill into a second; 119 and 120 are the same edge
    // one block later.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u}) {
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            text += static_cast<char>(i * 37 + 11);
        }
        EXPECT_EQ(md5(text), opensslMd5(text)) << length;
    }
}

TEST(MD5Test, PiecesOfAnySizeGiveTheWholeDigest) {
    // The fixed seed makes each run use the same message and the same cuts.
    std::mt19937 random(5);
    std::string message;
    for (int i = 0; i < 5000; ++i) {
        message += static_cast<char>(random() & 0xFF);
    }
    const std::string expected = opensslMd5(message);
    for (int trial = 0; trial < 50; ++trial) {
        MD5 context;
        size_t at = 0;
        while (at < message.size()) {
            // Pieces are 0 to 149 bytes long, so empty updates, parts of a block and pieces
            // spanning more than two blocks all can occur. An empty piece leaves at unchanged and
            // the loop simply draws again.
            size_t piece = std::min<size_t>(random() % 150, message.size() - at);
            context.update(message.data() + at, static_cast<MD5::size_type>(piece));
            at += piece;
        }
        EXPECT_EQ(context.finalize().hexdigest(), expected);
    }
}

TEST(MD5Test, HexdigestIsEmptyUntilFinalized) {
    MD5 context;
    context.update("abc", 3);
    EXPECT_EQ(context.hexdigest(), "");
    context.finalize();
    EXPECT_EQ(context.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, FinalizingTwiceOrFeedingAfterwardsKeepsTheDigest) {
    MD5 context;
    context.update("abc", 3);
    context.finalize();
    // Fed after finalize, these bytes must not alter the digest, and the second finalize must not
    // pad and hash again.
    context.update("more", 4);
    context.finalize();
    EXPECT_EQ(context.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
    std::ostringstream out;
    out << context;
    EXPECT_EQ(out.str(), "900150983cd24fb0d6963f7d28e17f72");
}
