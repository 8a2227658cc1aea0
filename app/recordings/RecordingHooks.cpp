#include "app/recordings/RecordingHooks.h"

namespace {

class NullLocalStorage : public LocalStorageReader {
public:
    LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t) override {
        LocalStorageRead read;
        read.fileName = fileName;
        read.offset = offset;
        return read;
    }
};

class NullKeptAliveQueue : public KeptAliveQueue {
public:
    uint64_t pushRequest(const std::string&, const KeptAliveRequest&, const void*,
                         std::function<void(const KeptAliveResponse&)>) override {
        return 0;
    }
    void withdrawRequests(const void*) override {}
};

class NullPlaylistNotices : public PlaylistNotices {
public:
    void setSDPlayNoFile(bool) override {}
};

NullLocalStorage nullStorage;
NullKeptAliveQueue nullQueue;
NullPlaylistNotices nullNotices;
LocalStorageReader* registeredStorage = nullptr;
KeptAliveQueue* registeredQueue = nullptr;
PlaylistNotices* registeredNotices = nullptr;

} // namespace

LocalStorageRange LocalStorageReader::getStorageRange(const std::string& fileName, int64_t offset, int64_t length) {
    auto read = std::make_shared<LocalStorageRead>(getStorage(fileName, offset, length));
    LocalStorageRange range;
    range.exists = read->exists;
    range.fileSize = read->fileSize;
    range.size = read->data.size();
    range.data = read->data.data();
    range.keep = std::move(read);
    return range;
}

LocalStorageReader& localStorageReader() { return registeredStorage ? *registeredStorage : nullStorage; }
void setLocalStorageReader(LocalStorageReader* reader) { registeredStorage = reader; }
KeptAliveQueue& keptAliveQueue() { return registeredQueue ? *registeredQueue : nullQueue; }
void setKeptAliveQueue(KeptAliveQueue* queue) { registeredQueue = queue; }
PlaylistNotices& playlistNotices() { return registeredNotices ? *registeredNotices : nullNotices; }
void setPlaylistNotices(PlaylistNotices* notices) { registeredNotices = notices; }
