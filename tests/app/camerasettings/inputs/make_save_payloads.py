#!/usr/bin/env python3
# Writes save_payloads.txt: for each save case of CameraSettingRulesTest,
# the camera record the settings page must send, one "case<TAB>payload"
# line per case. The record is composed here from the case's rows and the
# camera's stored parameters, apart from the program's own code. The
# page's JSON writer ends every text with a line feed (also the
# "parameters" text it carries); json.dumps with sorted keys and no blanks
# gives the same bytes otherwise.
import json


def dumps(value):
    return json.dumps(value, separators=(',', ':'), sort_keys=True)


def record(camera, params):
    out = {
        "cameraId": camera["id"], "name": camera["row_name"], "username": camera["username"],
        "password": camera["password"], "hub_id": camera["hub_id"], "mac_address": camera["mac"],
        "ip_address": camera["ip"], "http_port": 0, "rtsp_port": camera["rtsp"], "type": 1,
        "parameters": dumps(params) + "\n",
    }
    return dumps(out)


camera = {"id": 2001, "row_name": "Porch", "username": "admin", "password": "pw",
          "hub_id": 0, "mac": "00:11:22:33:44:55", "ip": "10.0.0.5", "rtsp": 554}

common = {"is_live": 1, "has_audio": 0, "motion_sensitivity": 3, "sound_sensitivity": 0,
          "motion_detect": 1, "sound_detect": 0, "alarm_mode": 2, "recording": 2,
          "sensor_type": 1, "IsOvertrunCamera": True}

cases = {}

# Auto video, no torch row, PAL/NTSC unchanged, no storage choice.
p = {"firmware": "002.002.030", "video_level": 1, "keep": "x", "ntsc_pal": 2, "torch_mode": 1}
p.update(common)
p.update({"video_save_local": 0, "e2ee_storage": False, "torch_mode": 0, "video_bandwidth": 0,
          "video_level": 2, "recording_type": 1})
cases["auto_front"] = record(camera, p)

# Manual video on a camera that lists its own sizes; PAL chosen over the
# stored NTSC; local storage.
p = {"cameraVideoSizes": ["1920:1080", "1280:720"], "ntsc_pal": 2, "video_level": 1}
p.update(common)
p.update({"video_save_local": 1, "e2ee_storage": False, "torch_mode": 0, "ntsc_pal": 1,
          "video_bandwidth": 1, "video_size": "1280:720", "video_quality": 1, "video_bitrate": 3,
          "video_framerate": 9, "recording_type": 0})
cases["manual_own_sizes"] = record(camera, p)

# Manual video through the back lens; the default encrypted storage.
p = {"use_back_camera": 1, "back_video_size": "640:480"}
p.update(common)
p.update({"video_save_local": 0, "e2ee_storage": True, "torch_mode": 1, "video_bandwidth": 1,
          "back_video_size": "960:540", "back_video_index": 2, "back_video_bitrate": 4,
          "back_video_framerate": 14, "recording_type": 0})
cases["manual_back_lens"] = record(camera, p)

# Manual video through the front lens ("use_back_camera" missing).
p = {"front_video_size": "640:480"}
p.update(common)
p.update({"video_save_local": 0, "e2ee_storage": False, "torch_mode": 0, "video_bandwidth": 1,
          "front_video_size": "640:360", "front_video_index": 0, "front_video_bitrate": 1,
          "front_video_framerate": 24, "recording_type": 0})
cases["manual_front_lens"] = record(camera, p)

# Stored parameters that are not JSON: the rows alone.
p = dict(common)
p.update({"video_save_local": 0, "e2ee_storage": False, "torch_mode": 0, "video_bandwidth": 0,
          "video_level": 0, "recording_type": 0})
cases["parameters_not_json"] = record(camera, p)

with open("save_payloads.txt", "w") as out:
    for name in sorted(cases):
        out.write(name + "\t" + cases[name] + "\n")
