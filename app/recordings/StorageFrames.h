// The storage-frame protocol: how a viewer fetches a clip that another hub
// keeps in its own storage, through the server link (server command 86,
// replies 86 or 93). Requests are one-line JSON texts; a reply is one
// length byte L, L bytes of JSON text (its line feed included) and the
// binary part (the clip's stored head, or pieces of its still enciphered
// records).
//
// One numbering on both sides. Requests: 1 start, 2 stop, 7 header
// request (the viewer's, as the hubs in the field answer it), 8 one
// picture, 9 keep-alive. The frame server (LocalStorageServer.h) takes 9
// and 7 as keep-alive and 7 and 6 as "send the header again". Replies:
// 2 end notice, 3 stop, 4 data piece, 5 header, 6 picture.
//
// Free of state: frames go through the session seam (app/net/Session.h).
#pragma once

#include "app/common/MYJson.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"

#include <cstdint>
#include <string>

namespace storageframes {

// The protocol's names for the frame table's codes (app/net/FrameCommands.h).
constexpr uint8_t kCommand = FRAME_CMD_PLAYER_CAMERA_CHANNEL;  // 86
constexpr uint8_t kReplyCommand2 = FRAME_CMD_RECORD_REPLY;     // 93, read like 86
constexpr uint8_t kTypeRequest = FRAME_CMD_REQ;
constexpr uint8_t kTypeReply = FRAME_CMD_RES;
constexpr int kCryptoAccountKey = kCryptoAES;
constexpr int kCryptoNone = ::kCryptoNone;
constexpr uint32_t kServerAddress = netlink::kServerAddress;

// Requests.
constexpr int kRequestStart = 1;
constexpr int kRequestStop = 2;
constexpr int kRequestHeaderAgain = 6;
constexpr int kRequestHeader = 7;
constexpr int kRequestPicture = 8;
constexpr int kRequestKeepAlive = 9;
// Replies.
constexpr int kReplyEnd = 2;
constexpr int kReplyStop = 3;
constexpr int kReplyData = 4;
constexpr int kReplyHeader = 5;
constexpr int kReplyPicture = 6;

constexpr size_t kMaxJsonBytes = 255;

// A reply's payload; "" when the JSON text would not fit its length byte.
std::string buildReply(const MYJson::Value& json, const std::string& binary);
// Splits a reply: false when the length byte is not below the payload's
// length (malformed). Text that does not parse reads as an empty object.
bool parseReply(const std::string& payload, MYJson::Value& json, std::string& binary);

// Sends one server frame (command, type, payload, crypto byte,
// destination) now: netlink::session().sendFrame.
bool sendFrame(uint8_t command, uint8_t type, const std::string& payload, int crypto, uint32_t destination);

} // namespace storageframes
