// One Texture2D per image file, shared by everything that shows the file,
// plus textures made from in-memory images under the caller's own keys.
//
// Keys: the full path FileUtils resolves for a file, or a caller's key used
// unchanged. The cache holds one reference to every texture it keeps;
// callers that keep a texture retain it themselves.
//
// Asynchronous loading: a loader thread, started by the first request that
// needs it, reads and decodes files; the main thread turns each decoded
// image into a cached texture in a per-frame step run by the scheduler
// handed to setScheduler, and calls the request's callback there. Without a
// scheduler no asynchronous load is accepted (the callback gets null at
// once). The loader never touches the texture map, GL or a callback.
//
// Threads: everything but the loader's body belongs to the main thread.
// The request queue is shared with the loader under _requestMutex, the
// response queue under _responseMutex; no code holds both.
//
// Shutdown: waitForQuit stops and joins the loader; every request still
// outstanding then is answered with null on the calling thread and freed.
// The destructor does the same if it was not called.
#pragma once

#include "engine/base/JoiningThread.h"
#include "engine/base/Ref.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tess {

class Scheduler;

class TextureCache : public Ref {
public:
    struct AsyncStruct {
        AsyncStruct(const std::string& fn, const std::function<void(Texture2D*)>& f)
            : filename(fn), callback(f) {}
        std::string filename; // full path
        std::function<void(Texture2D*)> callback;
        Image image;
        bool loadSuccess = false;
    };

    TextureCache();
    ~TextureCache() override;

    // The program's one cache belongs to the Director, which registers its
    // getter here at start-up; until then there is none (null).
    using InstanceSource = TextureCache* (*)();
    static void setInstanceSource(InstanceSource source);
    // The getter registered now (null when none), for putting it back.
    static InstanceSource getInstanceSource();
    static TextureCache* getInstance();
    static TextureCache* sharedTextureCache() { return getInstance(); }
    // The Director owns the cache: nothing to destroy here.
    static void destroyInstance() {}
    static void purgeSharedTextureCache() {}

    virtual std::string getDescription() const;

    // The scheduler that runs the per-frame step of asynchronous loads; not
    // retained, so it must outlive the cache's outstanding requests.
    void setScheduler(Scheduler* scheduler);
    Scheduler* getScheduler() const { return _scheduler; }

    Texture2D* addImage(const std::string& path);
    Texture2D* addImage(Image* image, const std::string& key);

    virtual void addImageAsync(const std::string& path,
                               const std::function<void(Texture2D*)>& callback);
    virtual void unbindImageAsync(const std::string& filename);
    virtual void unbindAllImageAsync();
    void waitForQuit();

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    void removeUnusedTextures();

    bool reloadTexture(const std::string& fileName);
    void reloadAllTextures() {}

    std::string getTextureFilePath(Texture2D* texture) const;
    std::string getCachedTextureInfo() const;

    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

    // The per-frame step on the main thread, scheduled while requests are
    // outstanding.
    void addImageAsyncCallBack(float dt);

    // The number of asynchronous requests not yet answered.
    int getAsyncRefCount() const { return _asyncRefCount; }

private:
    void loadImage();
    // Sets _needQuit and wakes the loader; it does not wait.
    void requestLoaderQuit();
    std::unordered_map<std::string, Texture2D*>::const_iterator findKey(
        const std::string& key) const;

    std::deque<AsyncStruct*> _asyncStructQueue;
    std::deque<AsyncStruct*> _requestQueue;
    std::deque<AsyncStruct*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*> _textures;
    Scheduler* _scheduler = nullptr;
    // The loader; not joinable before the first request and after
    // waitForQuit. Last, so that the queues it reads outlive it.
    JoiningThread _loadingThread;
};

} // namespace tess
