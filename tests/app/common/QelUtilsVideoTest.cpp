// Bit-rate tiers, H.264 start codes and the FFmpeg stream probe of QelUtils.
#include "app/common/QelUtils.h"

#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>


#include <cstdint>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using Rates = std::vector<int>;

const Texts lowTexts = {"64k", "128k", "256k", "384k", "512k", "768k", "1024k"};
const Texts middleTexts = {"128k", "256k", "384k", "512k", "768k", "1024k", "1536k"};
const Texts highTexts = {"256k", "384k", "512k", "768k", "1024k", "1536k", "2048k"};

std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text += static_cast<char>(value);
    }
    return text;
}

void appendLittleEndian(std::string& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A tenth of a second of 8 kHz mono 16-bit silence as a WAV file.
std::string silentWav() {
    const uint32_t samples = 800;
    const uint32_t dataBytes = samples * 2;
    std::string wav = "RIFF";
    appendLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    appendLittleEndian(wav, 16, 4);
    appendLittleEndian(wav, 1, 2);    // PCM
    appendLittleEndian(wav, 1, 2);    // mono
    appendLittleEndian(wav, 8000, 4); // sample rate
    appendLittleEndian(wav, 16000, 4);
    appendLittleEndian(wav, 2, 2);
    appendLittleEndian(wav, 16, 2);
    wav += "data";
    appendLittleEndian(wav, dataBytes, 4);
    wav.append(dataBytes, '\0');
    return wav;
}

} // namespace

TEST(QelUtilsVideoTest, BitRatesFollowTheSmallerSide) {
    struct Row {
        const char* resolution;
        const Texts* texts;
    };
    const std::vector<Row> rows = {
        {"1280:720", &highTexts}, {"720:1280", &highTexts},   {"1920:1080", &highTexts},
        {"3840:2160", &highTexts}, {"720:720", &highTexts},   {"1079:1920", &highTexts},
        {"640:480", &lowTexts},    {"800:481", &middleTexts}, {"719:1000", &middleTexts},
        {"1280:", &lowTexts},      {":720", &lowTexts},       {"ab:cd", &lowTexts},
        {"-5:100", &lowTexts},     {"1280:720:30", &highTexts}, {" 1280:720p", &highTexts},
        {"99999999999:99999999999", &highTexts},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QelUtils::getBitRateByResolution(row.resolution), *row.texts) << row.resolution;
    }
}

TEST(QelUtilsVideoTest, BitRateNumbersMatchTheTextsEntryForEntry) {
    for (const char* resolution : {"1280:720", "640:480", "800:600", "", "1280x720", "1:1"}) {
        const Texts texts = QelUtils::getBitRateByResolution(resolution);
        const Rates rates = QelUtils::getBitRateInt(resolution);
        ASSERT_EQ(texts.size(), rates.size()) << resolution;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i], std::to_string(rates[i]) + "k");
        }
    }
    EXPECT_TRUE(QelUtils::getBitRateByResolution("").empty());
    EXPECT_TRUE(QelUtils::getBitRateInt("1280x720").empty());
    EXPECT_EQ(QelUtils::getBitRateInt("640:480"), (Rates{64, 128, 256, 384, 512, 768, 1024}));
}

TEST(QelUtilsVideoTest, OnlyTheFirstInnerThreeByteStartCodeIsLengthened) {
    struct Row {
        std::string input;
        std::string output;
    };
    const std::vector<Row> rows = {
        {bytes({0xAA, 0, 0, 1, 0xBB}), bytes({0xAA, 0, 0, 0, 1, 0xBB})},
        {bytes({0, 0, 0, 1, 0x67, 0, 0, 1, 0x68, 0, 0, 1, 0x65}),
         bytes({0, 0, 0, 1, 0x67, 0, 0, 0, 1, 0x68, 0, 0, 1, 0x65})},
        {bytes({0, 0, 1, 0x65, 0x88}), bytes({0, 0, 1, 0x65, 0x88})},
        {bytes({0, 0, 1, 0x65, 0x11, 0, 0, 1, 0x41}), bytes({0, 0, 1, 0x65, 0x11, 0, 0, 0, 1, 0x41})},
        {bytes({0, 0, 0, 1, 0x67, 0, 0, 0, 1, 0x68}), bytes({0, 0, 0, 1, 0x67, 0, 0, 0, 1, 0x68})},
        {"", ""},
        {bytes({0, 1}), bytes({0, 1})},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QelUtils::replaceH264StartCode(row.input), row.output)
            << QelUtils::aToHexString(row.input);
    }
}

TEST(QelUtilsVideoTest, AnAddressThatDoesNotOpenIsFalseAndLoggedWithoutCredentials) {
    tess::test::LogCapture log;
    const std::string port = std::to_string(tess::test::freePort());
    EXPECT_FALSE(QelUtils::checkVideoUrl("rtsp://admin:s3cret@127.0.0.1:" + port + "/live"));
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "check video url rtsp://127.0.0.1:" + port + "/live");
    const std::string failure = "checkVideoUrl: Failed to open URL rtsp://127.0.0.1:" + port +
                                "/live,errorNumber:";
    bool found = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("admin"), std::string::npos) << line;
        if (line.rfind(failure, 0) == 0) {
            found = true;
            EXPECT_LT(std::stoi(line.substr(failure.size())), 0) << line;
        }
    }
    EXPECT_TRUE(found);
}

class QelUtilsVideoFileTest : public tess::test::TempHomeTest {};

TEST_F(QelUtilsVideoFileTest, AMediaFileOpensAndIsLoggedWithCodeZero) {
    const std::string path = home.file("tone.wav");
    ASSERT_TRUE(tess::test::writeFile(path, silentWav()));
    tess::test::LogCapture log;
    EXPECT_TRUE(QelUtils::checkVideoUrl(path));
    EXPECT_TRUE(log.contains("check video url " + path));
    EXPECT_TRUE(log.contains("Success to open URL " + path + ",errorNumber:0"));
}

TEST_F(QelUtilsVideoFileTest, AFileThatIsNotMediaIsFalse) {
    const std::string path = home.file("notes.txt");
    ASSERT_TRUE(tess::test::writeFile(path, std::string(64, '\x01')));
    EXPECT_FALSE(QelUtils::checkVideoUrl(path));
    EXPECT_FALSE(QelUtils::checkVideoUrl(home.file("missing.mp4")));
}
