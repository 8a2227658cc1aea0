#include "app/platform/CAACDecoder.h"

#include "app/platform/CAACEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kAdtsFixedHeaderBytes = CAACEncoder::kAdtsHeaderBytes;

bool isAdtsSync(const uint8_t* bytes) {
    return bytes[0] == 0xFF && (bytes[1] & 0xF6) == 0xF0;
}

size_t adtsFrameBytes(const uint8_t* header) {
    return (static_cast<size_t>(header[3] & 0x3) << 11) | (static_cast<size_t>(header[4]) << 3) |
           (header[5] >> 5);
}

int16_t toS16(float sample) {
    const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrint(scaled));
}

} // namespace

CAACDecoder::CAACDecoder() = default;

CAACDecoder::~CAACDecoder() {
    closeDecoder();
}

int CAACDecoder::openDecoder() {
    closeDecoder();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) {
        return kNoDecoder;
    }
    _context = avcodec_alloc_context3(codec);
    _frame = av_frame_alloc();
    _packet = av_packet_alloc();
    if (_context == nullptr || _frame == nullptr || _packet == nullptr ||
        avcodec_open2(_context, codec, nullptr) < 0) {
        closeDecoder();
        return kNoDecoder;
    }
    _input.reserve(kInputCapacity);
    return kOk;
}

int CAACDecoder::fillData(uint8_t* buffers[], const unsigned int sizes[], unsigned int* validBytes) {
    if (buffers == nullptr || sizes == nullptr || validBytes == nullptr || buffers[0] == nullptr ||
        *validBytes > sizes[0]) {
        return kNotEnoughBits;
    }
    const size_t room = kInputCapacity - _input.size();
    const size_t taken = std::min<size_t>(room, *validBytes);
    const uint8_t* first = buffers[0] + (sizes[0] - *validBytes);
    _input.insert(_input.end(), first, first + taken);
    *validBytes -= static_cast<unsigned int>(taken);
    return kOk;
}

int CAACDecoder::applyDecoder(int16_t* output, int capacity) {
    _lastSamples = 0;
    if (_context == nullptr) {
        return kNoDecoder;
    }
    // Skip to the first sync word.
    size_t start = 0;
    while (start + 1 < _input.size() && !isAdtsSync(&_input[start])) {
        ++start;
    }
    _input.erase(_input.begin(), _input.begin() + static_cast<std::ptrdiff_t>(start));
    if (_input.size() < kAdtsFixedHeaderBytes) {
        return kNotEnoughBits;
    }
    const size_t frameBytes = adtsFrameBytes(_input.data());
    if (frameBytes < kAdtsFixedHeaderBytes) {
        // Not a header after all: step past its sync word.
        _input.erase(_input.begin(), _input.begin() + 2);
        return kDecodeFailed;
    }
    if (_input.size() < frameBytes) {
        return kNotEnoughBits;
    }
    int status = kDecodeFailed;
    if (av_new_packet(_packet, static_cast<int>(frameBytes)) == 0) {
        std::memcpy(_packet->data, _input.data(), frameBytes);
        if (avcodec_send_packet(_context, _packet) == 0 &&
            avcodec_receive_frame(_context, _frame) == 0) {
            status = kOk;
        }
        av_packet_unref(_packet);
    }
    _input.erase(_input.begin(), _input.begin() + static_cast<std::ptrdiff_t>(frameBytes));
    if (status != kOk) {
        return status;
    }
    const int channels = _frame->ch_layout.nb_channels;
    const int samples = _frame->nb_samples * channels;
    if (output == nullptr || samples > capacity || channels < 1) {
        av_frame_unref(_frame);
        return kOutputTooSmall;
    }
    const auto format = static_cast<AVSampleFormat>(_frame->format);
    for (int index = 0; index < _frame->nb_samples; ++index) {
        for (int channel = 0; channel < channels; ++channel) {
            int16_t sample = 0;
            switch (format) {
            case AV_SAMPLE_FMT_FLTP:
                sample = toS16(reinterpret_cast<const float*>(_frame->extended_data[channel])[index]);
                break;
            case AV_SAMPLE_FMT_FLT:
                sample = toS16(reinterpret_cast<const float*>(_frame->data[0])[index * channels + channel]);
                break;
            case AV_SAMPLE_FMT_S16P:
                sample = reinterpret_cast<const int16_t*>(_frame->extended_data[channel])[index];
                break;
            case AV_SAMPLE_FMT_S16:
                sample = reinterpret_cast<const int16_t*>(_frame->data[0])[index * channels + channel];
                break;
            default:
                av_frame_unref(_frame);
                return kDecodeFailed;
            }
            output[index * channels + channel] = sample;
        }
    }
    av_frame_unref(_frame);
    _lastSamples = samples;
    return kOk;
}

void CAACDecoder::getFreeBytes(unsigned int* freeBytes) const {
    if (freeBytes != nullptr) {
        *freeBytes = static_cast<unsigned int>(kInputCapacity - _input.size());
    }
}

void CAACDecoder::closeDecoder() {
    av_packet_free(&_packet);
    av_frame_free(&_frame);
    avcodec_free_context(&_context);
    _input.clear();
}
