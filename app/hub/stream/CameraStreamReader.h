// CameraStreamReader: the one pull of a camera's stream in the hub. It opens
// an FFmpeg input (a camera's RTSP address, or a local file) with the
// caller's options and an interrupt callback, finds the stream information,
// chooses the picture and sound streams (CameraStreamRecords.h) and loops
// av_read_frame, handing every packet to a sink. The relay to viewers, the
// cloud recorder and the alarm clip recorder are such sinks.
//
//     hub::CameraStreamReader reader;
//     if (reader.open(url, {{"timeout", "5000000"}}, [this] { return running(); }, shown, true) !=
//         hub::CameraStreamReader::Opened) return 1;
//     const CameraStreams streams = reader.chooseStreams(&header);
//     reader.readPackets([&](hub::CameraStreamReader::Packet& p) { ...; return keepGoing; });
//
// The reader owns the input, its packet and the sound framing, and releases
// them when it goes (RAII), whichever way the pull ended. The interrupt
// callback asks `keepRunning` (false: FFmpeg's blocking calls give up); it
// must stay callable until the reader is destroyed.
//
// RTP over UDP: FFmpeg's RTSP client binds each stream's RTP port and then
// the port above it for RTCP; when that second bind fails it tries again
// without closing the first socket, which is lost (a UDP context with its
// 64 KiB buffer). So for an RTSP address the reader narrows the RTP port
// range ("min_port", "max_port"; FFmpeg's 5000-65000 when the options name
// none) to a run of kRtpRunSpan + 1 ports that were all free a moment
// before the open, below the system's range for outgoing ports where the
// range reaches there. A range with no such run is left as given.
//
// Threads: one reader belongs to the thread that pulls (never the main
// thread: opening and reading block up to the time-outs the options give).
#pragma once

#include "app/hub/stream/AdtsFraming.h"
#include "app/hub/stream/CameraStreamRecords.h"
#include "app/video/StreamRecords.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace hub {

// One FFmpeg option of the open ("timeout", "5000000").
using StreamOption = std::pair<std::string, std::string>;

class CameraStreamReader {
public:
    static constexpr int kTryAgainPauseMs = 10; // after av_read_frame asks to try again
    // FFmpeg starts in the first half of the range, at an even port, and
    // takes two ports per stream: eight streams fit in this span.
    static constexpr int kRtpRunSpan = 32;

    enum OpenResult {
        Opened,
        NoContext,    // the format context could not be made
        NotOpened,    // avformat_open_input failed (*error: its result)
        NoStreamInfo, // avformat_find_stream_info failed (*error: its result)
    };

    // A packet as the sink gets it. `isRecord`: recordFromPacket made a
    // record of it (flags, data, size; the time is the sink's to set); the
    // framed sound it points into lives until the sink returns.
    struct Packet {
        AVPacket* packet = nullptr;
        const AVStream* stream = nullptr;
        bool isRecord = false;
        t_VideoPacket record{};
    };
    // Answers false to end the reading after this packet.
    using Sink = std::function<bool(Packet& packet)>;
    using KeepRunning = std::function<bool()>;

    CameraStreamReader() = default;
    ~CameraStreamReader();
    CameraStreamReader(const CameraStreamReader&) = delete;
    CameraStreamReader& operator=(const CameraStreamReader&) = delete;

    // Opens `url` and reads its stream information; then dumps the format
    // under `shownUrl` (an address without its credentials). With
    // `logSteps`, the two steps that succeeded are logged with the time.
    [[nodiscard]] OpenResult open(const std::string& url, const std::vector<StreamOption>& options,
                                  KeepRunning keepRunning, const std::string& shownUrl, bool logSteps,
                                  int* error = nullptr);

    // After open: the streams the records come from, the header's codec
    // fields filled (chooseCameraStreams), the codec set-up data of both and
    // the ADTS framing of AAC sound made.
    CameraStreams chooseStreams(t_VideoHeader* header);
    const std::string& videoExtradata() const { return m_videoExtradata; }
    const std::string& audioExtradata() const { return m_audioExtradata; }
    // Null without AAC sound (records of other sound go as they came).
    ADTSContext* soundFraming() const { return m_adts; }
    AVFormatContext* input() const { return m_input; }

    // Reads until keepRunning answers false, the sink answers false or
    // av_read_frame fails; a "try again" pauses kTryAgainPauseMs first.
    // Returns the failed read's result, 0 when the reading was ended
    // otherwise (or no packet could be made).
    int readPackets(const Sink& sink);

    // The options with the RTP port range narrowed to a free run, for an
    // RTSP address whose transport may be UDP; otherwise as given.
    static std::vector<StreamOption> withFreeRtpPorts(const std::string& url, std::vector<StreamOption> options);

private:
    static int interrupt(void* reader);

    AVFormatContext* m_input = nullptr;
    ADTSContext* m_adts = nullptr;
    AVPacket* m_packet = nullptr;
    KeepRunning m_keepRunning;
    CameraStreams m_streams;
    std::string m_videoExtradata;
    std::string m_audioExtradata;
};

} // namespace hub
