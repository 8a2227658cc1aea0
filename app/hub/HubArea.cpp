#include "app/hub/HubArea.h"

#include "app/hub/B2Upload.h"
#include "app/hub/RecordingStore.h"
#include "app/recordings/RecordingHooks.h"

namespace hub {

namespace {

// Reads through the process-wide store, made on the first read.
class StoreReader : public LocalStorageReader {
public:
    LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t length) override {
        return LocalStorage::getInstance()->getStorage(fileName, offset, length);
    }
};

} // namespace

void registerHubArea() {
    static StoreReader reader;
    setLocalStorageReader(&reader);
    static ProviderUploader uploader;
    registry().cloudUploader = &uploader;
}

} // namespace hub
