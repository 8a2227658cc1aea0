// RSA and AES helpers against NIST SP 800-38A's CBC vectors and against the
// openssl command line on keys the test makes with it.
#include "app/common/Crypto.h"

#include "app/common/QelUtils.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using tess::test::readFile;
using tess::test::writeFile;

std::string fromHex(const std::string& hex) {
    return QelUtils::HexStringtoString(hex);
}

std::string toHex(const std::string& bytes) {
    return QelUtils::aToHexString(bytes);
}

bool run(const std::vector<std::string>& args) {
    return tess::test::runTool(args);
}

// A 1024-bit key pair made by the openssl command in the traditional RSA
// private-key form, with the public key as SubjectPublicKeyInfo PEM.
class RsaKeys : public tess::test::TempHomeTest {
protected:
    // The public key is derived from the private file, so that file must come first. A failed
    // ASSERT here makes gtest skip the test body, which then never runs with empty keys.
    void SetUp() override {
        privatePath = home.file("private.pem");
        publicPath = home.file("public.pem");
        // A 1024-bit modulus is 128 bytes long, which is the block length the RSA tests pass. The
        // -traditional option gives the PEM header checked further down.
        ASSERT_TRUE(run({"openssl", "genrsa", "-traditional", "-out", privatePath, "1024"}));
        ASSERT_TRUE(run({"openssl", "rsa", "-in", privatePath, "-pubout", "-out", publicPath}));
        privateKey = readFile(privatePath);
        publicKey = readFile(publicPath);
        ASSERT_NE(privateKey.find("BEGIN RSA PRIVATE KEY"), std::string::npos);
        ASSERT_NE(publicKey.find("BEGIN PUBLIC KEY"), std::string::npos);
    }

    // openssl's raw RSA of one 128-byte block, encrypting with the public key
    // or decrypting with the private key.
    std::string opensslRaw(const std::string& block, bool encrypt) {
        const std::string in = home.file("in.bin");
        const std::string out = home.file("out.bin");
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function returning a string.
        EXPECT_TRUE(writeFile(in, block));
        std::vector<std::string> args = {"openssl", "pkeyutl", encrypt ? "-encrypt" : "-decrypt"};
        if (encrypt) {
            // Without -pubin openssl would try to read the file as a private key.
            args.insert(args.end(), {"-pubin", "-inkey", publicPath});
        } else {
            args.insert(args.end(), {"-inkey", privatePath});
        }
        // With padding mode none openssl takes the block as it is, so callers must pass exactly
        // 128 bytes and do any zero filling themselves.
        args.insert(args.end(), {"-pkeyopt", "rsa_padding_mode:none", "-in", in, "-out", out});
        EXPECT_TRUE(run(args));
        return readFile(out);
    }

    // The paths are for the openssl command, the two PEM texts for the helpers, which take key
    // text and not file names.
    std::string privatePath;
    std::string publicPath;
    std::string privateKey;
    std::string publicKey;
};

std::string zeroFilled(const std::string& text, size_t multiple) {
    std::string filled = text;
    // Rounds the length up to a multiple: 300 with 128 gives 427 / 128 = 3 blocks, 384 bytes.
    // Empty text stays empty and exact multiples do not grow. The multiple must not be zero.
    filled.resize((text.size() + multiple - 1) / multiple * multiple, '\0');
    return filled;
}

// NIST SP 800-38A, F.2: the CBC examples share their plain text and vector.
const std::string nistVector = "000102030405060708090a0b0c0d0e0f";
const std::string nistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
// Key and cipher are hex text and need fromHex before use. Only these differ between the cases, as
// plain text and vector are shared.
struct NistCase {
    const char* name;
    std::string key;
    std::string cipher;
};
const std::vector<NistCase> nistCases = {
    {"F.2.1 CBC-AES128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"F.2.3 CBC-AES192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"F.2.5 CBC-AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};


TEST(CbcDecryptChain, ContinuesOneChainAcrossPiecesOfTheNistVectors) {
    for (const NistCase& c : nistCases) {
        // The vector as a cipher block before the text: the chain starts
        // from zeros, and the NIST text follows that block.
        const std::string cipher = fromHex(nistVector) + fromHex(c.cipher);
        // The chain takes no vector. In CBC each plain block is the deciphered block XORed with
        // the cipher block before it, so sending the NIST vector through first makes it the
        // predecessor of the first real block.
        CbcDecryptChain chain;
        std::string plain;
        size_t at = 0;
        // The pieces add up to 80 bytes, the 16 of the vector and the 64 of the cipher text, and
        // each is a whole number of blocks, so decrypt must report the full length.
        for (size_t piece : {16u, 32u, 16u, 16u}) {
            std::string out(piece, '\0');
            ASSERT_EQ(piece, chain.decrypt(fromHex(c.key), cipher.data() + at, piece, &out[0])) << c.name;
            plain += out;
            at += piece;
        }
        // The first 16 bytes are the vector itself deciphered, which matches nothing in the NIST
        // text, so they are skipped.
        EXPECT_EQ(nistPlain, toHex(plain.substr(16))) << c.name;
    }
}

// n bytes that look like cipher text, the same at every call.
std::string cipherLikeBytes(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps bits 24 to 31 of the product: index 0 gives 0x00, index 1 gives 0x9E and
        // index 2 gives 0x3C.
        bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
    }
    return bytes;
}

// One piece through the chain gives what DecodeCBCAES gives through the
// caller's vector (which it moves on).
void expectPieceAsDecodeCbcAes(CbcDecryptChain& chain, const std::string& key, const std::string& data,
                               unsigned char* iv, size_t at) {
    // Both sides must see the same pieces in the same order, because this call moves iv on just as
    // the next one moves the chain on. The offset only labels failures.
    const std::string expected = DecodeCBCAES(key, data, iv);
    std::string out(data.size(), '\0');
    const size_t written = chain.decrypt(key, data.data(), data.size(), &out[0]);
    EXPECT_EQ(expected.size(), written) << "piece at " << at;
    // The buffer is as long as the input, but decrypt may write less: 37 bytes give 32, and 15
    // bytes or a refused key give none. Only the written part is compared.
    EXPECT_EQ(expected, out.substr(0, written)) << "piece at " << at;
}

TEST(CbcDecryptChain, GivesWhatDecodeCbcAesGivesPieceByPieceWithTheSameVector) {
    const std::string keyA = "0123456789abcdef";
    const std::string keyB = "fedcba9876543210fedcba9876543210";
    const std::string stream = cipherLikeBytes(4096);
    // Holds a pointer to the key, so the key strings have to outlive the list.
    struct Piece {
        const std::string* key;
        size_t length;
    };
    const std::string refused = "short";
    // Odd lengths lose their tail bytes, a refused key changes nothing, and
    // a new key continues from the chain's last block.
    const std::vector<Piece> pieces = {{&keyA, 48},      {&keyA, 37},  {&keyA, 15}, {&refused, 32}, {&keyB, 64},
                                       {&keyB, 1000},   {&keyA, 160}, {&keyA, 1},  {&keyA, 512}};
    CbcDecryptChain chain;
    unsigned char iv[16] = {};
    size_t at = 0;
    for (const Piece& p : pieces) {
        expectPieceAsDecodeCbcAes(chain, *p.key, stream.substr(at, p.length), iv, at);
        // Moves by the full piece, so dropped tail bytes are passed over and not offered again.
        // After 48 and 37 bytes the next piece starts at 85, yet chains from the cipher block at
        // 64 to 79.
        at += p.length;
    }
    // A restart begins again from zeros.
    chain.restart();
    // A separate zero vector is needed because iv has moved on to the last cipher block of the
    // loop above.
    unsigned char zero[16] = {};
    std::string out(64, '\0');
    ASSERT_EQ(64u, chain.decrypt(keyA, stream.data(), 64, &out[0]));
    EXPECT_EQ(DecodeCBCAES(keyA, stream.substr(0, 64), zero), out);
}

// Deciphered in place, piece by piece, the chain goes on from the cipher
// text, not from what has overwritten it.
TEST(CbcDecryptChain, DeciphersInPlaceAsIntoAnotherBuffer) {
    const std::string key = "0123456789abcdef";
    const std::string stream = cipherLikeBytes(1024);
    CbcDecryptChain apart;
    CbcDecryptChain inPlace;
    std::string out(stream.size(), '\0');
    std::string buffer = stream;
    size_t at = 0;
    // The lengths are whole blocks and add up to the 1024 bytes of the stream, so every byte of
    // both outputs is covered.
    for (size_t piece : {16u, 48u, 400u, 16u, 544u}) {
        ASSERT_EQ(piece, apart.decrypt(key, stream.data() + at, piece, &out[at]));
        // Input and output are the same bytes. The last cipher block of a piece is needed for the
        // next one, so the chain has to keep a copy before plain text replaces it.
        ASSERT_EQ(piece, inPlace.decrypt(key, &buffer[at], piece, &buffer[at]));
        at += piece;
    }
    unsigned char zero[16] = {};
    // The reference deciphers the whole stream in one call, so an error at a seam between pieces
    // shows up here even if both chains share it.
    EXPECT_EQ(DecodeCBCAES(key, stream, zero), buffer);
    EXPECT_EQ(out, buffer);
}

TEST(CbcDecryptChain, EachRestartBeginsFromZerosUnderTheSameKeyOrANewOne) {
    const std::string keyA = "0123456789abcdef";
    const std::string keyB = "fedcba9876543210";
    const std::string stream = cipherLikeBytes(2048);
    struct Step {
        bool restart;
        const std::string* key;
        size_t length;
    };
    const std::string refused = "short";
    // Units deciphered apart from zeros, with pieces that go on chaining,
    // a refused key between two restarts, and restarts in a row.
    const std::vector<Step> steps = {{true, &keyA, 64},  {false, &keyA, 48}, {true, &keyA, 160}, {true, &keyB, 32},
                                     {true, &keyB, 96},  {true, &refused, 32}, {false, &keyB, 16}, {true, &keyA, 15},
                                     {true, &keyA, 512}, {false, &keyB, 64}};
    CbcDecryptChain chain;
    unsigned char iv[16] = {};
    size_t at = 0;
    for (const Step& step : steps) {
        if (step.restart) {
            chain.restart();
            // DecodeCBCAES keeps its position in the caller's buffer, so the buffer must be
            // cleared whenever the chain restarts or the two would drift apart.
            std::memset(iv, 0, sizeof iv);
        }
        expectPieceAsDecodeCbcAes(chain, *step.key, stream.substr(at, step.length), iv, at);
        at += step.length;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// AES

TEST(CryptoTest, ChainedCbcMatchesNistVectors) {
    for (const NistCase& nist : nistCases) {
        SCOPED_TRACE(nist.name);
        const std::string key = fromHex(nist.key);
        // The helpers write to the vector, so each case needs its own mutable copy.
        std::string vector = fromHex(nistVector);
        std::string cipher = EncodeCBCAES(key, fromHex(nistPlain),
                                          reinterpret_cast<unsigned char*>(&vector[0]));
        EXPECT_EQ(toHex(cipher), nist.cipher);
        // After a call the vector holds the last cipher block, here the final 32 hex digits, ready
        // for the next piece of the same stream.
        EXPECT_EQ(toHex(vector), nist.cipher.substr(nist.cipher.size() - 32));

        // Encoding has overwritten the vector, so decoding must be given the starting one again.
        vector = fromHex(nistVector);
        std::string plain = DecodeCBCAES(key, fromHex(nist.cipher),
                                         reinterpret_cast<unsigned char*>(&vector[0]));
        EXPECT_EQ(toHex(plain), nistPlain);
        EXPECT_EQ(toHex(vector), nist.cipher.substr(nist.cipher.size() - 32));
    }
}

TEST(CryptoTest, ChainedCbcContinuesAcrossCalls) {
    const NistCase& nist = nistCases[0];
    const std::string key = fromHex(nist.key);
    const std::string plain = fromHex(nistPlain);
    std::string vector = fromHex(nistVector);
    auto* iv = reinterpret_cast<unsigned char*>(&vector[0]);
    std::string pieces;
    // Four calls of one block each, tied together only by iv, must give the same bytes as one call
    // over all 64.
    for (size_t at = 0; at < plain.size(); at += 16) {
        pieces += EncodeCBCAES(key, plain.substr(at, 16), iv);
    }
    EXPECT_EQ(toHex(pieces), nist.cipher);
    // iv points into the storage of the string, so the bytes are reset in place; assigning a new
    // string could move the storage and leave iv dangling.
    std::memcpy(iv, fromHex(nistVector).data(), 16);
    std::string decoded = DecodeCBCAES(key, fromHex(nist.cipher).substr(0, 32), iv);
    decoded += DecodeCBCAES(key, fromHex(nist.cipher).substr(32), iv);
    EXPECT_EQ(toHex(decoded), nistPlain);
}

TEST(CryptoTest, ChainedCbcZeroFillsAShortLastPiece) {
    const std::string key(16, 'k');
    unsigned char vector[16] = {0};
    // Twenty characters: one whole block and four bytes, which zero filling turns into 32 bytes.
    // No length is recorded, so a reader cannot tell the fill from real zeros.
    const std::string plain = "twenty bytes of it!!";
    std::string cipher = EncodeCBCAES(key, plain, vector);
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vector), 16), cipher.substr(16));
    unsigned char zero[16] = {0};
    EXPECT_EQ(cipher, EncodeCBCAES(key, zeroFilled(plain, 16), zero));
    // Decoding 20 bytes takes the whole block and ignores the rest.
    unsigned char decodeVector[16] = {0};
    std::string partial = DecodeCBCAES(key, cipher.substr(0, 20), decodeVector);
    EXPECT_EQ(partial, plain.substr(0, 16));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decodeVector), 16), cipher.substr(0, 16));
}

TEST(CryptoTest, ChainedCbcOfNothingLeavesTheVector) {
    unsigned char vector[16];
    // A pattern other than zero, so that clearing the vector would be noticed as well as advancing
    // it.
    std::memset(vector, 0xA5, sizeof vector);
    EXPECT_EQ(EncodeCBCAES(std::string(16, 'k'), "", vector), "");
    EXPECT_EQ(DecodeCBCAES(std::string(16, 'k'), "short", vector), "");
    for (unsigned char byte : vector) {
        EXPECT_EQ(byte, 0xA5);
    }
}

TEST(CryptoTest, ChainedCbcWithoutAVectorIsRefused) {
    // The capture has to exist before the calls whose messages it is asked about.
    tess::test::LogCapture log;
    EXPECT_EQ(EncodeCBCAES(std::string(16, 'k'), "data", nullptr), "");
    EXPECT_EQ(DecodeCBCAES(std::string(16, 'k'), std::string(16, 'd'), nullptr), "");
    EXPECT_TRUE(log.contains("Assert failed: EncodeCBCAES needs a vector"));
    EXPECT_TRUE(log.contains("Assert failed: DecodeCBCAES needs a vector"));
}

TEST(CryptoTest, KeysOfOtherLengthsAreRefusedEverywhere) {
    // The lengths lie around the valid 16, 24 and 32; 64 shows that a longer key is not simply cut
    // to fit.
    for (size_t length : {0u, 1u, 15u, 17u, 20u, 31u, 33u, 64u}) {
        SCOPED_TRACE(length);
        const std::string key(length, 'k');
        unsigned char vector[16];
        std::memset(vector, 0x3C, sizeof vector);
        EXPECT_EQ(EncodeAES(key, "payload", true), "");
        // The data is two whole blocks, so its length gives no ground for refusal and the key
        // length must be the cause.
        EXPECT_EQ(DecodeAES(key, std::string(32, 'x'), true), "");
        EXPECT_EQ(EncodeCBCAES(key, "payload", vector), "");
        EXPECT_EQ(DecodeCBCAES(key, std::string(32, 'x'), vector), "");
        for (unsigned char byte : vector) {
            EXPECT_EQ(byte, 0x3C);
        }
    }
}

TEST(CryptoTest, PaddedAesGrowsToWholeBlocks) {
    const std::string key(32, 'K');
    struct Row {
        size_t input;
        bool pad;
        size_t output;
    };
    // Padding always adds at least one byte, so 16 bytes grow to 32 and empty input to 16. Without
    // padding the length is only rounded up: 15 gives 16, and nothing stays nothing.
    for (const Row& row : std::vector<Row>{{0, true, 16},
                                           {15, true, 16},
                                           {16, true, 32},
                                           {17, true, 32},
                                           {16, false, 16},
                                           {15, false, 16},
                                           {0, false, 0}}) {
        EXPECT_EQ(EncodeAES(key, std::string(row.input, 'a'), row.pad).size(), row.output)
            << row.input << (row.pad ? " padded" : " unpadded");
    }
}

TEST(CryptoTest, AesAppendedBehindOtherBytesEqualsAesOfHeadAndDataJoined) {
    const std::string key("0123456789abcdef", 16);
    std::string data;
    for (size_t i = 0; i < 80; ++i) {
        // The step 29 is odd, so the 80 byte values all differ and a byte that is lost, doubled or
        // moved changes the cipher text.
        data += static_cast<char>(i * 29 + 3);
    }
    // Heads and data that end inside a block, on a block edge, and empty.
    for (size_t headLength : {0u, 1u, 15u, 16u, 18u, 33u}) {
        for (size_t dataLength : {0u, 1u, 13u, 14u, 16u, 30u, 80u}) {
            for (bool pad : {true, false}) {
                SCOPED_TRACE(std::to_string(headLength) + " + " + std::to_string(dataLength) +
                             (pad ? " padded" : " unpadded"));
                const std::string head = data.substr(0, headLength);
                const std::string body = data.substr(80 - dataLength);
                // The text already in the output must survive and must not enter the encryption.
                // At six bytes it also puts the cipher text off a 16-byte offset.
                std::string out = "prefix";
                ASSERT_TRUE(AppendEncodedAES(key, reinterpret_cast<const unsigned char*>(head.data()),
                                             head.size(), body, pad, out));
                EXPECT_EQ(toHex(out), toHex("prefix" + EncodeAES(key, head + body, pad)));
            }
        }
    }
}

TEST(CryptoTest, RefusedAppendLeavesTheBytesAsTheyWere) {
    std::string out = "prefix";
    const unsigned char head[2] = {1, 2};
    EXPECT_FALSE(AppendEncodedAES("short", head, sizeof head, "data", true, out));
    // A null head with a length above zero is refused, even though the key is valid.
    EXPECT_FALSE(AppendEncodedAES(std::string(16, 'k'), nullptr, 3, "data", true, out));
    EXPECT_EQ(out, "prefix");
}

class CryptoToolTest : public tess::test::TempHomeTest {
protected:
    // openssl enc with a zero vector; PKCS#7 padding unless nopad.
    std::string opensslEnc(const std::string& cipherName, const std::string& key,
                           const std::string& data, bool nopad, bool decrypt = false) {
        const std::string in = home.file("enc-in.bin");
        const std::string out = home.file("enc-out.bin");
        EXPECT_TRUE(writeFile(in, data));
        // openssl wants key and vector as hex: 32 zero digits are the 16 zero bytes that the
        // comparisons with EncodeAES rely on.
        std::vector<std::string> args = {"openssl", "enc", "-" + cipherName,
                                         "-K", toHex(key), "-iv", std::string(32, '0'),
                                         "-in", in, "-out", out};
        if (nopad) {
            args.push_back("-nopad");
        }
        if (decrypt) {
            args.push_back("-d");
        }
        if (!run(args)) {
            // A marker that no expected cipher or plain text equals, so a failed tool run also
            // fails the comparison and the output of an earlier run is not read by mistake.
            return "(openssl failed)";
        }
        return readFile(out);
    }
};

TEST_F(CryptoToolTest, PaddedAesEqualsOpensslEnc) {
    struct KeySize {
        const char* cipher;
        size_t bytes;
    };
    for (const KeySize& size : std::vector<KeySize>{{"aes-128-cbc", 16}, {"aes-192-cbc", 24},
                                                    {"aes-256-cbc", 32}}) {
        std::string key;
        for (size_t i = 0; i < size.bytes; ++i) {
            key += static_cast<char>(i * 7 + 1);
        }
        // Lengths 0, 16 and 64 need a whole block of padding, the others only fill up the last
        // block.
        for (size_t length : {0u, 1u, 15u, 16u, 17u, 64u, 100u}) {
            SCOPED_TRACE(std::string(size.cipher) + " " + std::to_string(length));
            std::string data;
            for (size_t i = 0; i < length; ++i) {
                // The first byte is zero, so a helper that treated the data as a C string would be
                // caught.
                data += static_cast<char>(i * 13);
            }
            std::string mine = EncodeAES(key, data, true);
            // Equality in both directions matters: the tool must produce the same bytes, and each
            // side must be able to read them back.
            EXPECT_EQ(toHex(mine), toHex(opensslEnc(size.cipher, key, data, false)));
            EXPECT_EQ(DecodeAES(key, mine, true), data);
            EXPECT_EQ(toHex(opensslEnc(size.cipher, key, mine, false, true)), toHex(data));
        }
    }
}

TEST_F(CryptoToolTest, UnpaddedAesEqualsOpensslEncNopad) {
    const std::string key = fromHex("000102030405060708090a0b0c0d0e0f");
    // 64 bytes are whole blocks, which openssl requires with -nopad.
    const std::string data = fromHex(nistPlain);
    std::string mine = EncodeAES(key, data, false);
    EXPECT_EQ(toHex(mine), toHex(opensslEnc("aes-128-cbc", key, data, true)));
    EXPECT_EQ(toHex(DecodeAES(key, mine, false)), nistPlain);
}

TEST(CryptoTest, UnpaddingTrustsOnlyTheLastByte) {
    const std::string key(16, 'z');
    // Plain blocks whose last byte is chosen, encrypted without padding, show
    // how the padded decoder trims them.
    struct Row {
        unsigned char last;
        size_t kept; // of the final block
    };
    // The last byte is taken as the number of bytes to drop, at most one block: 15 keeps 1, while
    // 17 and 0xFF drop 16 and no more. Zero drops nothing.
    for (const Row& row : std::vector<Row>{{0, 16}, {1, 15}, {15, 1}, {16, 0}, {17, 0}, {0xFF, 0}}) {
        // The bytes before the last are all 'p', so they do not repeat the count as PKCS#7 padding
        // would; the decoder trims regardless.
        std::string plain(32, 'p');
        plain.back() = static_cast<char>(row.last);
        std::string cipher = EncodeAES(key, plain, false);
        ASSERT_EQ(cipher.size(), 32u);
        std::string decoded = DecodeAES(key, cipher, true);
        EXPECT_EQ(decoded, plain.substr(0, 16 + row.kept)) << int(row.last);
    }
}

TEST(CryptoTest, TruncatedAesCiphertextDecodesToNothing) {
    const std::string key(32, 'q');
    const std::string cipher = EncodeAES(key, std::string(40, 'm'), true);
    ASSERT_EQ(cipher.size(), 48u);
    // Unlike DecodeCBCAES, which deciphers the whole blocks and ignores a tail, DecodeAES gives
    // nothing unless the length is a multiple of 16, with or without unpadding.
    EXPECT_EQ(DecodeAES(key, cipher.substr(0, 47), true), "");
    EXPECT_EQ(DecodeAES(key, cipher.substr(0, 20), false), "");
    EXPECT_EQ(DecodeAES(key, cipher.substr(0, 15), true), "");
    EXPECT_EQ(DecodeAES(key, "", true), "");
    EXPECT_EQ(DecodeAES(key, cipher, true), std::string(40, 'm'));
}

TEST(CryptoTest, AWrongAesKeyGivesGarbageNotAnError) {
    const std::string cipher = EncodeAES(std::string(32, 'a'), std::string(70, 'x'), true);
    ASSERT_EQ(cipher.size(), 80u);
    std::string garbage = DecodeAES(std::string(32, 'b'), cipher, true);
    // Unpadding a garbled last byte can take 0 to 16 bytes off the 80, so the exact size is
    // unknown but the first 64 bytes are always there to compare. Callers need a check of their
    // own to notice a wrong key.
    EXPECT_GE(garbage.size(), 64u);
    EXPECT_LE(garbage.size(), 80u);
    EXPECT_NE(garbage.substr(0, 64), std::string(64, 'x'));
}

// ---------------------------------------------------------------------------
// RSA

TEST_F(RsaKeys, EncryptionEqualsOpensslRawRsaBlockForBlock) {
    // Raw RSA is deterministic, so the bytes must be the library tool's.
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // Blocks begin with a letter, whose byte is below 0x80. A 1024-bit modulus starts at 0x80
        // or above, so every block is below it, as raw RSA requires.
        text += static_cast<char>('A' + i % 26);
    }
    const std::string cipher = EncodeRSAData(publicKey, text, 128);
    ASSERT_EQ(cipher.size(), 384u);
    const std::string filled = zeroFilled(text, 128);
    // 300 bytes become three blocks, the last holding 44 characters and 84 zeros. Each is
    // encrypted on its own, so each can be checked separately.
    for (size_t block = 0; block < 3; ++block) {
        EXPECT_EQ(toHex(cipher.substr(block * 128, 128)),
                  toHex(opensslRaw(filled.substr(block * 128, 128), true)))
            << block;
        EXPECT_EQ(opensslRaw(cipher.substr(block * 128, 128), false),
                  filled.substr(block * 128, 128));
    }
}

TEST_F(RsaKeys, DecryptionReadsOpensslCiphertext) {
    std::string block = "{\"password\":\"secret\"}";
    block.resize(128, '\0');
    const std::string cipher = opensslRaw(block, true);
    ASSERT_EQ(cipher.size(), 128u);
    // The zero fill is part of the result, as raw RSA keeps no length.
    EXPECT_EQ(DecodeRSAData(privateKey, cipher, 128), block);
    // Takes the PEM text, not a path, and handles a single block.
    EXPECT_EQ(DecodeRSAKeyFile(privateKey, reinterpret_cast<const unsigned char*>(cipher.data()),
                               128),
              block);
}

TEST_F(RsaKeys, CipherLengthIsWholeBlocksOfTheInput) {
    struct Row {
        size_t input;
        size_t output;
    };
    for (const Row& row : std::vector<Row>{{0, 0}, {1, 128}, {128, 128}, {129, 256}, {256, 256}}) {
        std::string cipher = EncodeRSAData(publicKey, std::string(row.input, 'j'), 128);
        EXPECT_EQ(cipher.size(), row.output) << row.input;
        // Empty input has produced no cipher text, so there is nothing to read back.
        if (row.input > 0) {
            EXPECT_EQ(DecodeRSAData(privateKey, cipher, 128),
                      zeroFilled(std::string(row.input, 'j'), 128));
        }
    }
}

TEST_F(RsaKeys, EmptyCiphertextDecodesToNothing) {
    EXPECT_EQ(DecodeRSAData(privateKey, "", 128), "");
}

TEST_F(RsaKeys, TruncatedCiphertextDecodesToNothing) {
    tess::test::LogCapture log;
    const std::string cipher = EncodeRSAData(publicKey, std::string(200, 'x'), 128);
    ASSERT_EQ(cipher.size(), 256u);
    // 200 bytes hold one complete block and 72 more; the complete one is not returned either.
    EXPECT_EQ(DecodeRSAData(privateKey, cipher.substr(0, 200), 128), "");
    EXPECT_EQ(DecodeRSAData(privateKey, cipher.substr(0, 127), 128), "");
    EXPECT_TRUE(log.contains("Error decrypting message: the data is not a whole number of blocks"));
}

TEST_F(RsaKeys, ABlockAboveTheModulusFailsTheWholeResult) {
    tess::test::LogCapture log;
    // The first block is all 0xFF, above any 1024-bit modulus.
    std::string data(128, '\xFF');
    // Adds a second block that would encrypt on its own, showing that one bad block empties the
    // whole result.
    data += "tail";
    EXPECT_EQ(EncodeRSAData(publicKey, data, 128), "");
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 can only match at the start, so this tests for a prefix; the rest of
    // the line is left open.
    EXPECT_EQ(log.lines()[0].rfind("Error encrypting message: ", 0), 0u) << log.lines()[0];
    // Likewise a cipher block above the modulus in the middle of good ones.
    std::string cipher = EncodeRSAData(publicKey, std::string(256, 'g'), 128);
    ASSERT_EQ(cipher.size(), 256u);
    // The good block comes first, so its plain text must be thrown away once the next block fails.
    std::string broken = cipher.substr(0, 128) + std::string(128, '\xFF');
    EXPECT_EQ(DecodeRSAData(privateKey, broken, 128), "");
}

TEST_F(RsaKeys, UnreadableKeysGiveNothingSilently) {
    const std::string pkcs1Public = home.file("rsa-public.pem");
    ASSERT_TRUE(run({"openssl", "rsa", "-in", privatePath, "-RSAPublicKey_out", "-out",
                     pkcs1Public}));
    const std::string pkcs1 = readFile(pkcs1Public);
    ASSERT_NE(pkcs1.find("BEGIN RSA PUBLIC KEY"), std::string::npos);
    // Besides damaged text the list holds two well-formed keys of the wrong kind: the PKCS#1
    // public form and a private key. Only SubjectPublicKeyInfo is accepted for encrypting.
    const std::vector<std::string> badPublic = {
        "", "not a key", publicKey.substr(0, publicKey.size() / 2), pkcs1, privateKey,
        "-----BEGIN PUBLIC KEY-----\n!!!!\n-----END PUBLIC KEY-----\n"};
    tess::test::LogCapture log;
    for (const std::string& key : badPublic) {
        EXPECT_EQ(EncodeRSAData(key, "hello", 128), "");
        EXPECT_EQ(EncodeRSAKeyFile(key, reinterpret_cast<const unsigned char*>("x"), 1), "");
    }
    const std::string cipher = EncodeRSAData(publicKey, "hello", 128);
    for (const std::string& key : {std::string(), std::string("garbage"), publicKey,
                                   privateKey.substr(0, 200)}) {
        EXPECT_EQ(DecodeRSAData(key, cipher, 128), "");
    }
    // A key that cannot be read leaves no log line, unlike a block that fails, so callers have
    // only the empty result to go by.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RsaKeys, AnEncryptedPrivateKeyIsRefusedWithoutAskingForAPassphrase) {
    const std::string lockedPath = home.file("locked.pem");
    ASSERT_TRUE(run({"openssl", "rsa", "-in", privatePath, "-aes128", "-passout", "pass:secret",
                     "-out", lockedPath}));
    const std::string cipher = EncodeRSAData(publicKey, "hello", 128);
    // OpenSSL's default PEM reading asks for a passphrase on the terminal, which could leave the
    // test waiting. The key must be refused instead.
    EXPECT_EQ(DecodeRSAData(readFile(lockedPath), cipher, 128), "");
}

TEST_F(RsaKeys, APkcs8PrivateKeyDecryptsToo) {
    const std::string pkcs8Path = home.file("pkcs8.pem");
    ASSERT_TRUE(run({"openssl", "pkey", "-in", privatePath, "-out", pkcs8Path}));
    const std::string pkcs8 = readFile(pkcs8Path);
    // Confirms that openssl wrote the other private-key form; otherwise the test would only repeat
    // the traditional one.
    ASSERT_NE(pkcs8.find("BEGIN PRIVATE KEY"), std::string::npos);
    const std::string cipher = EncodeRSAData(publicKey, "hello", 128);
    EXPECT_EQ(DecodeRSAData(pkcs8, cipher, 128), zeroFilled("hello", 128));
}

TEST_F(RsaKeys, KeysOfOtherSizesFailEveryBlock) {
    const std::string bigPrivate = home.file("big.pem");
    const std::string bigPublic = home.file("big-public.pem");
    // A 2048-bit modulus needs 256-byte blocks when there is no padding, so the 128-byte blocks
    // used here cannot fit it.
    ASSERT_TRUE(run({"openssl", "genrsa", "-traditional", "-out", bigPrivate, "2048"}));
    ASSERT_TRUE(run({"openssl", "rsa", "-in", bigPrivate, "-pubout", "-out", bigPublic}));
    tess::test::LogCapture log;
    EXPECT_EQ(EncodeRSAData(readFile(bigPublic), std::string(300, 'a'), 128), "");
    // 300 bytes would be three blocks, but there is one line: work stops at the first failure. The
    // decryption below adds the second line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Error encrypting message: ", 0), 0u);
    const std::string cipher = EncodeRSAData(publicKey, "hello", 128);
    EXPECT_EQ(DecodeRSAData(readFile(bigPrivate), cipher, 128), "");
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(RsaKeys, BlockLengthsOutsideOneTo128AreRefused) {
    tess::test::LogCapture log;
    // 0 and 129 lie just outside the range and -1 covers negative lengths; the keys and data are
    // otherwise usable.
    EXPECT_EQ(EncodeRSAData(publicKey, "hello", 0), "");
    EXPECT_EQ(EncodeRSAData(publicKey, "hello", 129), "");
    EXPECT_EQ(DecodeRSAData(privateKey, std::string(128, 'a'), -1), "");
    EXPECT_TRUE(log.contains("Assert failed: RSA data needs a block length of 1 to 128"));
    // Shorter pieces each take a whole zero-filled block.
    const std::string cipher = EncodeRSAData(publicKey, "abcdef", 4);
    // Pieces of 4 split the text into "abcd" and "ef", and each grows to 128 bytes, so six
    // characters cost 256. Decoding uses 128, since cipher blocks are always that long.
    ASSERT_EQ(cipher.size(), 256u);
    EXPECT_EQ(DecodeRSAData(privateKey, cipher, 128),
              zeroFilled("abcd", 128) + zeroFilled("ef", 128));
}

TEST_F(RsaKeys, BlockOperationsNeedAKeyAndABlock) {
    // A null block is refused in spite of the length given with it, and an empty key in spite of a
    // real block.
    EXPECT_EQ(EncodeRSAKeyFile(publicKey, nullptr, 128), "");
    EXPECT_EQ(DecodeRSAKeyFile("", reinterpret_cast<const unsigned char*>("x"), 1), "");
}

TEST_F(RsaKeys, ThreadsEncryptAndDecryptAtTheSameTime) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing its variable.
        // The rest is shared by reference, which holds because all threads are joined before the
        // test ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                std::string text = "thread " + std::to_string(t) + " round " + std::to_string(i);
                std::string back = DecodeRSAData(privateKey, EncodeRSAData(publicKey, text, 128), 128);
                // Threads only count mismatches, and the main thread judges the total of 40 round
                // trips once they have finished.
                if (back != zeroFilled(text, 128)) {
                    failures.fetch_add(1);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}
