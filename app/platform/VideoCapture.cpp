#include "app/platform/VideoCapture.h"

#include "app/platform/PlatformRegistry.h"
#include "engine/base/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <opencv2/core/mat.hpp>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int kMaxVideoNodes = 64;
constexpr size_t kThreadNameMax = 15; // the kernel's limit, without the NUL
constexpr const char* kV4l2Input = "video4linux2";
constexpr const char* kLavfiInput = "lavfi";
const CaptureSize kPresets[] = {kPreset640x480, kPreset1280x720, kPreset1920x1080};

void registerDevicesOnce() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

int retryIoctl(int fd, unsigned long request, void* argument) {
    int result = 0;
    do {
        result = ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// The presets a V4L2 node offers in any of its pixel formats.
std::vector<CaptureSize> v4l2Presets(int fd) {
    std::vector<CaptureSize> sizes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; retryIoctl(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; retryIoctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            for (const CaptureSize& preset : kPresets) {
                bool offered = false;
                if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                    offered = static_cast<int>(size.discrete.width) == preset.width &&
                              static_cast<int>(size.discrete.height) == preset.height;
                } else {
                    const auto& range = size.stepwise;
                    offered = preset.width >= static_cast<int>(range.min_width) &&
                              preset.width <= static_cast<int>(range.max_width) &&
                              preset.height >= static_cast<int>(range.min_height) &&
                              preset.height <= static_cast<int>(range.max_height);
                }
                if (offered && std::find(sizes.begin(), sizes.end(), preset) == sizes.end()) {
                    sizes.push_back(preset);
                }
            }
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) {
                break;
            }
        }
    }
    return sizes;
}

std::vector<CaptureDevice> systemVideoDevices() {
    std::vector<CaptureDevice> devices;
    for (int node = 0; node < kMaxVideoNodes; ++node) {
        const std::string path = "/dev/video" + std::to_string(node);
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        v4l2_capability capability{};
        if (retryIoctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
            const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                      ? capability.device_caps
                                      : capability.capabilities;
            if (caps & V4L2_CAP_VIDEO_CAPTURE) {
                CaptureDevice device;
                device.uniqueId = path;
                device.localizedName = reinterpret_cast<const char*>(capability.card);
                device.position = CapturePosition::Back;
                device.sizes = v4l2Presets(fd);
                device.inputFormat = kV4l2Input;
                device.source = path;
                devices.push_back(std::move(device));
            }
        }
        ::close(fd);
    }
    return devices;
}

std::string lavfiGraph(const std::string& source, CaptureSize size, int frameRate) {
    const char separator = source.find('=') == std::string::npos ? '=' : ':';
    return source + separator + "size=" + std::to_string(size.width) + "x" +
           std::to_string(size.height) + ":rate=" + std::to_string(frameRate) + ",format=nv12";
}

int interruptCallback(void* opaque) {
    return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

// Everything one run of a session opens, released together.
struct CaptureInput {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> converted; // NV12 of a frame in another format or size
    ~CaptureInput() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

bool openInput(const CaptureDevice& device, CaptureSize size, int frameRate,
               std::atomic<bool>* stopFlag, CaptureInput* input) {
    registerDevicesOnce();
    const AVInputFormat* inputFormat = av_find_input_format(device.inputFormat.c_str());
    if (inputFormat == nullptr) {
        tess::log("VideoCapture: no input \"%s\"", device.inputFormat.c_str());
        return false;
    }
    const bool synthetic = device.inputFormat == kLavfiInput;
    const std::string url = synthetic ? lavfiGraph(device.source, size, frameRate) : device.source;
    for (int attempt = 0; attempt < 2; ++attempt) {
        input->format = avformat_alloc_context();
        if (input->format == nullptr) {
            return false;
        }
        input->format->interrupt_callback = {interruptCallback, stopFlag};
        AVDictionary* options = nullptr;
        if (!synthetic) {
            const std::string videoSize = std::to_string(size.width) + "x" + std::to_string(size.height);
            av_dict_set(&options, "video_size", videoSize.c_str(), 0);
            av_dict_set(&options, "framerate", std::to_string(frameRate).c_str(), 0);
            if (attempt == 0) {
                av_dict_set(&options, "input_format", "nv12", 0);
            }
        }
        const int opened = avformat_open_input(&input->format, url.c_str(), inputFormat, &options);
        av_dict_free(&options);
        if (opened == 0) {
            break;
        }
        input->format = nullptr; // freed by the failed open
        if (synthetic || attempt == 1) {
            tess::log("VideoCapture: %s did not open (%d)", device.uniqueId.c_str(), opened);
            return false;
        }
    }
    if (input->format->nb_streams < 1) {
        return false;
    }
    const AVCodecParameters* parameters = input->format->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    input->decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    input->packet = av_packet_alloc();
    input->frame = av_frame_alloc();
    if (input->decoder == nullptr || input->packet == nullptr || input->frame == nullptr ||
        avcodec_parameters_to_context(input->decoder, parameters) < 0 ||
        avcodec_open2(input->decoder, codec, nullptr) < 0) {
        tess::log("VideoCapture: no decoder for %s", device.uniqueId.c_str());
        return false;
    }
    return true;
}

// The frame as NV12 of the chosen size: its own planes when it is that
// already, else converted into the input's buffer.
bool nv12Planes(CaptureInput* input, CaptureSize size, CaptureFrame* out) {
    AVFrame* frame = input->frame;
    out->width = size.width;
    out->height = size.height;
    if (frame->format == AV_PIX_FMT_NV12 && frame->width == size.width && frame->height == size.height) {
        out->luma = frame->data[0];
        out->chroma = frame->data[1];
        out->lumaStride = frame->linesize[0];
        out->chromaStride = frame->linesize[1];
        return true;
    }
    input->scaler = sws_getCachedContext(input->scaler, frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), size.width,
                                         size.height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr,
                                         nullptr, nullptr);
    if (input->scaler == nullptr) {
        return false;
    }
    const size_t lumaBytes = static_cast<size_t>(size.width) * size.height;
    input->converted.resize(lumaBytes + lumaBytes / 2);
    uint8_t* planes[4] = {input->converted.data(), input->converted.data() + lumaBytes, nullptr, nullptr};
    int strides[4] = {size.width, size.width, 0, 0};
    sws_scale(input->scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out->luma = planes[0];
    out->chroma = planes[1];
    out->lumaStride = size.width;
    out->chromaStride = size.width;
    return true;
}

} // namespace

CaptureDevice syntheticCamera(const std::string& source, int index) {
    CaptureDevice device;
    device.uniqueId = "synthetic:" + std::to_string(index);
    device.localizedName = "Synthetic camera";
    device.position = CapturePosition::Back;
    device.sizes.assign(std::begin(kPresets), std::end(kPresets));
    device.inputFormat = kLavfiInput;
    device.source = source;
    return device;
}

std::vector<CaptureDevice> listVideoDevices() {
    if (platform::registry().videoDevices) {
        return platform::registry().videoDevices();
    }
    std::vector<CaptureDevice> devices = systemVideoDevices();
    if (devices.empty()) {
        devices.push_back(syntheticCamera());
    }
    return devices;
}

cv::Mat nv12Image(const CaptureFrame& frame) {
    const int width = frame.width;
    const int height = frame.height;
    cv::Mat image(height + height / 2, width, CV_8UC1);
    for (int row = 0; row < height; ++row) {
        std::memcpy(image.ptr(row), frame.luma + static_cast<ptrdiff_t>(row) * frame.lumaStride,
                    static_cast<size_t>(width));
    }
    for (int row = 0; row < height / 2; ++row) {
        std::memcpy(image.ptr(height + row),
                    frame.chroma + static_cast<ptrdiff_t>(row) * frame.chromaStride,
                    static_cast<size_t>(width));
    }
    return image;
}

CaptureSession::CaptureSession(std::string queueLabel) : _queueLabel(std::move(queueLabel)) {}

CaptureSession::~CaptureSession() {
    stopRunning();
}

bool CaptureSession::setInput(const CaptureDevice& device, CaptureSize size, int frameRate) {
    if (!device.supports(size.width, size.height) || frameRate <= 0) {
        return false;
    }
    const bool wasRunning = isRunning();
    stopRunning();
    _device = device;
    _size = size;
    _frameRate = frameRate;
    _hasInput = true;
    if (wasRunning) {
        startRunning();
    }
    return true;
}

void CaptureSession::removeInput() {
    stopRunning();
    _hasInput = false;
}

void CaptureSession::setFrameCallback(FrameCallback callback) {
    TESS_CHECK(!isRunning(), "A capture session's frame callback is set before it starts");
    _callback = std::move(callback);
}

void CaptureSession::startRunning() {
    if (isRunning()) {
        return;
    }
    _stopRequested = false;
    // Without an input the session runs and delivers nothing.
    if (!_hasInput) {
        _thread = std::thread([] {});
        return;
    }
    _thread = std::thread([this, device = _device, size = _size, rate = _frameRate] {
        run(device, size, rate);
    });
}

void CaptureSession::stopRunning() {
    if (!_thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_waitMutex);
        _stopRequested = true;
    }
    _wake.notify_all();
    _thread.join();
}

bool CaptureSession::waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(_waitMutex);
    return !_wake.wait_until(lock, deadline, [this] { return _stopRequested.load(); });
}

void CaptureSession::run(CaptureDevice device, CaptureSize size, int frameRate) {
    pthread_setname_np(pthread_self(), _queueLabel.substr(0, kThreadNameMax).c_str());
    CaptureInput input;
    if (!openInput(device, size, frameRate, &_stopRequested, &input)) {
        return;
    }
    tess::log("VideoCapture: %s (%s) capturing %dx%d at %d fps", device.uniqueId.c_str(),
              device.localizedName.c_str(), size.width, size.height, frameRate);
    // A synthetic source gives frames as fast as they are read: it is
    // paced by their presentation times.
    const bool paced = device.inputFormat == kLavfiInput;
    const AVRational timeBase = input.format->streams[0]->time_base;
    const auto start = std::chrono::steady_clock::now();
    int64_t firstPts = AV_NOPTS_VALUE;
    while (!_stopRequested) {
        const int read = av_read_frame(input.format, input.packet);
        if (read == AVERROR(EAGAIN)) {
            if (!waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(5))) {
                break;
            }
            continue;
        }
        if (read < 0) {
            if (!_stopRequested) {
                tess::log("VideoCapture: %s stopped delivering (%d)", device.uniqueId.c_str(), read);
            }
            break;
        }
        int64_t timestampUs = 0;
        if (input.packet->pts != AV_NOPTS_VALUE) {
            if (firstPts == AV_NOPTS_VALUE) {
                firstPts = input.packet->pts;
            }
            timestampUs = av_rescale_q(input.packet->pts - firstPts, timeBase, AVRational{1, 1000000});
        }
        if (paced && !waitUntil(start + std::chrono::microseconds(timestampUs))) {
            av_packet_unref(input.packet);
            break;
        }
        const int sent = avcodec_send_packet(input.decoder, input.packet);
        av_packet_unref(input.packet);
        if (sent < 0) {
            continue;
        }
        while (avcodec_receive_frame(input.decoder, input.frame) == 0) {
            CaptureFrame frame;
            frame.timestampUs = timestampUs;
            if (nv12Planes(&input, size, &frame) && _callback) {
                _callback(frame);
            }
            av_frame_unref(input.frame);
        }
    }
}
