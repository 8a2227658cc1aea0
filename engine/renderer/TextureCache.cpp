/*
 * Loads images into textures and keeps one retained texture per key, so that repeated requests
 * share it. addImage decodes and uploads at once. addImageAsync hands the decoding to a loader
 * thread and leaves the GL upload to addImageAsyncCallBack, which the scheduler runs while
 * requests are pending. A request travels from _requestQueue through loadImage to _responseQueue,
 * each under its own mutex, while _asyncStructQueue tracks the unanswered requests in order and is
 * used without a lock by the thread that owns the cache. waitForQuit stops the loader and answers
 * what is left with null.
 */
#include "engine/renderer/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Timer.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/NinePatchImageParser.h"

#include <atomic>
#include <cstdio>

namespace tess {

namespace {
// Holds a function that finds the cache, not the cache itself. Until one is set, getInstance
// returns null, so callers have to allow for that.
std::atomic<TextureCache::InstanceSource> instanceSource{nullptr};

// Scheduling and unscheduling must name the same selector and target, so both take it from here.
ScheduleSelector asyncStep() {
    return static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack);
}
} // namespace

TextureCache::TextureCache() = default;

void TextureCache::setInstanceSource(InstanceSource source) { instanceSource.store(source); }

TextureCache::InstanceSource TextureCache::getInstanceSource() { return instanceSource.load(); }

TextureCache* TextureCache::getInstance() {
    InstanceSource source = instanceSource.load();
    return source != nullptr ? source() : nullptr;
}

TextureCache::~TextureCache() {
    // Stop the loader and answer what is left rather than rely on the owner.
    if (_loadingThread.joinable() || !_asyncStructQueue.empty()) waitForQuit();
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

std::string TextureCache::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "<TextureCache | Number of textures = %d>",
                  static_cast<int>(_textures.size()));
    return buf;
}

void TextureCache::setScheduler(Scheduler* scheduler) {
    if (_scheduler != nullptr && _scheduler != scheduler && _asyncRefCount > 0) {
        // Requests still pending would never be answered if their step stayed on the old
        // scheduler, so it moves over along with them. With nothing pending no step is scheduled,
        // and only the pointer changes.
        _scheduler->unschedule(asyncStep(), this);
        if (scheduler != nullptr) scheduler->schedule(asyncStep(), this, 0, kRepeatForever, 0, false);
    }
    _scheduler = scheduler;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    // The resolved path is the key, so different spellings that resolve to the same file share one
    // texture.
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return nullptr;
    auto it = _textures.find(full);
    if (it != _textures.end()) return it->second;

    auto* image = new Image();
    if (!image->initWithImageFile(full)) {
        image->release();
        return nullptr;
    }
    auto* texture = new Texture2D();
    Texture2D* result = nullptr;
    if (texture->initWithImage(image)) {
        // The map takes over the reference from new, and the caller gets a plain pointer. A caller
        // that keeps the texture must retain it, or removeUnusedTextures may destroy it.
        _textures.emplace(full, texture);
        parseNinePatchImage(image, texture, path);
        result = texture;
    } else {
        // A texture without a GL name would pass for a loaded one with every
        // caller; null tells them the load failed.
        log("tess: Couldn't create texture for file:%s in TextureCache", path.c_str());
        texture->release();
    }
    image->release();
    return result;
}

// Uses the file name to tell nine-patch images from others, and reads the cap insets from the
// decoded pixels, so it has to run before the image is released.
void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
    if (image == nullptr || texture == nullptr) return;
    if (!NinePatchImageParser::isNinePatchImage(path)) return;
    NinePatchImageParser parser(image);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    TESS_CHECK(image != nullptr, "TextureCache: image MUST not be nil", nullptr);
    // An existing key wins: the cached texture is returned and the new image is ignored. To
    // replace it, the old entry has to be removed first.
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;

    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        // Caching a texture without pixels would hand it out under this key
        // for the rest of the run.
        log("tess: Couldn't add UIImage in TextureCache");
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    // The count goes from 1 to 2 and falls back to 1 when the autorelease pool drains. Until then
    // the texture does not count as unused, which gives the caller time to retain it.
    texture->retain();
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsync(const std::string& path,
                                 const std::function<void(Texture2D*)>& callback) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string full = fileUtils->fullPathForFilename(path);

    auto it = _textures.find(full);
    // A cached texture or a missing file is answered at once, before this call returns. Callers
    // must therefore be ready for the callback to run either immediately or in a later frame.
    if (!full.empty() && it != _textures.end()) {
        if (callback) callback(it->second);
        return;
    }
    if (full.empty() || !fileUtils->isFileExist(full)) {
        if (callback) callback(nullptr);
        return;
    }
    if (_scheduler == nullptr) {
        assertFailed("TextureCache: no scheduler for asynchronous loading");
        if (callback) callback(nullptr);
        return;
    }

    // None runs before the first request, nor after waitForQuit joined it.
    if (!_loadingThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_requestMutex);
            // Cleared before the thread starts. A flag left over from an earlier waitForQuit would
            // make the new loader leave at once and strand its requests.
            _needQuit = false;
        }
        _loadingThread.start([this](const std::atomic<bool>&) { loadImage(); }, [this] { requestLoaderQuit(); });
    }
    // The step is scheduled on the first pending request only; addImageAsyncCallBack removes it
    // once the count is back to 0.
    if (_asyncRefCount == 0) {
        _scheduler->schedule(asyncStep(), this, 0, kRepeatForever, 0, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct(full, callback);
    // The request enters both queues in the same order, and the callback relies on this to match
    // responses with the oldest pending request. The same path can be queued twice: it is decoded
    // twice, but the second response finds the texture already cached.
    _asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage() {
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The predicate is checked under the lock before sleeping, so a notify sent earlier is
            // not missed, and spurious wake-ups go back to waiting.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            // Quitting comes before remaining work, so queued requests can be left undone;
            // waitForQuit answers those.
            if (_needQuit) break;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }
        // Decoding runs with no lock held, so new requests can be queued meanwhile. Only the image
        // is prepared here; the texture is made in addImageAsyncCallBack, where GL calls are
        // allowed.
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    // Drains all finished responses in one step, holding the lock only to take each one, so the
    // loader is not blocked during uploads.
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty()) break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // One loader and three first-in-first-out sequences: a response that
        // is not the oldest pending request means the queues are corrupt.
        if (_asyncStructQueue.empty() || _asyncStructQueue.front() != request) {
            assertFailed("asyncStruct == _asyncStructQueue.front()");
            continue;
        }
        _asyncStructQueue.pop_front();

        Texture2D* texture = nullptr;
        // The texture may have been cached since the request was made, by addImage or by an
        // earlier request for the same path. It is then reused and the decoded image is dropped.
        auto it = _textures.find(request->filename);
        if (it != _textures.end()) {
            texture = it->second;
        } else if (request->loadSuccess) {
            auto* made = new Texture2D();
            if (made->initWithImage(&request->image)) {
                parseNinePatchImage(&request->image, made, request->filename);
                _textures.emplace(request->filename, made);
                made->retain();
                made->autorelease();
                texture = made;
            } else {
                log("tess: Couldn't create texture for file:%s in TextureCache",
                    request->filename.c_str());
                made->release();
            }
        } else {
            log("tess: failed to call TextureCache::addImageAsync(%s)", request->filename.c_str());
        }

        // The request is deleted and the count lowered before the callback runs, with no lock
        // held. A callback can thus call addImageAsync again, and the test after the loop then
        // sees a count above 0 and keeps the step scheduled.
        auto callback = std::move(request->callback);
        delete request;
        --_asyncRefCount;
        if (callback) callback(texture);
    }
    if (_asyncRefCount == 0 && _scheduler != nullptr) _scheduler->unschedule(asyncStep(), this);
}

// Drops only the callback. The request stays in the queues, so the image is still loaded and
// cached, but nobody is told.
void TextureCache::unbindImageAsync(const std::string& filename) {
    if (_asyncStructQueue.empty()) return;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
    for (AsyncStruct* request : _asyncStructQueue) {
        if (request->filename == full) request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncStruct* request : _asyncStructQueue) request->callback = nullptr;
}

void TextureCache::requestLoaderQuit() {
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        // The flag is set under the mutex the loader waits with. Otherwise it could change between
        // the loader's check and its sleep, and the wake-up would be lost.
        _needQuit = true;
    }
    _sleepCondition.notify_one();
}

void TextureCache::waitForQuit() {
    requestLoaderQuit();
    _loadingThread.join();

    // The loader is gone: whatever it did not take, and whatever it decoded
    // that no frame picked up, would otherwise never be answered nor freed.
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        // Both queues hold pointers to requests that are also in _asyncStructQueue. They are only
        // cleared here, and the loop below deletes each request once.
        _requestQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.clear();
    }
    std::deque<AsyncStruct*> left;
    // Swapping into a local first means a callback that starts a new request fills a fresh queue,
    // not the one being walked.
    left.swap(_asyncStructQueue);
    if (_asyncRefCount > 0 && _scheduler != nullptr) _scheduler->unschedule(asyncStep(), this);
    _asyncRefCount = 0;
    for (AsyncStruct* request : left) {
        auto callback = std::move(request->callback);
        delete request;
        if (callback) callback(nullptr);
    }
}

std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::findKey(
    const std::string& key) const {
    // The key is tried as given first, because textures added from an Image sit under whatever key
    // the caller chose. Only then is it resolved as a file name, so a short name also finds a
    // texture stored under its full path.
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(key);
        if (!full.empty()) it = _textures.find(full);
    }
    return it;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = findKey(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = findKey(key);
    if (it == _textures.end()) return;
    // Gives up only the cache's reference; whoever retained the texture keeps a working object,
    // while the next request for this key loads a new one.
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (texture == nullptr) return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        Texture2D* texture = it->second;
        // A count of 1 means the cache's own reference is the only one left. The key is logged
        // before erase destroys it, and erase returns the next entry so the loop can go on.
        if (texture->getReferenceCount() == 1) {
            log("tess: TextureCache: removing unused texture: %s", it->first.c_str());
            texture->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Uploads into the existing Texture2D, so everyone holding the pointer sees the new pixels without
// fetching it again. A file not cached yet is simply loaded. If the file cannot be decoded, the
// texture is not touched and the result is false.
bool TextureCache::reloadTexture(const std::string& fileName) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (full.empty()) return false;
    auto it = _textures.find(full);
    if (it == _textures.end()) return addImage(full) != nullptr;

    auto* image = new Image();
    bool ok = false;
    // Texture2D deletes its previous GL name when it uploads again, so the
    // reload does not leak the old texture object on the GPU.
    if (image->initWithImageFile(full)) ok = it->second->initWithImage(image);
    image->release();
    return ok;
}

// Returns the key of the entry, which is a full path for textures loaded from files but the
// caller's own key for those added from an Image. An unknown texture gives an empty string.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures) {
        if (entry.second == texture) return entry.first;
    }
    return std::string();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    char line[4096];
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const uint32_t bpp = texture->getBitsPerPixelForFormat();
        // Bits per pixel are divided by 8 last, so formats with fewer than 8 bits do not round to
        // 0. A 512 x 512 texture at 32 bits takes 1048576 bytes and is listed as 1024 KB.
        const uint32_t bytes = static_cast<uint32_t>(texture->getPixelsWide()) *
                               static_cast<uint32_t>(texture->getPixelsHigh()) * bpp / 8;
        totalBytes += bytes;
        // snprintf cuts a line that does not fit, so a very long key shortens its entry instead of
        // overrunning the buffer.
        std::snprintf(line, sizeof(line) - 1,
                      "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                      static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()),
                      static_cast<long>(bpp), static_cast<unsigned long>(bytes / 1024));
        info += line;
    }
    std::snprintf(line, sizeof(line) - 1, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    info += line;
    return info;
}

} // namespace tess
