// The states of a server connection as GetConnectState reports them, for
// the primary link (LinuxNetMgr) and the video connection (LinuxNetConnect)
// alike. The values are the ones the screens and the hub compare against.
#pragma once

namespace netlink {

enum ConnectState : int {
    kNeverConnected = 0,
    kConnected = 1,
    kDisconnected = 2,
    kConnecting = 3,
    kConnectFailed = 4, // the video connection's last attempt failed
};

} // namespace netlink
