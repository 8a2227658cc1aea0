/*
 * Pulls packets from one FFmpeg input in three steps that share m_input: open connects,
 * chooseStreams picks the streams and makes the sound framing, and readPackets passes each packet
 * to the sink. The stored keepRunning is asked both by the read loop and by FFmpeg's interrupt
 * callback, so one answer ends a waiting loop and a blocked call alike. The port helpers run ahead
 * of the connection and only rewrite its options. Without chooseStreams both indices stay -1 and
 * no packet becomes a record.
 */
#include "app/hub/stream/CameraStreamReader.h"

#include "app/common/QelUtils.h"
#include "app/hub/stream/RelayClientStream.h"
#include "app/video/FfmpegLog.h"
#include "engine/base/Log.h"

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

namespace hub {

namespace {

// FFmpeg's RTP port range when the options name none.
constexpr int kFfmpegRtpPortMin = 5000;
constexpr int kFfmpegRtpPortMax = 65000;
constexpr int kDefaultEphemeralLow = 32768;

// Tests by binding and closing at once, so the answer holds for that moment only. A socket that
// can't be made counts as a taken port.
bool udpPortFree(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// The lowest port the system hands to outgoing sockets.
int ephemeralLow() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    return range >> low && low > 0 ? low : kDefaultEphemeralLow;
}

// The first (even) port of a run of span + 1 UDP ports inside [low, high]
// that were all free just now; -1 when there is none. Readers of one
// process start their search at different places.
int freePortRun(int low, int high, int span) {
    // One cursor serves all readers of the process; the random seed makes it unlikely that two
    // processes search in step.
    static std::atomic<unsigned> cursor{std::random_device()()};
    const int below = ephemeralLow() - 1;
    // The cap applies only if a whole run still fits under it. For 25000 to 40000 with outgoing
    // ports from 32768, high becomes 32767; a range that starts at 33000 keeps its own end.
    if (below - low >= span) {
        high = std::min(high, below);
    }
    // An odd low moves up by one, so every start tried below is even.
    low += low & 1;
    // Low 25000, high 32767 and span 32 give 7735 / 2 + 1 = 3868 starts; the last is 32734, whose
    // run ends at 32766.
    const int starts = (high - span - low) / 2 + 1;
    if (starts <= 0) {
        return -1;
    }
    // A span of 32 moves the cursor by 17 starts, which is 34 ports, so the next search begins
    // beyond the 33 ports of this run.
    const unsigned from = cursor.fetch_add(static_cast<unsigned>(span / 2 + 1));
    for (int tried = 0; tried < starts;) {
        const int start = low + 2 * static_cast<int>((from + static_cast<unsigned>(tried)) % static_cast<unsigned>(starts));
        int port = start;
        while (port <= start + span && udpPortFree(port)) {
            ++port;
        }
        if (port > start + span) {
            return start;
        }
        // With start + 5 taken this adds 3, and the search goes on at start + 6.
        tried += (port - start) / 2 + 1; // no run starts before the taken port
    }
    return -1;
}

// The first option of that name decides. Its whole text must be a number from 1 to 65535; "0" or
// "5000x" gives the fallback.
int optionNumber(const std::vector<StreamOption>& options, const char* name, int fallback) {
    for (const StreamOption& option : options) {
        if (option.first == name) {
            char* end = nullptr;
            const long value = std::strtol(option.second.c_str(), &end, 10);
            return end != option.second.c_str() && *end == '\0' && value > 0 && value < 65536 ? static_cast<int>(value)
                                                                                             : fallback;
        }
    }
    return fallback;
}

void setOption(std::vector<StreamOption>& options, const char* name, const std::string& value) {
    for (StreamOption& option : options) {
        if (option.first == name) {
            option.second = value;
            return;
        }
    }
    options.emplace_back(name, value);
}

} // namespace

std::vector<StreamOption> CameraStreamReader::withFreeRtpPorts(const std::string& url,
                                                               std::vector<StreamOption> options) {
    // The scheme is compared without regard to case; a local file or another protocol keeps its
    // options.
    if (strncasecmp(url.c_str(), "rtsp://", 7) != 0) {
        return options;
    }
    for (const StreamOption& option : options) {
        // A list that names no transport goes on to the narrowing, since UDP may then be used.
        if (option.first == "rtsp_transport" && option.second.find("udp") == std::string::npos) {
            return options; // no RTP over UDP
        }
    }
    const int low = optionNumber(options, "min_port", kFfmpegRtpPortMin);
    const int high = optionNumber(options, "max_port", kFfmpegRtpPortMax);
    const int first = freePortRun(low, high, kRtpRunSpan);
    if (first < 0) {
        return options;
    }
    setOption(options, "min_port", std::to_string(first));
    setOption(options, "max_port", std::to_string(first + kRtpRunSpan));
    return options;
}

CameraStreamReader::~CameraStreamReader() {
    // Each of these calls accepts null, so a reader that never opened or never read is released
    // the same way.
    av_packet_free(&m_packet);
    av_free(m_adts);
    avformat_close_input(&m_input);
}

int CameraStreamReader::interrupt(void* reader) {
    auto* self = static_cast<CameraStreamReader*>(reader);
    // A nonzero answer makes FFmpeg give up. A missing keepRunning counts as a stop.
    return self == nullptr || !self->m_keepRunning || !self->m_keepRunning() ? 1 : 0;
}

CameraStreamReader::OpenResult CameraStreamReader::open(const std::string& url,
                                                        const std::vector<StreamOption>& options,
                                                        KeepRunning keepRunning, const std::string& shownUrl,
                                                        bool logSteps, int* error) {
    avformat_network_init();
    installFfmpegLogCallback();
    // Stored before the open, because FFmpeg may already call interrupt while it connects.
    m_keepRunning = std::move(keepRunning);
    AVDictionary* dictionary = nullptr;
    for (const StreamOption& option : withFreeRtpPorts(url, options)) {
        av_dict_set(&dictionary, option.first.c_str(), option.second.c_str(), 0);
    }
    // The context is made by hand so that the interrupt callback is in place before
    // avformat_open_input starts to block.
    m_input = avformat_alloc_context();
    if (m_input == nullptr) {
        av_dict_free(&dictionary);
        return NoContext;
    }
    m_input->interrupt_callback.callback = &CameraStreamReader::interrupt;
    m_input->interrupt_callback.opaque = this;
    const int opened = avformat_open_input(&m_input, url.c_str(), nullptr, &dictionary);
    // The open leaves the options it did not use in the dictionary, so it is freed after success
    // and failure alike.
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
    // The input stays open on this path; the destructor closes it.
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
    // A repeated call would otherwise lose the framing made by the one before.
    av_free(m_adts);
    m_adts = nullptr;
    m_videoExtradata.clear();
    m_audioExtradata.clear();
    // Sound alone is not prepared: without a picture stream there is neither framing nor
    // extradata.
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
        // The retry goes back through the loop condition, so a stop is noticed between two pauses.
        if (read == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kTryAgainPauseMs));
            continue;
        }
        // The end of a file also arrives here, as AVERROR_EOF.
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
        // The record points into these buffers, so they are released only after the sink returns;
        // a sink must copy what it keeps. For a picture framed is null, which av_free accepts.
        av_free(framed);
        av_packet_unref(m_packet);
        if (!more) {
            break;
        }
    }
    return 0;
}

} // namespace hub
