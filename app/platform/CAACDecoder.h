// AAC decoding of ADTS-framed input to signed 16-bit interleaved PCM, over
// FFmpeg's own AAC decoder.
//
// fillData hands bytes to the decoder's input buffer (kInputCapacity bytes;
// what does not fit stays with the caller); applyDecoder decodes the first
// whole ADTS frame there. Bytes before a frame's sync word are skipped. One
// thread at a time uses a decoder.
#pragma once

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CAACDecoder {
public:
    static constexpr unsigned kInputCapacity = 16384;
    static constexpr int kOk = 0;
    static constexpr int kNoDecoder = 5;
    static constexpr int kNotEnoughBits = 0x1002; // no whole frame in the input yet
    static constexpr int kDecodeFailed = 0x4000;  // a frame that does not decode (dropped)
    static constexpr int kOutputTooSmall = 0x4001;

    CAACDecoder();
    ~CAACDecoder();
    CAACDecoder(const CAACDecoder&) = delete;
    CAACDecoder& operator=(const CAACDecoder&) = delete;

    // 0, or kNoDecoder when no decoder could be made.
    [[nodiscard]] int openDecoder();
    // Takes the last *validBytes bytes of buffers[0] (of sizes[0]) into the
    // input, as many as fit, and lowers *validBytes by what it took.
    int fillData(uint8_t* buffers[], const unsigned int sizes[], unsigned int* validBytes);
    // Decodes one frame into output (room for capacity samples); 0 on
    // success. The frame is consumed whether or not it decodes.
    int applyDecoder(int16_t* output, int capacity);
    void getFreeBytes(unsigned int* freeBytes) const;
    void closeDecoder();

    // Samples (all channels) written by the latest successful applyDecoder.
    int lastSampleCount() const { return _lastSamples; }

private:
    AVCodecContext* _context = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    std::vector<uint8_t> _input; // at most kInputCapacity bytes
    int _lastSamples = 0;
};
