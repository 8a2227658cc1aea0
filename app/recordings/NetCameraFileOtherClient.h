// The hub-stored source: the recorded-file source for a clip that another
// hub keeps in its own storage (an address of the reserved local-storage
// host whose port names that hub's address id). It fetches the clip
// through the server link with the storage-frame protocol
// (StorageFrames.h): it sends the requests to the hub, takes the replies
// from the server-frame bus, reads the stored head into the header and
// extradata, deciphers the media pieces with the camera key, cuts them
// into whole records and queues them for getPacket. Start code 90 fetches
// one picture instead of a stream, given up 20 s after the request.
//
// Main thread only. The source ends its subscriptions to the replies and
// drops its give-up job when it is stopped and when it goes.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/recordings/NetCameraFileV3.h"

#include <list>
#include <string>

class NetCameraFileOtherClient : public NetCameraFileV3 {
public:
    static constexpr int kPictureCode = 90;
    static constexpr float kPictureGiveUpSeconds = 20.0f;

    NetCameraFileOtherClient(const std::string& host, const std::string& path, uint32_t srcAddrId,
                             const std::string& serverKey, const std::string& cameraKey, int offset, int code,
                             bool isp2p);
    ~NetCameraFileOtherClient() override;

    int32_t getCurrentSec() override { return m_OFFSET; }
    std::string getPacket() override;
    using NetCameraFileV3::getPacket;
    void start(int offset, int code, Callback callback) override;
    void stop() override;
    // A reply of the storage-frame protocol (both reply commands, type 1).
    void onServerFrameEvent(const netlink::Reply& reply);

    void startGetData();
    void endGetData();
    void resetIV();
    void pushVideoPacket(const std::string& data, bool isKey);
    bool resHeader(const std::string& data);
    void cleckNvnetTimeout() {}

    // For tests.
    size_t queuedCount() const { return m_listPacketData.size(); }
    size_t cipherBytes() const { return m_strCipherData.size(); }
    size_t plainBytes() const { return m_strPackData.size(); }
    bool headerOK() const { return m_bHeaderOK; }

private:
    void send(const MYJson::Value& request);
    // Registers, starts a new run and sends a start or picture request.
    void sendStart(int command);
    MYJson::Value request(int command) const;
    void listen();
    void unlisten();
    std::string scheduleName() const;

    bool m_bHeaderOK = false;
    std::string m_strCipherData;
    std::string m_strPackData;
    bool m_isp2p = false;
    unsigned char m_IV[16] = {};
    std::list<std::string> m_listPacketData;
    // The subscriptions to the two reply commands while a request is out.
    netlink::Subscriptions m_replies;
};
