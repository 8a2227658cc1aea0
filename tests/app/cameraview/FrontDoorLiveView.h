#pragma once

// The live view of "Front door" as the program tests drive it: the account
// the fake back end is given, the points of the page a person clicks and
// the lines the program logs on the way to a recording.
#include "engine/math/Vec2.h"
#include "tests/support/ProgramMarks.h"

namespace frontdoor {

// "Front door": the service's make, switched on, of the newer kind (it
// lists its picture sizes), a pan-tilt model ("E23-") with sound.
constexpr const char* kAccount = R"({"cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"E23-0501\",\"firmware\":\"1.0.0\",\"is_live\":1,\"has_audio\":1,\"cameraVideoSizes\":[\"1280:720\"]}"}]})";

// Points of the program's design space (640 units wide, origin bottom left).
inline constexpr tess::Vec2 kTile = tess::test::marks::kFirstTile;
inline constexpr float kSlot = (640.0f - 60.0f) / 9.0f; // the portrait bar's nine slots
inline const tess::Vec2 kRecordButton(30 + kSlot * 6.5f, 35);
inline const tess::Vec2 kTalkButton(30 + kSlot * 8.5f, 35);
// The confirm box's left button ("OK"), and the one button of the message box.
inline constexpr tess::Vec2 kConfirmOk = tess::test::marks::kBoxLeftButton;
inline constexpr tess::Vec2 kMessageOk = tess::test::marks::kOneLineBoxButton;

// The lines the program logs.
inline constexpr const char* kOpened = tess::test::marks::kFrontDoorOpened;
using tess::test::marks::kKeyRecord;
inline constexpr const char* kRecordQuestion =
    "VideoPlayView: asks \"Start to save the playing video to your device's album.\"";
inline constexpr const char* kRecording = "RECORD 001";

} // namespace frontdoor
