// LinuxTcpClient2: the short set-up dialogue with a device of the maker's
// own kinds on the local network, over TCP.
//
// Two dialogues, chosen by the init called: the Wi-Fi dialogue sends
// "SETTING_CAMERA_WIFI\n" and the Wi-Fi settings text in one send, retrying
// the connect about once a second until the device listens; the add-camera
// dialogue sends "ADD_CAMERA" after its one connect attempt. Replies are
// JSON behind a 16-bit little-endian length (LanStream.h), at most one
// taken per receive: in the Wi-Fi dialogue "status" 1 sets the account's
// Wi-Fi step to 3; in the add-camera dialogue the first reply is the
// device's identity ("publickey", "association", "serial_number"; recorded
// with AccountData::updateNorvaleData when a key is there) and later
// "status" 1 replies set the add-camera step to 2.
//
// The Wi-Fi settings text is never logged. More than kMaxBuffered bytes of
// unread replies end the connection.
//
// Threads: as LinuxTcpClient - the creator makes it, calls init and Run,
// and deletes it (which returns at once between passes); the worker does
// the rest and calls the account store.
#pragma once

#include "app/account/DeviceRecords.h"
#include "app/lan/LanTcpConnection.h"

#include <string>

class AccountData;

class LinuxTcpClient2 : public lan::LanTcpConnection {
public:
    static constexpr const char* kWifiCommand = "SETTING_CAMERA_WIFI\n";
    static constexpr const char* kAddCameraCommand = "ADD_CAMERA";
    static constexpr size_t kMaxBuffered = 1024 * 1024;

    // Null: the process-wide account store.
    explicit LinuxTcpClient2(AccountData* store = nullptr);
    ~LinuxTcpClient2();

    // The add-camera dialogue; true.
    bool init(std::string host, int port);
    // The Wi-Fi dialogue; true.
    bool init(std::string host, int port, std::string wifiSetting);
    void Run();

    void onSocketData(const std::string& data);
    // Gives the recorded device to the account store again (its last-seen
    // time); nothing before an identity reply recorded one.
    void updateHubData();

private:
    // Connect, then the dialogue's command; the Wi-Fi dialogue tries again
    // on the next pass, the add-camera dialogue gives up.
    void connectAttempt() override;
    void onBytes(const char* bytes, size_t length) override { onSocketData(std::string(bytes, length)); }
    void takeReply(const std::string& reply);

    AccountData* store;
    std::string m_address;      // set by init
    std::string m_host;         // worker after Run: emptied once the command went out
    int m_port = 0;
    std::string m_strlastBuffer; // worker
    bool m_isAddCameraStep = false; // worker
    NorvaleHubData m_hubData;       // m_hubLock (written by the worker)
    LinuxLock m_hubLock;
    bool m_isWifiSetting = false;
    std::string m_wifiSetting;
};
