#include "app/cameramode/H264HwEncoderImpl.h"

#include "app/platform/VideoCapture.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <vector>

namespace {

constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr int kMinBitrate = 1;
// Frames from one key frame to the next at most; the 2-second rule
// usually comes first.
constexpr int kGopFrames = 250;

std::atomic<H264HwEncoderImpl*> g_encodingSession{nullptr};

// The NAL units of an Annex-B stretch: [start, end) of each, without
// start codes.
std::vector<std::pair<size_t, size_t>> splitAnnexB(const uint8_t* data, size_t size) {
    std::vector<std::pair<size_t, size_t>> units;
    size_t index = 0;
    size_t unitStart = std::string::npos;
    while (index + 2 < size) {
        if (data[index] == 0 && data[index + 1] == 0 && data[index + 2] == 1) {
            if (unitStart != std::string::npos) {
                size_t end = index;
                while (end > unitStart && data[end - 1] == 0) {
                    --end; // the zero of a four-byte start code
                }
                units.emplace_back(unitStart, end);
            }
            index += 3;
            unitStart = index;
            continue;
        }
        ++index;
    }
    if (unitStart != std::string::npos && unitStart < size) {
        units.emplace_back(unitStart, size);
    }
    return units;
}

} // namespace

H264HwEncoderImpl::H264HwEncoderImpl() = default;

H264HwEncoderImpl::~H264HwEncoderImpl() {
    H264HwEncoderImpl* self = this;
    g_encodingSession.compare_exchange_strong(self, nullptr);
    std::lock_guard<std::mutex> lock(_sessionMutex);
    closeSession();
}

void H264HwEncoderImpl::initWithConfiguration() {
    {
        std::lock_guard<std::mutex> lock(_sessionMutex);
        closeSession();
        frameCount = 0;
        _reopenNextFrame = false;
    }
    _sps.clear();
    _pps.clear();
    g_encodingSession = this;
}

bool H264HwEncoderImpl::openSession() {
    closeSession();
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    }
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (context == nullptr || _width <= 0 || _height <= 0) {
        avcodec_free_context(&context);
        return false;
    }
    context->width = _width;
    context->height = _height;
    context->pix_fmt = AV_PIX_FMT_NV12;
    context->time_base = AVRational{1, 1000000};
    context->bit_rate = std::max(_bitRate, kMinBitrate);
    context->gop_size = kGopFrames;
    context->max_b_frames = 0;
    // One slice per picture, out as soon as it is encoded: the hand-off
    // tells pictures apart by their first slice.
    context->thread_count = 1;
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "profile", "high", 0);
    // Parameter sets in front of every key frame, not once at the start.
    av_opt_set(context->priv_data, "x264-params", "repeat-headers=1", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    _frame = av_frame_alloc();
    _packet = av_packet_alloc();
    if (_frame == nullptr || _packet == nullptr) {
        avcodec_free_context(&context);
        av_frame_free(&_frame);
        av_packet_free(&_packet);
        return false;
    }
    _frame->format = AV_PIX_FMT_NV12;
    _frame->width = _width;
    _frame->height = _height;
    if (av_frame_get_buffer(_frame, 0) < 0) {
        avcodec_free_context(&context);
        av_frame_free(&_frame);
        av_packet_free(&_packet);
        return false;
    }
    _session = context;
    _lastKeyFrameUs = -1;
    _lastPts = -1;
    return true;
}

void H264HwEncoderImpl::closeSession() {
    avcodec_free_context(&_session);
    av_frame_free(&_frame);
    av_packet_free(&_packet);
}

void H264HwEncoderImpl::initEncode(int width, int height, int bitRate, int) {
    std::lock_guard<std::mutex> lock(_sessionMutex);
    _width = width;
    _height = height;
    _bitRate = bitRate;
    _reopenNextFrame = false;
    if (!openSession()) {
        tess::log("Error by VTCompressionSessionCreate  ");
    }
}

void H264HwEncoderImpl::encode(const CaptureFrame& frame) {
    std::vector<std::pair<std::vector<uint8_t>, bool>> packets;
    {
        std::lock_guard<std::mutex> lock(_sessionMutex);
        if (_session == nullptr && _reopenNextFrame) {
            _reopenNextFrame = false;
            if (!openSession()) {
                tess::log("Error by VTCompressionSessionCreate  ");
            }
        }
        if (_session == nullptr) {
            return;
        }
        ++frameCount;
        bool submitted = frame.width == _width && frame.height == _height &&
                         av_frame_make_writable(_frame) >= 0;
        if (submitted) {
            for (int row = 0; row < _height; ++row) {
                std::memcpy(_frame->data[0] + static_cast<ptrdiff_t>(row) * _frame->linesize[0],
                            frame.luma + static_cast<ptrdiff_t>(row) * frame.lumaStride,
                            static_cast<size_t>(_width));
            }
            for (int row = 0; row < _height / 2; ++row) {
                std::memcpy(_frame->data[1] + static_cast<ptrdiff_t>(row) * _frame->linesize[1],
                            frame.chroma + static_cast<ptrdiff_t>(row) * frame.chromaStride,
                            static_cast<size_t>(_width));
            }
            int64_t pts = tess::Clock::wallMicros();
            if (pts <= _lastPts) {
                pts = _lastPts + 1; // the encoder needs rising time stamps
            }
            _lastPts = pts;
            _frame->pts = pts;
            const bool keyDue = _lastKeyFrameUs < 0 || pts - _lastKeyFrameUs >= kMaxKeyFrameIntervalUs;
            _frame->pict_type = keyDue ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
            submitted = avcodec_send_frame(_session, _frame) >= 0;
        }
        if (!submitted) {
            // The next frame starts a new session with the same settings.
            closeSession();
            _reopenNextFrame = true;
            return;
        }
        while (avcodec_receive_packet(_session, _packet) == 0) {
            const bool key = (_packet->flags & AV_PKT_FLAG_KEY) != 0;
            if (key) {
                _lastKeyFrameUs = _packet->pts;
            }
            packets.emplace_back(std::vector<uint8_t>(_packet->data, _packet->data + _packet->size), key);
            av_packet_unref(_packet);
        }
    }
    for (const auto& [data, key] : packets) {
        AVPacket view{};
        view.data = const_cast<uint8_t*>(data.data());
        view.size = static_cast<int>(data.size());
        view.flags = key ? AV_PKT_FLAG_KEY : 0;
        handleOutput(&view);
    }
}

void H264HwEncoderImpl::handleOutput(const AVPacket* packet) {
    const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    const auto units = splitAnnexB(packet->data, static_cast<size_t>(packet->size));
    if (key) {
        std::string sps;
        std::string pps;
        for (const auto& [start, end] : units) {
            const int type = packet->data[start] & 0x1F;
            const std::string unit(reinterpret_cast<const char*>(packet->data + start), end - start);
            if (type == kNalSps && sps.empty()) {
                sps = unit;
            } else if (type == kNalPps && pps.empty()) {
                pps = unit;
            }
        }
        if (!sps.empty() && !pps.empty()) {
            _sps = sps;
            _pps = pps;
            if (_delegate != nullptr) {
                _delegate->gotSpsPps(sps, pps);
            }
        }
    }
    if (_delegate == nullptr) {
        return;
    }
    for (const auto& [start, end] : units) {
        const int type = packet->data[start] & 0x1F;
        if (type == kNalSps || type == kNalPps) {
            continue; // reported above
        }
        _delegate->gotEncodedData(
            std::string(reinterpret_cast<const char*>(packet->data + start), end - start), key);
    }
}

void H264HwEncoderImpl::updateBitrate(int bitRate) {
    H264HwEncoderImpl* prepared = g_encodingSession;
    if (prepared == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(prepared->_sessionMutex);
    if (prepared->_session != nullptr) {
        // The encoder picks the new average rate up at its next frame.
        prepared->_session->bit_rate = std::max(bitRate, kMinBitrate);
    }
}

void H264HwEncoderImpl::stopEncodeSession() {
    std::lock_guard<std::mutex> lock(_sessionMutex);
    if (_session == nullptr) {
        return;
    }
    avcodec_send_frame(_session, nullptr);
    while (avcodec_receive_packet(_session, _packet) == 0) {
        av_packet_unref(_packet); // the pending frames are completed and let go
    }
    closeSession();
    _reopenNextFrame = false;
}

bool H264HwEncoderImpl::hasSession() {
    std::lock_guard<std::mutex> lock(_sessionMutex);
    return _session != nullptr;
}

int H264HwEncoderImpl::currentBitrate() {
    std::lock_guard<std::mutex> lock(_sessionMutex);
    return _session ? static_cast<int>(_session->bit_rate) : 0;
}
