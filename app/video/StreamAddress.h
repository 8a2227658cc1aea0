// The address from which a player opens a camera's own stream, built from
// the camera record the player was made for, and what goes with opening it.
//
// The address is scheme "://" [user ":" password "@"] host ":" port "/" path.
// The scheme is the parameters' "video_protocol" ("rtsp" when empty); when
// this computer shares its /24 network with the parameters' "cameraIP", the
// host and port are "cameraIP" and "cameraPort", otherwise the record's
// public address and RTSP port. User name and password are written only
// when both are non-empty, percent-encoded (everything but letters, digits
// and "-._~"), so reserved characters in them cannot change the host.
//
// Only the schemes rtsp, rtsps, rtmp, http and https are built: any other
// gives an empty address, as does a record of type 1 (a camera whose
// packets the camera view queues) and a parameters text naming a refused
// scheme. The stream thread opens the address with
// streamProtocolWhitelist() as FFmpeg's "protocol_whitelist", so nothing
// else (files, pipes, nested protocols) can be reached through it, and logs
// it only through streamUrlForLog.
//
// Plain functions over copies; any thread. Nothing fails loudly: missing or
// unreadable parameters give empty parts and port 0, as the camera record
// holds them, and opening such an address fails later.
#pragma once

#include <string>

struct strTag_Camera_Info;

// Whether a scheme is one the player opens (exact, lower case).
[[nodiscard]] bool isAllowedStreamScheme(const std::string& scheme);

// The address for `camera` as seen from this computer's address `hostIp`
// (its address on the connection to the service; may be empty).
[[nodiscard]] std::string buildCameraStreamUrl(const strTag_Camera_Info& camera, const std::string& hostIp);

// The same with this computer's address from the server link
// (the session's hostIP), as the stream thread asks for it.
[[nodiscard]] std::string buildRTSPUrl3(const strTag_Camera_Info& camera);

// The value of FFmpeg's "protocol_whitelist" for opening a camera address:
// the allowed schemes and the transports beneath them.
[[nodiscard]] const char* streamProtocolWhitelist();

// The address as a log line may show it: user name and password replaced.
[[nodiscard]] std::string streamUrlForLog(const std::string& url);

// RFC 3986 percent-encoding of everything outside the unreserved set.
[[nodiscard]] std::string percentEncodeUserInfo(const std::string& text);
