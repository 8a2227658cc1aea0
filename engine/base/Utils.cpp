#include "engine/base/Utils.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"

#include <GL/glew.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tess {

namespace {
constexpr size_t kNumberCopyLength = 256;
// The copy keeps the '.' and this many characters after it.
constexpr size_t kFractionDigitsKept = 7;
constexpr int kCaptureBytesPerPixel = 4;
using utils::CaptureCompletion;

// Set from the read of the frame buffer until the completion of its save
// has been called (or the pool dropped the save unrun).
std::atomic<bool> s_captureInProgress{false};

// The captures asked for before the next frame renders, and the command
// that serves them at the end of that frame.
struct PendingCapture {
    CaptureCompletion completion;
    std::string filename;
};

struct CaptureQueue {
    CustomCommand command;
    std::vector<PendingCapture> pending;
    // The renderer and frame the command was queued for: a frame that went
    // by without running it (the queue was dropped) calls for queueing again.
    Renderer* renderer = nullptr;
    unsigned int frame = 0;
};

CaptureQueue& captureQueue() {
    static CaptureQueue queue;
    return queue;
}

void runPendingCaptures() {
    std::vector<PendingCapture> requests;
    requests.swap(captureQueue().pending);
    for (const PendingCapture& request : requests) {
        utils::onCaptureScreen(request.completion, request.filename);
    }
}

void complete(const CaptureCompletion& completion, bool succeed, const std::string& path) {
    if (completion) {
        completion(succeed, path);
    }
}

// One capture between the read and the completion, shared by the save task
// (worker) and its callback (main thread). When the pool drops both unrun,
// the last owner frees the image and lets the next capture start.
class CaptureJob {
public:
    CaptureJob(Image* image, std::string outputFile)
        : _image(image), _outputFile(std::move(outputFile)) {}
    ~CaptureJob() {
        if (_image != nullptr) {
            _image->release();
        }
        if (!_finished) {
            s_captureInProgress = false;
        }
    }
    CaptureJob(const CaptureJob&) = delete;
    CaptureJob& operator=(const CaptureJob&) = delete;

    // Worker: writes and frees the image.
    void save() {
        _saved = _image->saveToFile(_outputFile, true);
        _image->release();
        _image = nullptr;
    }
    // Main thread, after save.
    void finish(const CaptureCompletion& completion) {
        _finished = true;
        s_captureInProgress = false;
        complete(completion, _saved, _outputFile);
    }

private:
    Image* _image;
    const std::string _outputFile;
    // Written by the worker before the hand-over, read on the main thread
    // after it; the scheduler's queue lock orders the two.
    bool _saved = false;
    bool _finished = false; // main thread only
};
} // namespace

int tsNextPOT(int value) {
    uint32_t x = static_cast<uint32_t>(value) - 1u;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int>(x + 1u);
}

namespace utils {

double atof(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    // One more than the copy, so the copy is always terminated.
    char copy[kNumberCopyLength + 1];
    std::strncpy(copy, text, kNumberCopyLength);
    copy[kNumberCopyLength] = '\0';
    if (const char* dot = std::strchr(copy, '.')) {
        const size_t end = static_cast<size_t>(dot - copy) + 1 + kFractionDigitsKept;
        if (end < kNumberCopyLength) {
            copy[end] = '\0';
        }
    }
    return std::atof(copy);
}

int64_t getTimeInMilliseconds() {
    const Clock::WallTime now = Clock::wallNow();
    return now.seconds * 1000 + now.microseconds / 1000;
}

std::string captureOutputPath(const std::string& filename) {
    if (filename.find('\0') != std::string::npos) {
        return {};
    }
    const size_t slash = filename.rfind('/');
    const std::string name = slash == std::string::npos ? filename : filename.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return {};
    }
    std::string folder = FileUtils::getInstance()->getWritablePath();
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder + name;
}

void onCaptureScreen(const CaptureCompletion& completion, const std::string& filename) {
    if (s_captureInProgress) {
        log("Screen capture is already working");
        complete(completion, false, {});
        return;
    }
    const std::string outputFile = captureOutputPath(filename);
    if (outputFile.empty()) {
        log("Screen capture: refused file name \"%s\"", filename.c_str());
        complete(completion, false, {});
        return;
    }
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        assertFailed("Screen capture needs a view");
        complete(completion, false, outputFile);
        return;
    }
    const Size frameSize = view->getFrameSize();
    const float scale = view->getFrameZoomFactor() * static_cast<float>(view->getRetinaFactor());
    const int width = static_cast<int>(frameSize.width * scale);
    const int height = static_cast<int>(frameSize.height * scale);

    s_captureInProgress = true;
    Image* image = nullptr;
    if (width > 0 && height > 0) {
        const size_t rowBytes = static_cast<size_t>(width) * kCaptureBytesPerPixel;
        const size_t bytes = rowBytes * static_cast<size_t>(height);
        std::unique_ptr<unsigned char[]> read(new (std::nothrow) unsigned char[bytes]);
        std::unique_ptr<unsigned char[]> flipped(new (std::nothrow) unsigned char[bytes]);
        if (read && flipped) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.get());
            // GL gives the bottom row first; files start at the top.
            for (int row = 0; row < height; ++row) {
                std::memcpy(flipped.get() + static_cast<size_t>(row) * rowBytes,
                            read.get() + static_cast<size_t>(height - 1 - row) * rowBytes,
                            rowBytes);
            }
            image = new (std::nothrow) Image();
            if (image != nullptr &&
                !image->initWithRawData(flipped.get(), static_cast<ssize_t>(bytes), width,
                                        height, 8)) {
                image->release();
                image = nullptr;
            }
        }
    }
    if (image == nullptr) {
        log("Malloc Image memory failed!");
        s_captureInProgress = false;
        complete(completion, false, outputFile);
        return;
    }

    auto job = std::make_shared<CaptureJob>(image, outputFile);
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::Type0,
        [completion, job](void*) { job->finish(completion); }, nullptr,
        [job]() { job->save(); });
}

void captureScreen(const CaptureCompletion& completion, const std::string& filename) {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    if (renderer == nullptr || renderer->isRendering()) {
        assertFailed("Screen capture cannot be arranged while the renderer renders");
        complete(completion, false, {});
        return;
    }
    CaptureQueue& queue = captureQueue();
    const bool queued = !queue.pending.empty() && queue.renderer == renderer &&
                        queue.frame == director->getTotalFrames();
    queue.pending.push_back(PendingCapture{completion, filename});
    if (!queued) {
        queue.command.init(FLT_MAX);
        queue.command.func = runPendingCaptures;
        queue.renderer = renderer;
        queue.frame = director->getTotalFrames();
        renderer->addCommand(&queue.command, 0);
    }
}

} // namespace utils
} // namespace tess
