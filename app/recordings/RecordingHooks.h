// What the recorded-video sources reach that is built elsewhere or later:
// the hub recording store's file reads (a higher area), the queue of
// kept-alive ranged requests and the playlist's notices. Each is a narrow interface with a null
// default; its owner registers it at start-up and clears it before it goes.
//
// Main thread only, like the sources that call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One read of a clip in this computer's recording store.
struct LocalStorageRead {
    bool exists = false;
    std::string fileName;
    int64_t offset = 0;
    int64_t readLength = 0; // bytes read
    int64_t fileSize = 0;
    std::string data;
};

// The same range handed over without a copy: either its bytes where the
// store holds them in memory (data, valid while keep or a copy of it is
// held), or, when data is null, readInto, which reads the range's bytes
// into the caller's buffer (room for size bytes) when they are wanted and
// gives the count read. size is the range's length, clipped at the end of
// the file as getStorage clips it.
struct LocalStorageRange {
    bool exists = false;
    int64_t fileSize = 0;
    size_t size = 0;
    const char* data = nullptr;
    std::shared_ptr<const void> keep;
    std::function<size_t(char* buffer)> readInto;
};

class LocalStorageReader {
public:
    virtual ~LocalStorageReader() = default;
    // The file of that name in the store's storage folder, from offset on,
    // length bytes (0: to the end), clipped at the end of the file.
    virtual LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t length) = 0;
    // The same bytes as getStorage, handed over as a range. By default the
    // bytes of getStorage, held by the range.
    virtual LocalStorageRange getStorageRange(const std::string& fileName, int64_t offset, int64_t length);
};

// The registered store, or a null one whose files never exist.
LocalStorageReader& localStorageReader();
void setLocalStorageReader(LocalStorageReader* reader);

// One ranged request for the kept-alive clients, and its answer.
struct KeptAliveRequest {
    std::string strPath;
    std::string strTag;
    uint32_t rangeStart = 0;
    uint32_t rangeEnd = 0; // inclusive
};
struct KeptAliveResponse {
    uint64_t requestId = 0;
    long code = 0;
    std::string strTag;
    std::string strHeaders;
    std::string strBody;
};

class KeptAliveQueue {
public:
    virtual ~KeptAliveQueue() = default;
    // Queues the request for the host's clients on behalf of owner; the
    // answer reaches callback on the main thread. 0 when refused.
    virtual uint64_t pushRequest(const std::string& host, const KeptAliveRequest& request, const void* owner,
                                 std::function<void(const KeptAliveResponse&)> callback) = 0;
    // Withdraws every request of owner; no answer of them is delivered.
    virtual void withdrawRequests(const void* owner) = 0;
};

// The registered queue, or a null one that refuses every request.
KeptAliveQueue& keptAliveQueue();
void setKeptAliveQueue(KeptAliveQueue* queue);

// What a hub-stored source tells the recording playlist beside its packets:
// the hub answered that it keeps no recording for the time asked
// ("SDPlayNoFile"). The playlist registers itself when it is made.
class PlaylistNotices {
public:
    virtual ~PlaylistNotices() = default;
    virtual void setSDPlayNoFile(bool value) = 0;
};

// The registered playlist, or a null one that hears nothing.
PlaylistNotices& playlistNotices();
void setPlaylistNotices(PlaylistNotices* notices);
