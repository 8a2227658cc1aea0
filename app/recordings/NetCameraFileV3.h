// The source of one recorded clip: given the clip's address it fetches the
// clip, deciphers it and hands out its packet records one at a time. The
// factory createFile picks the kind from the address: the ranged HTTP
// reader (NetCameraFileService.h) for clips in cloud storage or in this
// computer's own store, and the hub-stored source
// (NetCameraFileOtherClient.h) for clips kept on another hub. The factory
// is defined apart from the base (NetCameraFileV3Factory.cpp), so that the
// base's own source knows none of the kinds.
//
// Address: scheme "://" host [":" port] "/" path. Clips kept in a hub's
// local storage use the reserved host name of the setting
// kLocalStorageHostSetting and carry the storing hub's server-link address
// id in the port position.
//
// Main thread only; reference counted (createFile's result is
// autoreleased). Failures are status values and result codes; the address
// errors are numbered log lines.
#pragma once

#include "app/recordings/RecordingHooks.h"
#include "app/video/StreamRecords.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

// The setting that holds the reserved local-storage host name, and its default.
constexpr const char* kLocalStorageHostSetting = "LocalStorageHost";
constexpr const char* kDefaultLocalStorageHost = "localstorage";
std::string localStorageHostName();

// Results of NetCameraFileV3::getPacket(std::string&).
using GetPacketStatus = int;
constexpr GetPacketStatus GetPacket_Success = 0;
constexpr GetPacketStatus GetPacket_Starting = 1;
constexpr GetPacketStatus GetPacket_StartTimedOut = 2;
constexpr GetPacketStatus GetPacket_Waiting = 5;
constexpr GetPacketStatus GetPacket_DataTimedOut = 6;
constexpr GetPacketStatus GetPacket_Stopped = 7;
constexpr GetPacketStatus GetPacket_Finished = 8;

// Address types of checkFileType.
constexpr int kFileTypeInvalid = 0;
constexpr int kFileTypeCloud = 1;
constexpr int kFileTypeOwnStorage = 2;
constexpr int kFileTypeOtherHub = 3;

// The parts of an address (the grammar shared by checkFileType and
// resolveURL).
struct ClipAddress {
    std::string protocol;
    std::string hostname;
    uint32_t port = 80;
    size_t pathStart = 0; // the "/" that begins the path
};
// "" and the parts when the address parses; else the error line, with
// schemeError as the scheme's message.
std::string parseClipAddress(const std::string& url, const char* schemeError, ClipAddress& out);

// The address type 0-3; prints the grammar's error and gives 0 on a fault.
int checkFileType(const std::string& url, uint32_t srcAddrId);

// Holds one reference on a source while it runs callbacks that may drop
// its owner's.
class KeepAlive {
public:
    explicit KeepAlive(tess::Ref* object) : _object(object) { _object->retain(); }
    ~KeepAlive() { _object->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    tess::Ref* _object;
};

class NetCameraFileV3 : public tess::Ref {
public:
    enum CameraFileStatus {
        CameraFile_Stopped = 0,
        CameraFile_Started = 1,
        CameraFile_HeaderAsked = 2,
        CameraFile_Unused = 3,
        CameraFile_Reading = 4,
        CameraFile_Complete = 5,
    };

    using Callback = std::function<void(NetCameraFileV3*, std::string)>;

    // One planned byte range of the clip (used by the ranged reader).
    struct t_FileCache {
        std::string strTag;    // "<first>-<end exclusive>"
        uint64_t requestId = 0; // kept-alive request asking for it
        uint32_t startSec = 0;
        uint64_t endSec = 0;   // 70: to the end of the file
        uint64_t startPos = 0;
        uint64_t endPos = 0;   // exclusive
        uint64_t size = 0;
        std::string strData;      // still enciphered: a range fetched over HTTP
        LocalStorageRange stored; // or a range of this computer's store, as the store handed it over
        uint32_t tryCount = 0;
        bool isKey = false;

        // The range's enciphered bytes where they are held: null for a
        // stored range still to be read (stored.readInto); byteCount() is
        // 0 until the range is fetched.
        const char* bytes() const { return stored.size != 0 ? stored.data : strData.data(); }
        size_t byteCount() const { return stored.size != 0 ? stored.size : strData.size(); }
        bool held() const { return byteCount() != 0; }
    };

    static constexpr uint32_t kStartMaxCache = 3;
    static constexpr int64_t kTimeoutSeconds = 30;

    // The source for host + path, autoreleased, not started; null for a
    // malformed address or one the build cannot read.
    static NetCameraFileV3* createFile(const std::string& host, const std::string& path, uint32_t srcAddrId,
                                       const std::string& serverKey, const std::string& cameraKey, int offset,
                                       int code, bool isp2p);

    ~NetCameraFileV3() override = default;
    virtual int32_t getCurrentSec() { return 0; }
    virtual uint32_t getMaxCache() const { return m_maxCache; }
    virtual void setMaxCache(uint32_t value) { m_maxCache = value; }
    virtual CameraFileStatus getStatus() const { return m_status; }
    virtual void setStatus(CameraFileStatus status) { m_status = status; }
    virtual std::string getPacket() { return std::string(); }
    // The next packet into `packet` (its buffer reused); false when none is
    // ready. Sources that cut records in place override it to copy each
    // record once; the rest take getPacket().
    virtual bool takePacket(std::string& packet) {
        packet = getPacket();
        return !packet.empty();
    }
    virtual void start(int offset, int code, Callback callback);
    virtual void stop() { m_bRunning = false; }

    // The one call through which readers take packets.
    [[nodiscard]] GetPacketStatus getPacket(std::string& packet);

    t_VideoHeader getHeader() const { return m_videoHeader; }
    std::string getVideoExtradata() const { return m_strVideoExtradata; }
    std::string getAudioExtradate() const { return m_strAudioExtradata; }
    bool getIsRunning() const { return m_bRunning; }
    std::string getPath() const { return m_strPath; }
    // The source stopped because its clip could not be fetched from the
    // store (its head never came), as against a clip that ended or was
    // refused.
    bool getFetchFailed() const { return m_bFetchFailed; }

protected:
    NetCameraFileV3(const std::string& host, const std::string& path, uint32_t srcAddrId, const std::string& serverKey,
                    const std::string& cameraKey, int offset, int code);
    // Parses m_strUrl into the parsed members; false (members unchanged)
    // after printing the grammar's error.
    bool resolveURL();
    static int64_t nowSeconds();
    // Runs the callback once with data and forgets it; false when none was
    // set. The callback may release its source: callers hold a reference.
    bool handOver(const std::string& data);

    uint32_t m_maxCache = kStartMaxCache;
    CameraFileStatus m_status = CameraFile_Started;
    bool m_bFetchFailed = false;
    t_VideoHeader m_videoHeader{};
    std::string m_strVideoExtradata;
    std::string m_strAudioExtradata;
    int32_t m_fastSec = 0;
    uint64_t m_dataStart = 0;
    uint64_t m_fileSize = 0;
    std::string m_strUrl;
    std::string m_strHost;
    std::string m_strPath;
    int32_t m_OFFSET = 0;
    std::string m_strProtocol;
    std::string m_strHostname;
    std::string m_strFileName;
    uint32_t m_port = 80;
    std::string m_strUrlPath;
    std::string m_strCameraKey;
    std::string m_strServerKey;
    uint32_t m_srcAddrId = 0;
    int64_t m_lastActiveTime = 0;
    int64_t m_timeoutSec = kTimeoutSeconds;
    int32_t m_headerRetryCount = 0;
    bool m_bRunning = true;
    Callback m_callback;
    std::string m_strResult;
};
