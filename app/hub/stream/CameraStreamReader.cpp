#include "app/hub/stream/CameraStreamReader.h"

#include "app/common/QelUtils.h"
#include "app/hub/stream/RelayClientStream.h"
#include "app/video/FfmpegLog.h"
#include "engine/base/Log.h"

#include <chrono>
#include <thread>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

namespace hub {

CameraStreamReader::~CameraStreamReader() {
    av_packet_free(&m_packet);
    av_free(m_adts);
    avformat_close_input(&m_input);
}

int CameraStreamReader::interrupt(void* reader) {
    auto* self = static_cast<CameraStreamReader*>(reader);
    return self == nullptr || !self->m_keepRunning || !self->m_keepRunning() ? 1 : 0;
}

CameraStreamReader::OpenResult CameraStreamReader::open(const std::string& url,
                                                        const std::vector<StreamOption>& options,
                                                        KeepRunning keepRunning, const std::string& shownUrl,
                                                        bool logSteps, int* error) {
    avformat_network_init();
    installFfmpegLogCallback();
    m_keepRunning = std::move(keepRunning);
    AVDictionary* dictionary = nullptr;
    for (const StreamOption& option : options) {
        av_dict_set(&dictionary, option.first.c_str(), option.second.c_str(), 0);
    }
    m_input = avformat_alloc_context();
    if (m_input == nullptr) {
        av_dict_free(&dictionary);
        return NoContext;
    }
    m_input->interrupt_callback.callback = &CameraStreamReader::interrupt;
    m_input->interrupt_callback.opaque = this;
    const int opened = avformat_open_input(&m_input, url.c_str(), nullptr, &dictionary);
    av_dict_free(&dictionary);
    if (opened != 0) {
        // A failed open has freed the context already.
        if (error != nullptr) {
            *error = opened;
        }
        return NotOpened;
    }
    if (logSteps) {
        tess::log("开始打开Rtsp Url 成功 Time:%s", QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
    }
    const int found = avformat_find_stream_info(m_input, nullptr);
    if (found < 0) {
        if (error != nullptr) {
            *error = found;
        }
        return NoStreamInfo;
    }
    if (logSteps) {
        tess::log("avformat_find_stream_info 成功 Time:%s", QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
    }
    av_dump_format(m_input, 0, shownUrl.c_str(), 0);
    return Opened;
}

CameraStreams CameraStreamReader::chooseStreams(t_VideoHeader* header) {
    m_streams = CameraStreams{};
    if (m_input == nullptr || header == nullptr) {
        return m_streams;
    }
    m_streams = chooseCameraStreams(m_input, header);
    av_free(m_adts);
    m_adts = nullptr;
    m_videoExtradata.clear();
    m_audioExtradata.clear();
    if (m_streams.videoIndex < 0) {
        return m_streams;
    }
    m_adts = cameraSoundFraming(m_input, m_streams);
    m_videoExtradata = streamExtradata(m_input->streams[m_streams.videoIndex]->codecpar);
    if (m_streams.audioIndex >= 0) {
        m_audioExtradata = streamExtradata(m_input->streams[m_streams.audioIndex]->codecpar);
    }
    return m_streams;
}

int CameraStreamReader::readPackets(const Sink& sink) {
    if (m_input == nullptr) {
        return 0;
    }
    if (m_packet == nullptr) {
        m_packet = av_packet_alloc();
    }
    while (m_packet != nullptr && m_keepRunning && m_keepRunning()) {
        const int read = av_read_frame(m_input, m_packet);
        if (read == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kTryAgainPauseMs));
            continue;
        }
        if (read < 0) {
            return read;
        }
        Packet packet;
        packet.packet = m_packet;
        packet.stream = m_input->streams[m_packet->stream_index];
        uint8_t* framed = nullptr;
        packet.isRecord = recordFromPacket(m_packet, m_streams.videoIndex, m_streams.audioIndex, m_adts,
                                           &packet.record, &framed);
        const bool more = sink(packet);
        av_free(framed);
        av_packet_unref(m_packet);
        if (!more) {
            break;
        }
    }
    return 0;
}

} // namespace hub
