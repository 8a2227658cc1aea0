// LinuxTcpClient: the camera view's direct TCP link to a computer in camera
// mode on the local network (its local video server, port 18080).
//
// init starts the worker, which makes the one connect attempt, sends
// "GET_VIDEO" and cuts what comes back (LanStream.h): the stream header
// goes on the server-frame bus as frame 84 (kind 1, the view's camera id,
// the header), each data record to the view's live intake,
// pushVideoPacket(body, type == 2) - type 2 being the key record the
// device encrypts by itself. The view is the one registered with the
// link's session (Session::setCameraView), used through withCameraView at
// each delivery, so a view that unregisters waits for a delivery in progress;
// with no view registered the records are cut and dropped.
//
// When the connect fails, or the connection ends by itself afterwards (the
// device closed it, it broke, or it sent a record past the stated
// maximum), the link hands the view to the server relay once: the call is
// queued to the main thread, which calls switchServicePlay on the view
// registered then. Nothing is handed over when the view itself stopped
// the link (Disconnect, or deleting it). The link never reconnects.
//
// Threads: the owner (the camera view, main thread) makes, inits,
// disconnects and deletes it; the worker does the rest. The destructor
// returns within the connect time-out at most, at once in every other
// state.
#pragma once

#include "app/lan/LanStream.h"
#include "app/lan/LanTcpConnection.h"

#include <atomic>
#include <string>

namespace qel {
class EventCustonListenerManager;
}
namespace tess {
class Scheduler;
}
namespace netlink {
class Session;
}

class LinuxTcpClient final : public lan::LanTcpConnection {
public:
    // The process-wide server link (netlink::linkSession()) and bus, and the
    // Director's scheduler for the main-thread hand-over (made on the main
    // thread).
    LinuxTcpClient();
    // Another link's session, bus and main-thread scheduler (tests); none
    // may be null and all must outlive the link and the queued hand-over.
    LinuxTcpClient(netlink::Session* link, qel::EventCustonListenerManager* bus, tess::Scheduler* mainThread);
    ~LinuxTcpClient();

    // Stores the device's address and port and starts the worker; true.
    // Once per object.
    bool init(std::string host, int port);
    void Run();

    void onSocketData(const std::string& data);

private:
    // The one attempt: connect, then "GET_VIDEO"; on failure the hand-over.
    void connectAttempt() override;
    void onBytes(const char* bytes, size_t length) override;
    void onConnectionLost() override;
    void handOverToRelay();

    netlink::Session* link;
    qel::EventCustonListenerManager* bus;
    tess::Scheduler* mainThread;
    std::string m_host; // worker after init: emptied by the one attempt
    int m_port = 0;
    lanstream::StreamCutter cutter; // worker
    std::atomic<bool> handedOver{false};
};
