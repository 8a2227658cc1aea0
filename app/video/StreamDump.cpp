#include "app/video/StreamDump.h"

#include "app/common/NvFileSystem.h"
#include "engine/base/StdoutLog.h"

#include <utility>

NvRecorderTest::NvRecorderTest(std::string dataPath, std::string configPath, std::string indexPath)
    : m_packetIndex(MYJson::arrayValue), m_dataPath(std::move(dataPath)), m_configPath(std::move(configPath)),
      m_indexPath(std::move(indexPath)) {
    m_dataFile = std::fopen(m_dataPath.c_str(), "wb");
}

NvRecorderTest::~NvRecorderTest() {
    if (m_dataFile != nullptr) {
        std::fclose(m_dataFile);
        m_dataFile = nullptr;
    }
    (void)Nv::writeStringToFile(MYJson::FastWriter().write(m_packetIndex), m_indexPath, false);
}

int64_t NvRecorderTest::writeVideoData(std::string data) {
    const int64_t position = m_writePos;
    if (data.empty()) {
        return position;
    }
    if (m_dataFile == nullptr) {
        tess::logToStdout("fp ERROR\n");
        return position;
    }
    // Count what reached the file, so that later positions match it even
    // after a short write.
    m_writePos += static_cast<int64_t>(std::fwrite(data.data(), 1, data.size(), m_dataFile));
    return position;
}

void NvRecorderTest::writeConfig(int videoStreamIndex, unsigned int videoCodecTag, unsigned short width,
                                 unsigned short height, int videoTimeBaseNum, int videoTimeBaseDen,
                                 std::string videoExtradataHex, int audioStreamIndex, unsigned int audioCodecTag,
                                 int channels, int sampleRate, int audioTimeBaseNum, int audioTimeBaseDen,
                                 std::string audioExtradataHex) {
    MYJson::Value config(MYJson::objectValue);
    config["video_stream_index"] = videoStreamIndex;
    config["video_codec_tag"] = videoCodecTag;
    config["video_width"] = static_cast<int>(width);
    config["video_height"] = static_cast<int>(height);
    config["video_time_base_num"] = videoTimeBaseNum;
    config["video_time_base_den"] = videoTimeBaseDen;
    config["video_extradata_hex"] = videoExtradataHex;
    config["audio_stream_index"] = audioStreamIndex;
    config["audio_codec_tag"] = audioCodecTag;
    config["audio_channels"] = channels;
    config["audio_sample_rate"] = sampleRate;
    config["audio_timebase_num"] = audioTimeBaseNum;
    config["audio_timebase_den"] = audioTimeBaseDen;
    config["audio_extradata_hex"] = audioExtradataHex;
    (void)Nv::writeStringToFile(MYJson::FastWriter().write(config), m_configPath, false);
}

void NvRecorderTest::appendPacket(int dataPos, int size, int streamIndex, int flags, int timestamp) {
    MYJson::Value entry(MYJson::objectValue);
    entry["dataPos"] = dataPos;
    entry["size"] = size;
    entry["stream_index"] = streamIndex;
    entry["flags"] = flags;
    entry["timestamp"] = timestamp;
    m_packetIndex.append(std::move(entry));
}
