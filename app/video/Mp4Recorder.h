// The MP4 recorders of the live and timelapse players.
//
// VideoRecorder writes FFmpeg packets, as a demuxer or the in-memory input
// delivers them, into an MP4 file with one video stream and, optionally,
// one audio stream. The file starts at the first video key frame with a
// positive pts and dts; packets before it are dropped. Its timestamps are
// either the packets' own, measured from that key frame's pts (StreamTime:
// pts and dts from the same origin, so reordered frames stay decodable,
// and sound before that instant negative), or the engine clock's whole
// milliseconds since it arrived (WallClock). A packet's duration is
// carried over; a last packet without one is still read back whole (its
// fragment gives it a duration).
//
// VideoRecorder2 is fed with raw packets described by a camera's stream
// header: it builds the codec parameters from the header's fields, strips
// ADTS headers from sound packets and hands everything to an inner
// VideoRecorder in StreamTime mode.
//
// Order of use: construct, startRecording, any number of addPacket,
// stopRecording, destroy. A recorder has no lock: one thread at a time.
// The recorders copy the codec parameters they are given; the caller keeps
// its own. Packets stay the caller's; the recorder writes a copy that
// shares the payload.
//
// The file is a fragmented MP4 (a fragment at each video key frame and at
// least every half second, each written through at once): a recording
// whose program was killed keeps everything up to its last fragment.
//
// Failures print a line on standard output (as every recorder line does)
// and show in the state: isStarted() is false for a recorder whose file
// did not open or whose header was refused, and such a recorder writes
// nothing. finishRecording() ends a recording the way the players do and
// says whether the file was finished and saved to the album.
#pragma once

#include "app/common/Utils.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

class VideoRecorder {
public:
    enum Mode : int {
        StreamTime = 0, // the packets' own pts and dts, from the first key frame
        WallClock = 1,  // wall-clock milliseconds since the first key frame
    };

    // m_recordState values.
    enum State : int {
        StateEmpty = 0,         // nothing built yet
        StateContext = 1,       // output context allocated
        StateReady = 2,         // streams declared, ready to start
        StateFileOpen = 3,      // output file open
        StateWaitingKey = 4,    // header written; waiting for the first video key frame
        StateRecording = 5,     // recording
        StateTrailerWritten = 6,
        StateClosed = 7,        // file closed; may be started again
        StateDestroyed = 8,
        StateFailed = 9,        // output context released or never made
    };

    // videoCodec must not be null; audioCodec null makes a video-only file
    // (its time base and index are then not used). The parameters are
    // copied; they need to live only through the constructor.
    VideoRecorder(std::string filename, Mode mode, const AVCodecParameters* videoCodec, AVRational videoTimeBase,
                  int videoStreamIndex, const AVCodecParameters* audioCodec, AVRational audioTimeBase,
                  int audioStreamIndex);
    // The same from codec contexts (a decoder's, for instance): their
    // parameters are taken at once.
    VideoRecorder(std::string filename, Mode mode, const AVCodecContext* videoCodec, AVRational videoTimeBase,
                  int videoStreamIndex, const AVCodecContext* audioCodec, AVRational audioTimeBase,
                  int audioStreamIndex);
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Opens the file and writes the MP4 header (from state 2, or 7 to
    // write a new file). isStarted() tells the outcome.
    void startRecording();
    // Offers one input packet; the muxer's result for a packet that was
    // written, otherwise 0.
    int addPacket(const AVPacket* packet);
    // Writes the trailer and closes the file of a recording that began;
    // the number of packets written, video and audio together.
    int64_t stopRecording();
    // Ends whatever is open, as the destructor does: a recording still
    // waiting for its first key frame gets its trailer too. True when the
    // file was completed and closed without error.
    [[nodiscard]] bool finishFile();

    // True once the file refused a write (a full disk, a size limit): the
    // recorder then takes no packet, and its stop writes no trailer, so the
    // file is left as a killed program leaves it.
    [[nodiscard]] bool writeFailed() const { return m_writeFailed; }

    std::string getFilename() const { return m_filename; }
    int getRecordState() const { return m_recordState; }
    // True while the header is written and packets are taken (states 4, 5).
    [[nodiscard]] bool isStarted() const;
    // The engine clock's wall time in milliseconds since the epoch.
    static int64_t getMillTimestmap();

private:
    [[nodiscard]] bool buildOutput();
    [[nodiscard]] AVStream* addStream(const AVCodecParameters* parameters, AVRational timeBase, const char* label);
    void releaseOutput();
    int writePacket(const AVPacket* packet, AVStream* stream, AVRational inputTimeBase, int64_t startPts,
                    int64_t startDts, const char* label);

    std::string m_filename;
    AVStream* m_videoStream = nullptr;  // owned by m_outputCtx
    AVStream* m_audioStream = nullptr;  // owned by m_outputCtx; null for video only
    AVFormatContext* m_outputCtx = nullptr; // owned
    Mode m_recordMode = StreamTime;
    int m_recordState = StateEmpty;
    int64_t m_writtenCount = 0;
    int64_t m_startTimeMs = 0;
    int m_inVideoIndex = 0;
    int64_t m_videoStartPts = 0;
    int64_t m_videoStartDts = 0;
    int m_inAudioIndex = -1;
    int64_t m_audioStartPts = 0;
    int64_t m_audioStartDts = 0;
    AVRational m_inVideoTimeBase {0, 1};
    AVRational m_inAudioTimeBase {0, 1};
    // Own copies of the stream parameters, so that a closed recorder can
    // build a fresh output for its next file.
    AVCodecParameters* m_videoParams = nullptr; // owned
    AVCodecParameters* m_audioParams = nullptr; // owned; null for video only
    AVRational m_videoTimeBase {0, 1};
    AVRational m_audioTimeBase {0, 1};
    bool m_fileComplete = false; // trailer and close of the last file succeeded
    bool m_writeFailed = false;  // the file refused a write since the last start
};

class VideoRecorder2 {
public:
    // Builds the stream parameters from a stream header's fields and the
    // inner recorder (always StreamTime, always with a sound stream; mode
    // is not used). Extradata are raw bytes.
    VideoRecorder2(std::string filename, VideoRecorder::Mode mode, int videoStreamIndex, unsigned int videoCodecTag,
                   unsigned short width, unsigned short height, AVRational videoTimeBase, std::string videoExtradata,
                   int audioStreamIndex, unsigned int audioCodecTag, int channels, int sampleRate,
                   AVRational audioTimeBase, std::string audioExtradata);
    ~VideoRecorder2();
    VideoRecorder2(const VideoRecorder2&) = delete;
    VideoRecorder2& operator=(const VideoRecorder2&) = delete;

    void startRecording();
    int64_t stopRecording();
    // One raw packet: stream index (1 sound, 0 video), time in the header's
    // time base, flags 1 for a key frame, the payload.
    void addPacket(int streamIndex, long long timestamp, int flags, std::string data);
    std::string getFilename() const;

    VideoRecorder* innerRecorder() const { return m_innerRecorder; }

private:
    VideoRecorder* m_innerRecorder = nullptr; // owned
};

// Audio set-up data as the recorder stores it: the AAC Main configuration
// 0x0D 0x88 (8000 Hz mono) that cameras send for what is AAC LC becomes
// 0x15 0x88; anything else is kept.
std::string recorderAudioExtradata(const std::string& extradata);
// Bytes of ADTS header at the start of a packet of stream index 1: 7, or 9
// with a CRC; 0 for any other packet and for one shorter than its header.
size_t adtsHeaderLength(int streamIndex, const std::string& data);

// A new file for one recording of the live and timelapse players, made
// empty under a name of its own: WRITABLEPATH followed by "temp-", six
// unique characters and ".mp4". Empty (with a line printed) when it cannot
// be made. The file stays locked until finishRecording or
// removeRecordingFile. A recording cut short (the program killed) stays
// there, readable up to its last half second, and goes to the album at the
// next start (app/common/KeptRecordings.h); a saved one goes at once.
std::string newRecordingFile();
// The name a recording gets in the album: "temp.mp4" (or "temp (n).mp4").
std::string recordingAlbumName();
// Deletes a recording's file, if there is one at the path.
void removeRecordingFile(const std::string& path);

struct RecordingResult {
    int64_t packets = 0;   // packets written
    bool finished = false; // the file was completed and closed
    bool saved = false;    // the file reached the album (renamed into it)
    bool copying = false;  // the file is being copied into the album
};
// Stops the recorder and finishes its file; a finished file with packets
// is announced ("record file:%s") and handed to
// Utils::saveToAlbumInBackground under the album name "temp.mp4", which
// removes it from where it was written once it is saved. Where the album lies on another
// file system the copy runs on, `copying` is set and `copied` (may be
// empty) is called on the copy's thread when it ends. The caller then
// deletes the recorder.
RecordingResult finishRecording(VideoRecorder& recorder, const Utils::AlbumCopied& copied = {});
RecordingResult finishRecording(VideoRecorder2& recorder, const Utils::AlbumCopied& copied = {});

// A player's start and end of a recording in its recorder slot, with the
// player's recorder lock held. keepStartedRecorder starts `made` (the
// slot empty) and keeps it there, the recording flag set and the packet
// count at 0; a recorder whose file or header failed is deleted with its
// file, the flag cleared, and the answer is false. endRecorder finishes
// the slot's recorder (finishRecording, handing it `copied`), removes its
// file when no packet was written, deletes it and clears the flag and the
// count; all zero when the slot is empty.
bool keepStartedRecorder(VideoRecorder*& slot, VideoRecorder* made, bool* isRecording, int64_t* packetCount);
bool keepStartedRecorder(VideoRecorder2*& slot, VideoRecorder2* made, bool* isRecording, int64_t* packetCount);
RecordingResult endRecorder(VideoRecorder*& slot, bool* isRecording, int64_t* packetCount,
                            const Utils::AlbumCopied& copied = {});
RecordingResult endRecorder(VideoRecorder2*& slot, bool* isRecording, int64_t* packetCount,
                            const Utils::AlbumCopied& copied = {});
