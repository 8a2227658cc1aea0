// The shared stream packing: what each push and restart hands to the send
// step, the cipher text opened by openssl's command line and by python3's
// cryptography package with a zero initial vector, refusals, and the
// send-failure count.
#include "app/hub/stream/StreamPacker.h"

#include "app/account/AccountData.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tess::test::runProgram;
using tess::test::runPython;

constexpr const char* kKey128 = "fedcba9876543210";
constexpr const char* kKey256 = "0123456789abcdef0123456789abcdef";

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string pattern(size_t size, char first) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += static_cast<char>(first + static_cast<char>(i % 23));
    }
    return out;
}

// One chain of cipher text opened by openssl, no padding removed.
std::string opensslDecrypt(const std::string& key, const std::string& cipher) {
    const std::string mode = key.size() == 32 ? "-aes-256-cbc" : "-aes-128-cbc";
    auto result = runProgram({"openssl", "enc", "-d", mode, "-K", toHex(key), "-iv", std::string(32, '0'), "-nopad"},
                             cipher);
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

std::string pythonDecrypt(const std::string& key, const std::string& cipher) {
    const char* script =
        "import sys\n"
        "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
        "key = bytes.fromhex(sys.argv[1])\n"
        "d = Cipher(algorithms.AES(key), modes.CBC(bytes(16))).decryptor()\n"
        "sys.stdout.buffer.write(d.update(sys.stdin.buffer.read()) + d.finalize())\n";
    auto result = runPython(script, {toHex(key)}, cipher);
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

class StreamPackerTest : public ::testing::Test {
protected:
    void SetUp() override { AccountData::getInstance()->setCameraKey(kKey128); }
    void TearDown() override { AccountData::getInstance()->setCameraKey(""); }

    std::vector<std::string> sent;
    bool accept = true;
    StreamPacker packer{[this](const std::string& cipher) {
        sent.push_back(cipher);
        return accept;
    }};
};

TEST_F(StreamPackerTest, PushesSendWholeBlocksAndRestartsFlushThePaddedRest) {
    struct Step {
        const char* what;
        int push;          // bytes pushed; -1 for a restart
        size_t sentBytes;  // cipher bytes handed to the send step by this step (0: no send)
        size_t pending;
    } steps[] = {
        {"15 bytes: nothing sent", 15, 0, 15},
        {"one more byte: exactly one block", 1, 16, 0},
        {"40 bytes: two blocks, 8 pending", 40, 32, 8},
        {"restart: the 8 bytes and 8 zeros as one block", -1, 16, 0},
        {"restart with nothing pending: no send", -1, 0, 0},
        {"16 bytes after the restart", 16, 16, 0},
    };
    std::string plain;  // the plaintext of the current chain, padded as sent
    std::string cipher; // its cipher text
    std::vector<std::pair<std::string, std::string>> chains;
    char next = 'a';
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t before = sent.size();
        if (step.push < 0) {
            const size_t pending = packer.pendingBytes();
            packer.resetIV();
            plain.append(pending == 0 ? 0 : kStreamCipherBlock - pending % kStreamCipherBlock, '\0');
        } else {
            const std::string records = pattern(static_cast<size_t>(step.push), next++);
            plain += records;
            EXPECT_TRUE(packer.pushVideoPackData(records));
        }
        size_t bytes = 0;
        for (size_t i = before; i < sent.size(); ++i) {
            bytes += sent[i].size();
            cipher += sent[i];
        }
        EXPECT_EQ(bytes, step.sentBytes);
        EXPECT_LE(sent.size() - before, 1u);
        EXPECT_EQ(packer.pendingBytes(), step.pending);
        if (step.push < 0) {
            chains.emplace_back(plain, cipher);
            plain.clear();
            cipher.clear();
        }
    }
    chains.emplace_back(plain, cipher);
    // Every chain opens from the zero vector with both independent tools.
    for (const auto& chain : chains) {
        if (chain.second.empty()) {
            continue;
        }
        EXPECT_EQ(toHex(opensslDecrypt(kKey128, chain.second)), toHex(chain.first));
        EXPECT_EQ(toHex(pythonDecrypt(kKey128, chain.second)), toHex(chain.first));
    }
}

TEST_F(StreamPackerTest, RefusedSendKeepsTheBytesPendingAndTheChainAdvanced) {
    accept = false;
    EXPECT_FALSE(packer.pushVideoPackData(pattern(20, 'a')));
    EXPECT_EQ(packer.pendingBytes(), 20u);
    ASSERT_EQ(sent.size(), 1u);
    const std::string firstBlock = sent[0];
    // The next send continues the chain past the refused block.
    accept = true;
    EXPECT_TRUE(packer.pushVideoPackData(pattern(12, 'x')));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].size(), 32u);
    EXPECT_EQ(packer.pendingBytes(), 0u);
    const std::string plain = opensslDecrypt(kKey128, firstBlock + sent[1]);
    EXPECT_EQ(plain.substr(16), pattern(20, 'a') + pattern(12, 'x'));
}

TEST_F(StreamPackerTest, UnusableKeyNeverReachesTheSendStepAndChangedKeysTakeEffect) {
    AccountData::getInstance()->setCameraKey("short");
    EXPECT_FALSE(packer.pushVideoPackData(pattern(16, 'a')));
    EXPECT_TRUE(sent.empty());
    packer.resetIV();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(packer.pendingBytes(), 0u);

    AccountData::getInstance()->setCameraKey(kKey256);
    EXPECT_TRUE(packer.pushVideoPackData(pattern(32, 'k')));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(opensslDecrypt(kKey256, sent[0]), pattern(32, 'k'));
}

TEST_F(StreamPackerTest, InitDropsWhatIsPendingAndRestartsTheChain) {
    EXPECT_TRUE(packer.pushVideoPackData(pattern(40, 'a')));
    packer.init();
    EXPECT_EQ(packer.pendingBytes(), 0u);
    sent.clear();
    EXPECT_TRUE(packer.pushVideoPackData(pattern(16, 'n')));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(opensslDecrypt(kKey128, sent[0]), pattern(16, 'n'));
}

TEST(StreamBlockTest, RelayAndPeerBlocksCarryTypeCameraIdAndLengthBigEndian) {
    EXPECT_EQ(toHex(relayBlock(PACKET_TYPE_DATA, 0x01020304u, "xy")), "03010203047879");
    EXPECT_EQ(toHex(peerBlock(PACKET_TYPE_DATA, 0xA0B0C0D0u, 2, "xy")), "03a0b0c0d0000000027879");
    EXPECT_EQ(toHex(peerBlock(PACKET_TYPE_KEY, 7, 1000, "")), "0200000007000003e8");
}

TEST(SendFailureTest, CountsReportsSinceTheFlagLastChanged) {
    struct Step {
        bool set;
        bool flag;
        uint32_t count;
    } steps[] = {{false, false, 0}, {true, true, 1}, {true, true, 2}, {false, false, 0}, {true, true, 1}};
    SendFailure failure;
    for (const Step& step : steps) {
        failure.setSendFailed(step.set);
        EXPECT_EQ(failure.getSendFailed(), step.flag);
        EXPECT_EQ(failure.getSendFailedNum(), step.count);
    }
}

} // namespace
