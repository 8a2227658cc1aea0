#include "app/lan/LinuxTcpClient.h"

#include "app/net/EventCustonServerFrame.h"
#include "app/net/NetHooks.h"
#include "app/net/Session.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

LinuxTcpClient::LinuxTcpClient()
    : LinuxTcpClient(&netlink::linkSession(), qel::EventCustonListenerManager::getInstance(),
                     tess::Director::getInstance()->getScheduler()) {}

LinuxTcpClient::LinuxTcpClient(netlink::Session* link, qel::EventCustonListenerManager* bus,
                               tess::Scheduler* mainThread)
    : link(link), bus(bus), mainThread(mainThread) {}

LinuxTcpClient::~LinuxTcpClient() { stopWorker(); }

bool LinuxTcpClient::init(std::string host, int port) {
    TESS_CHECK(link != nullptr && bus != nullptr && mainThread != nullptr,
               "LinuxTcpClient needs a server link, a bus and a main-thread scheduler", false);
    m_host = std::move(host);
    m_port = port;
    Run();
    return true;
}

void LinuxTcpClient::Run() {
    cutter.clearBuffer();
    startWorker();
}

void LinuxTcpClient::connectAttempt() {
    if (m_host.empty()) {
        return;
    }
    cutter.clearBuffer();
    const std::string host = std::move(m_host);
    m_host.clear(); // one attempt, ever
    if (Connect(host.c_str(), static_cast<unsigned int>(m_port))) {
        Send(lanstream::kVideoRequest, lanstream::kVideoRequestSize);
    } else if (!stopRequested()) {
        handOverToRelay();
    }
}

void LinuxTcpClient::onSocketData(const std::string& data) { onBytes(data.data(), data.size()); }

void LinuxTcpClient::onBytes(const char* bytes, size_t length) {
    const auto onHeader = [this](const std::string& header) {
        link->withCameraView([&](netlink::CameraViewLink* view) {
            if (view == nullptr) {
                return;
            }
            bus->pushNetworkRecData(EventCustonServerFrame::CRYPTO_NONE, 0, 0, 0, lanstream::kHeaderFrameCommand,
                                    lanstream::kHeaderFrameType,
                                    lanstream::headerFramePayload(static_cast<uint32_t>(view->getCameraId()), header));
        });
    };
    const auto onRecord = [this](uint8_t type, const std::string& body) {
        link->withCameraView([&](netlink::CameraViewLink* view) {
            if (view != nullptr) {
                view->pushVideoPacket(body, type == lanstream::kKeyRecord);
            }
        });
    };
    if (cutter.feed(bytes, length, onHeader, onRecord) == lanstream::StreamCutter::Result::TooLarge) {
        tess::log("LinuxTcpClient: a record longer than %u bytes ends the link", lanstream::kMaxRecordBody);
        // Queued before the link reads as disconnected, as for a lost connection.
        if (!stopRequested()) {
            handOverToRelay();
        }
        Disconnect();
    }
}

void LinuxTcpClient::onConnectionLost() { handOverToRelay(); }

void LinuxTcpClient::handOverToRelay() {
    if (handedOver.exchange(true)) {
        return;
    }
    // On the main thread the registered view cannot go away during the
    // call, and switchServicePlay may register or unregister views itself.
    netlink::Session* server = link;
    mainThread->performFunctionInMainThread([server] {
        if (netlink::CameraViewLink* view = server->cameraView()) {
            view->switchServicePlay();
        }
    });
}
