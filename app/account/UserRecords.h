// The signed-in user's profile as the sign-in reply gives it, and where the
// hub's recordings go. Plain values, copied whole; a default profile has
// every text empty, every number 0 and no password.
#pragma once

#include <cstdint>
#include <string>

struct strUser_Data_REQ {
    int32_t id = 0;
    int32_t account_id = 0;
    std::string auth_key;
    int32_t is_activated = 0;
    std::string role; // "admin" marks the account's administrator
    std::string first_name;
    std::string last_name;
    std::string username;
    std::string mobile;
    std::string phone;
    std::string email;
    std::string contact_email;
    bool have_password = false; // the server says whether one is set, never what it is
    int32_t is_verify = 0;
    std::string date_created;
    std::string date_updated;
};

// The account's "recording_type": where the hub uploads its clips.
enum AccountRecordingType : int32_t {
    RECORDING_TYPE_UNSET = 0, // no store known yet
    RECORDING_TYPE_S3_REMOTE = 1,
    RECORDING_TYPE_S3_LOCAL = 2,
    RECORDING_TYPE_B2 = 3,
};
