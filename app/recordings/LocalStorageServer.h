// The serving end of the storage-frame protocol (StorageFrames.h): streams
// clips of this computer's recording store ("storage/" in the writable
// folder) to peers on the server link. A start request opens the clip,
// sends its stored head at once and queues its data as frames: a normal
// stream sends every key-frame record as one frame and the bytes between
// two of them (and after the last one) as 30 pieces, one frame per 0.02 s;
// a speed stream sends the key-frame record of every n-th second, one per
// update. A stream nobody keeps alive for 10 s ends with an end notice.
//
// Only plain file names are opened, and only frames that the accept test
// passes (by default: requests that reached this client over the
// signed-in server link) are acted on. A clip is served only when its
// head deciphers, claims 1 to 70 seconds and its index increases inside
// the file.
//
// Nothing in the program makes one: an owner that serves stored clips
// makes it on the main thread once the session (netlink::session()) is in
// place, and calls update there. From then on, while it lives, it hears
// the storage-frame requests of that session's bus itself.
#pragma once

#include "app/net/Reply.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>

struct FRAME_PACKET {
    bool isKey = false;
    std::string data; // stored bytes, still enciphered
};

struct SEND_STORAGE_FRAME {
    std::string fileName;
    float idleTime = 0.0f;
    int64_t frameCount = 0;
    float paceTime = 1.0f;
    bool isSpeed = false;
    bool isP2P = false;
    std::string header; // the stored 708-byte head
    std::list<FRAME_PACKET> frameList;
    uint32_t peerId = 0;
};

class LocalStorageServer {
public:
    static constexpr size_t kHeaderBytes = 708;
    static constexpr int kGapPieces = 30;
    static constexpr float kPaceSeconds = 0.02f;
    static constexpr float kIdleSeconds = 10.0f;
    static constexpr int64_t kBusyFrames = 300;

    using AcceptTest = std::function<bool(const netlink::Reply&)>;
    // The default test: the request is addressed to this client and the
    // server link has signed in.
    static bool fromSignedInLink(const netlink::Reply& request);

    explicit LocalStorageServer(AcceptTest accept = &LocalStorageServer::fromSignedInLink);
    virtual ~LocalStorageServer();
    LocalStorageServer(const LocalStorageServer&) = delete;
    LocalStorageServer& operator=(const LocalStorageServer&) = delete;

    void startSendData() { isSendData = true; }
    void stopSendData() { isSendData = false; }

    // One storage-frame request (command and type checked again, as an
    // owner may hand any frame here too).
    void onServerFrameEvent(const netlink::Reply& request);
    SEND_STORAGE_FRAME* initSendFrameList(SEND_STORAGE_FRAME* record, unsigned offset, const std::string& fileName,
                                          unsigned peerId, int fastSec, bool isp2p);
    SEND_STORAGE_FRAME* initSpeedFrameList(unsigned offset, const std::string& fileName, unsigned peerId,
                                           int fastSec, bool isp2p);
    void pushSendFrame(SEND_STORAGE_FRAME* record);
    bool checkIsHaveFile(unsigned peerId);
    bool checkIsHaveFrame(const std::string& fileName, unsigned peerId);
    void resetTime(const std::string& fileName, unsigned peerId);
    void stopSendFrame(const std::string& fileName, unsigned peerId);
    void update(float dt);

    const std::list<SEND_STORAGE_FRAME*>& streams() const { return sendList; }

    // One opened clip while its frames are built.
    struct Clip;

private:
    // Opens the clip, sends its head and reads its tables; false when the
    // record gets no frames.
    bool openClip(SEND_STORAGE_FRAME& record, Clip& clip);
    SEND_STORAGE_FRAME* find(const std::string& fileName, unsigned peerId);
    void refuse(const std::string& fileName, unsigned peerId);
    bool sendHeader(const SEND_STORAGE_FRAME& record);

    bool isSendData = true;
    std::list<SEND_STORAGE_FRAME*> sendList;
    AcceptTest accept;
    // Last, so it ends first: no request reaches a server being destroyed.
    netlink::Subscription requests;
};
