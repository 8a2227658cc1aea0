// This computer's own hub record in hub mode: its name, its parameters (the
// siren switch also kept as a flag of its own) and the hub object's text as
// the server last sent it. The account store makes one on first use
// (registered through account::registry().hubData) and hands it the sign-in
// reply's "modeInfo" text; the hub-mode screen and the device-side service
// update it from later server frames. It never sends anything.
//
// A text that does not parse, or lacks the expected member, empties the hub
// info text and leaves the record as it was; missing keys read as "" and 0.
//
// Threads: any; every access holds the record's lock.
#pragma once

#include "app/account/AccountLinks.h"

#include <string>

class HubData : public account::HubData {
public:
    HubData() = default;
    ~HubData() override = default;

    bool init() override { return true; }
    // Takes in the "hubInfo" object of a JSON text (the sign-in reply).
    void setHubInfo(const std::string& text) override;
    // The same with the key "info" (the hub-mode screen's server answers).
    void setHubInfo2(const std::string& text);
    // Takes in "name" and "parameters" of a hub object text only.
    void setHubInfo3(const std::string& text);
    std::string getHubInfo() override;
    std::string getHubName();
    bool getSirenStatus();
    strTag_Hub_Info getHubInfo2();
    // Name and siren flag, in the holder and its record; the hub info text
    // stays as it was.
    void setHubName(const std::string& name);
    void setSirenStatus(bool on);

private:
    void takeHub(const std::string& text, const char* memberName);
    // The siren flag from the record's parameters, under the lock.
    void takeSiren();

    std::string hubName;          // mutex
    bool siren = true;            // mutex
    strTag_Hub_Info record;       // mutex
};
