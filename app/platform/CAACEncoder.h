// AAC-LC encoding of signed 16-bit PCM, one access unit of 1024 samples per
// channel at a time, over FFmpeg's own AAC encoder; each unit raw or with
// its 7-byte ADTS header.
//
// applyEncoder gathers input: it takes at most one frame of samples per
// call and encodes once a whole frame is gathered, so an output can be
// empty while the encoder fills its first frames. One thread at a time
// uses an encoder. Codes: 0 on success, a negative error otherwise (an
// encoder that did not open gives kNotOpen for every frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CAACEncoder {
public:
    static constexpr int kFrameLength = 1024; // samples per channel per access unit
    static constexpr int kAdtsHeaderBytes = 7;
    static constexpr int kNotOpen = -1;
    static constexpr int kEncodeFailed = -2;

    CAACEncoder();
    ~CAACEncoder();
    CAACEncoder(const CAACEncoder&) = delete;
    CAACEncoder& operator=(const CAACEncoder&) = delete;

    // Opens an AAC-LC encoder at the library's default bit rate; 0 on
    // success. An encoder already open is closed first.
    [[nodiscard]] int openEncoder(unsigned int sampleRate, unsigned int channels, bool adts);
    // Takes at most channels x 1024 of the samples (interleaved); points
    // *output at the bytes of the units finished by this call and sets
    // *outputBytes (0 while input is gathered). The output stays valid
    // until the next call.
    int applyEncoder(const int16_t* samples, int sampleCount, uint8_t** output, int* outputBytes);
    void closeEncoder();
    int getFrameCountRequired() const { return kFrameLength; }

    // The encoder's AudioSpecificConfig bytes (empty before an open).
    const std::string& configBytes() const { return _config; }
    // Interleaved samples per frame: channels x 1024 (0 before an open).
    int inputSize() const { return _inputSize; }

private:
    bool encodeGathered();
    bool drainPackets();

    AVCodecContext* _context = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    bool _adts = false;
    int _channels = 0;
    int _sampleRateIndex = 0;
    int _inputSize = 0;
    std::vector<int16_t> _gathered;  // interleaved samples of the frame being filled
    std::vector<uint8_t> _output;    // the units of the latest call
    std::string _config;
};

// The 7-byte ADTS header of an AAC-LC unit of payloadBytes (MPEG-4, no
// checksum); false when the rate has no index or the unit is too long.
bool writeAdtsHeader(uint8_t* header, int sampleRateIndex, int channels, int payloadBytes);
// Index of a sampling rate in the MPEG-4 table; -1 when it is not there.
int aacSampleRateIndex(unsigned sampleRate);
