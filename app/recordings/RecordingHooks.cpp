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

NullLocalStorage nullStorage;
NullKeptAliveQueue nullQueue;
LocalStorageReader* registeredStorage = nullptr;
KeptAliveQueue* registeredQueue = nullptr;

} // namespace

LocalStorageReader& localStorageReader() { return registeredStorage ? *registeredStorage : nullStorage; }
void setLocalStorageReader(LocalStorageReader* reader) { registeredStorage = reader; }
KeptAliveQueue& keptAliveQueue() { return registeredQueue ? *registeredQueue : nullQueue; }
void setKeptAliveQueue(KeptAliveQueue* queue) { registeredQueue = queue; }
