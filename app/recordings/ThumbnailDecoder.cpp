/*
 * Turns one compressed H.264 packet at a time into tightly packed RGBA pictures and gives the
 * decoder thread a flag to sleep on. After a successful open, decode feeds the packet in, drains
 * the codec and passes each picture through convert, which scales nothing but changes the pixel
 * layout and calls the receiver. The codec context, frames and conversion buffer are reused
 * between packets, so each decode ends with a flush that readies the codec for the next one.
 */
#include "app/recordings/ThumbnailDecoder.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>

namespace {
constexpr int kRgbaBytesPerPixel = 4;
constexpr int kRowAlignment = 1; // rows exactly width x 4 bytes
constexpr int kAudioStream = 1;
} // namespace

bool readPacketRecordHeader(const std::string& record, uint8_t* flags, uint32_t* time, uint32_t* size) {
    uint32_t declared = 0;
    uint32_t stamp = 0;
    // The minimum size is tested first because the subtraction is unsigned and would wrap on a
    // shorter record. A declared size of 100 needs 109 bytes; extra bytes after the payload are
    // accepted. The outputs are written only on success.
    if (record.size() < kPacketRecordHeaderSize || !tess::bytes::readU32BE(record, 5, &declared) ||
        !tess::bytes::readU32BE(record, 1, &stamp) || record.size() - kPacketRecordHeaderSize < declared) {
        return false;
    }
    *flags = static_cast<uint8_t>(record[0]);
    *time = stamp;
    *size = declared;
    return true;
}

// ----- ThumbnailPacketSignal -------------------------------------------------

void ThumbnailPacketSignal::raise() {
    {
        // The flag changes under the mutex so that a waiter cannot test it, miss the change and
        // then sleep through the notification.
        std::lock_guard<std::mutex> hold(mutex);
        raised = true;
    }
    changed.notify_all();
}

void ThumbnailPacketSignal::stop() {
    {
        std::lock_guard<std::mutex> hold(mutex);
        stopped = true;
    }
    changed.notify_all();
}

void ThumbnailPacketSignal::wait() {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [this] { return raised || stopped; });
    // Several raises before a wait collapse into one wake-up, so one return may stand for more
    // than one packet. The stopped flag is not cleared, so after a stop each later wait returns at
    // once.
    raised = false;
}

// ----- ThumbnailDecoder -------------------------------------------------------

ThumbnailDecoder::~ThumbnailDecoder() {
    // These calls accept null, so a decoder that was never opened, or only partly, is destroyed
    // the same way. The RGBA frame merely points into the conversion buffer, which is therefore
    // freed separately.
    freeConversion();
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
    av_frame_free(&m_picture);
    av_frame_free(&m_rgba);
}

bool ThumbnailDecoder::open() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) {
        std::fprintf(stderr, "Codec not found\n");
        return false;
    }
    m_context = avcodec_alloc_context3(codec);
    if (m_context == nullptr) {
        std::fprintf(stderr, "Could not allocate video codec context\n");
        return false;
    }
    // One thread: a thumbnail is one packet and must come out of it at once.
    m_context->thread_count = 1;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        std::fprintf(stderr, "Could not open codec\n");
        // This also nulls m_context, which makes decode return 0 after a failed open.
        avcodec_free_context(&m_context);
        return false;
    }
    m_picture = av_frame_alloc();
    m_rgba = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_picture != nullptr && m_rgba != nullptr && m_packet != nullptr;
}

// Leaves both pointers null, so it can be called repeatedly, and the null conversion makes convert
// rebuild.
void ThumbnailDecoder::freeConversion() {
    sws_freeContext(m_conversion);
    m_conversion = nullptr;
    av_freep(&m_rgbaBuffer);
    m_rgbaBufferSize = 0;
}

int ThumbnailDecoder::decode(const t_VideoPacket& packet, const std::function<void(VideoDataFrame)>& deliver,
                             const std::function<bool()>& keepGoing) {
    if (m_context == nullptr || packet.data == nullptr || packet.data_size == 0 || packet.data_size > INT32_MAX) {
        return 0;
    }
    // The packet is allocated by the library because decoders may read past the payload's end;
    // av_new_packet adds the zeroed padding they need. Its size parameter is an int, hence the
    // INT32_MAX limit above.
    if (av_new_packet(m_packet, static_cast<int>(packet.data_size)) < 0) {
        return 0;
    }
    std::memcpy(m_packet->data, packet.data, packet.data_size);
    m_packet->pts = packet.timestamp;
    m_packet->dts = packet.timestamp;
    m_packet->duration = 0;
    m_packet->pos = -1;
    if ((packet.type & kVideoPacketAudio) != 0) {
        m_packet->stream_index = kAudioStream;
    } else {
        m_packet->stream_index = 0;
        if ((packet.type & kVideoPacketKeyFrame) != 0) {
            m_packet->flags |= AV_PKT_FLAG_KEY;
        }
    }

    int delivered = 0;
    int result = avcodec_send_packet(m_context, m_packet);
    // The codec holds its own reference to the data by now, so the packet can be released on
    // success and failure alike.
    av_packet_unref(m_packet);
    if (result < 0) {
        std::fprintf(stderr, "Error while decoding frame %d\n", m_frameCount);
        avcodec_flush_buffers(m_context);
        return 0;
    }
    // Each thumbnail stands alone: after its packet the decoder is drained
    // so a picture it holds back for reordering comes out now.
    bool draining = false;
    // For a picture that is held back, the first receive gives EAGAIN, the null packet starts
    // draining, the next receive yields the picture and the last gives AVERROR_EOF. The draining
    // flag keeps the null packet from being sent twice.
    for (;;) {
        result = avcodec_receive_frame(m_context, m_picture);
        if (result == AVERROR(EAGAIN) && !draining) {
            draining = true;
            if (avcodec_send_packet(m_context, nullptr) < 0) {
                break;
            }
            continue;
        }
        if (result < 0) {
            if (result != AVERROR_EOF && result != AVERROR(EAGAIN)) {
                std::fprintf(stderr, "Error while decoding frame %d\n", m_frameCount);
            }
            break;
        }
        const bool converted = convert(deliver, keepGoing);
        av_frame_unref(m_picture);
        if (!converted) {
            break;
        }
        ++delivered;
    }
    // A drained codec refuses new packets until it is flushed; without this the next thumbnail
    // would fail.
    avcodec_flush_buffers(m_context);
    return delivered;
}

// Returns true only when the picture was delivered; a false answer makes decode stop reading
// pictures from this packet.
bool ThumbnailDecoder::convert(const std::function<void(VideoDataFrame)>& deliver,
                               const std::function<bool()>& keepGoing) {
    const int width = m_picture->width;
    const int height = m_picture->height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        // The frame record's 16-bit sides cannot carry it.
        tess::log("decoderVideoData picture %dx%d dropped", width, height);
        return false;
    }
    const auto format = static_cast<AVPixelFormat>(m_picture->format);
    if (width != m_width || height != m_height || m_conversion == nullptr ||
        format != static_cast<AVPixelFormat>(m_rgba->format)) {
        tess::log("decoderVideoData width:%d height:%d  frame->width:%d frame->height:%d", m_width, m_height, width,
                  height);
        // The size is stored before the rebuild can fail. A failure still leaves m_conversion
        // null, so the next picture of the same size tries again.
        m_width = width;
        m_height = height;
        freeConversion();
        // With alignment 1 there is no row padding: 640x360 gives 640 x 360 x 4 = 921600 bytes,
        // exactly what is copied into the frame below.
        m_rgbaBufferSize = av_image_get_buffer_size(AV_PIX_FMT_RGBA, width, height, kRowAlignment);
        if (m_rgbaBufferSize <= 0) {
            return false;
        }
        m_rgbaBuffer = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(m_rgbaBufferSize)));
        if (m_rgbaBuffer == nullptr) {
            return false;
        }
        av_image_fill_arrays(m_rgba->data, m_rgba->linesize, m_rgbaBuffer, AV_PIX_FMT_RGBA, width, height,
                             kRowAlignment);
        m_conversion = sws_getContext(width, height, format, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr);
        // The source format the context was made for, so a later picture
        // of the same size in another layout rebuilds it.
        m_rgba->format = m_conversion != nullptr ? format : AV_PIX_FMT_NONE;
        if (m_conversion == nullptr) {
            return false;
        }
    }
    // The question to keepGoing comes after the scaling, so a stop that arrives meanwhile still
    // prevents the copy and the delivery.
    if (sws_scale(m_conversion, m_picture->data, m_picture->linesize, 0, height, m_rgba->data, m_rgba->linesize) <=
            0 ||
        !keepGoing()) {
        return false;
    }
    VideoDataFrame frame;
    // The pixels are copied because the next picture overwrites the shared buffer.
    frame.data.assign(reinterpret_cast<const char*>(m_rgbaBuffer),
                      static_cast<size_t>(width) * static_cast<size_t>(height) * kRgbaBytesPerPixel);
    frame.width = static_cast<int16_t>(width);
    frame.height = static_cast<int16_t>(height);
    deliver(std::move(frame));
    // Runs on across packets, and is the number printed in the decoding error messages.
    ++m_frameCount;
    return true;
}
