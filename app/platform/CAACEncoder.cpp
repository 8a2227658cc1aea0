#include "app/platform/CAACEncoder.h"

#include "engine/base/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kAdtsMaxFrameBytes = 0x1FFF; // 13-bit frame length
constexpr int kAacLcProfile = 1;           // object type 2, less one
// What one access unit can take at most: 6144 bits per channel.
constexpr int kMaxUnitBytesPerChannel = 6144 / 8;

} // namespace

int aacSampleRateIndex(unsigned sampleRate) {
    for (int index = 0; index < static_cast<int>(std::size(kSampleRates)); ++index) {
        if (kSampleRates[index] == sampleRate) {
            return index;
        }
    }
    return -1;
}

bool writeAdtsHeader(uint8_t* header, int sampleRateIndex, int channels, int payloadBytes) {
    const int frameBytes = payloadBytes + CAACEncoder::kAdtsHeaderBytes;
    if (sampleRateIndex < 0 || sampleRateIndex > 12 || channels < 1 || channels > 7 ||
        payloadBytes < 0 || frameBytes > kAdtsMaxFrameBytes) {
        return false;
    }
    header[0] = 0xFF;
    header[1] = 0xF1; // sync, MPEG-4, layer 0, no checksum
    header[2] = static_cast<uint8_t>((kAacLcProfile << 6) | (sampleRateIndex << 2) |
                                     ((channels >> 2) & 0x1));
    header[3] = static_cast<uint8_t>(((channels & 0x3) << 6) | ((frameBytes >> 11) & 0x3));
    header[4] = static_cast<uint8_t>((frameBytes >> 3) & 0xFF);
    header[5] = static_cast<uint8_t>(((frameBytes & 0x7) << 5) | 0x1F); // buffer fullness 0x7FF
    header[6] = 0xFC;                                                    // one raw block
    return true;
}

CAACEncoder::CAACEncoder() = default;

CAACEncoder::~CAACEncoder() {
    closeEncoder();
}

int CAACEncoder::openEncoder(unsigned int sampleRate, unsigned int channels, bool adts) {
    closeEncoder();
    const int rateIndex = aacSampleRateIndex(sampleRate);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr || rateIndex < 0 || channels == 0 || channels > 2) {
        tess::log("AAC: no encoder for %u Hz, %u channels", sampleRate, channels);
        return kNotOpen;
    }
    _context = avcodec_alloc_context3(codec);
    _frame = av_frame_alloc();
    _packet = av_packet_alloc();
    if (_context == nullptr || _frame == nullptr || _packet == nullptr) {
        closeEncoder();
        return kNotOpen;
    }
    _context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    _context->sample_rate = static_cast<int>(sampleRate);
    av_channel_layout_default(&_context->ch_layout, static_cast<int>(channels));
    _context->profile = FF_PROFILE_AAC_LOW;
    const int opened = avcodec_open2(_context, codec, nullptr);
    if (opened < 0) {
        tess::log("AAC: the encoder did not open (%d)", opened);
        closeEncoder();
        return kNotOpen;
    }
    _frame->format = _context->sample_fmt;
    _frame->sample_rate = _context->sample_rate;
    _frame->nb_samples = kFrameLength;
    if (av_channel_layout_copy(&_frame->ch_layout, &_context->ch_layout) < 0 ||
        av_frame_get_buffer(_frame, 0) < 0) {
        closeEncoder();
        return kNotOpen;
    }
    _adts = adts;
    _channels = static_cast<int>(channels);
    _sampleRateIndex = rateIndex;
    _inputSize = _channels * kFrameLength;
    _gathered.clear();
    _gathered.reserve(static_cast<size_t>(_inputSize));
    _output.reserve(static_cast<size_t>(2 * (kAdtsHeaderBytes + kMaxUnitBytesPerChannel * _channels)));
    _config.assign(reinterpret_cast<const char*>(_context->extradata),
                   _context->extradata ? static_cast<size_t>(_context->extradata_size) : 0);
    return 0;
}

int CAACEncoder::applyEncoder(const int16_t* samples, int sampleCount, uint8_t** output,
                              int* outputBytes) {
    _output.clear();
    if (output != nullptr) {
        *output = _output.data();
    }
    if (outputBytes != nullptr) {
        *outputBytes = 0;
    }
    if (_context == nullptr) {
        return kNotOpen;
    }
    const int room = _inputSize - static_cast<int>(_gathered.size());
    const int taken = std::clamp(sampleCount, 0, std::min(room, _inputSize));
    if (samples != nullptr && taken > 0) {
        _gathered.insert(_gathered.end(), samples, samples + taken);
    }
    if (static_cast<int>(_gathered.size()) == _inputSize && !encodeGathered()) {
        return kEncodeFailed;
    }
    if (!drainPackets()) {
        return kEncodeFailed;
    }
    if (output != nullptr) {
        *output = _output.data();
    }
    if (outputBytes != nullptr) {
        *outputBytes = static_cast<int>(_output.size());
    }
    return 0;
}

bool CAACEncoder::encodeGathered() {
    if (av_frame_make_writable(_frame) < 0) {
        return false;
    }
    for (int channel = 0; channel < _channels; ++channel) {
        auto* plane = reinterpret_cast<float*>(_frame->data[channel]);
        for (int index = 0; index < kFrameLength; ++index) {
            plane[index] = static_cast<float>(_gathered[static_cast<size_t>(index * _channels + channel)]) /
                           32768.0f;
        }
    }
    _gathered.clear();
    const int sent = avcodec_send_frame(_context, _frame);
    if (sent < 0) {
        tess::log("AAC: the encoder refused a frame (%d)", sent);
        return false;
    }
    return true;
}

bool CAACEncoder::drainPackets() {
    for (;;) {
        const int received = avcodec_receive_packet(_context, _packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return false;
        }
        const size_t start = _output.size();
        if (_adts) {
            _output.resize(start + kAdtsHeaderBytes);
            if (!writeAdtsHeader(_output.data() + start, _sampleRateIndex, _channels, _packet->size)) {
                av_packet_unref(_packet);
                return false;
            }
        }
        _output.insert(_output.end(), _packet->data, _packet->data + _packet->size);
        av_packet_unref(_packet);
    }
}

void CAACEncoder::closeEncoder() {
    av_packet_free(&_packet);
    av_frame_free(&_frame);
    avcodec_free_context(&_context);
    _gathered.clear();
    _output.clear();
    _inputSize = 0;
}
