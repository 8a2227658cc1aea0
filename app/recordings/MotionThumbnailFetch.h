// How a timeline cell asks the recording playlist for one motion thumbnail:
// the packet record of the first video frame `offset` seconds into the
// recording at host and url, read for this client's address id. True when
// the request was accepted; the callback then runs later on the main
// thread with the record ("" when nothing could be read). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class NetCameraFileV3;

[[nodiscard]] bool requestMotionThumbnail(uint32_t addressId, const std::string& host, const std::string& url,
                                          int offset, std::function<void(NetCameraFileV3*, std::string)> callback);
