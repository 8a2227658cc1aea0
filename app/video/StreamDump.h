// The stream dump recorder: writes a camera stream to three files instead
// of an MP4, so that a recording can be rebuilt from them later.
//
//   data file    the packet payloads back to back, nothing between them
//   config file  one compact JSON object with the fourteen stream-header
//                values the header-fed MP4 recorder is built from
//   index file   one compact JSON array, an object per packet in call
//                order: "dataPos", "size", "stream_index", "flags",
//                "timestamp"
//
// Order of use: construct (opens the data file, "wb"); writeConfig once the
// stream's parameters are known (rewrites the config file each time); per
// packet writeVideoData, then appendPacket with the position it returned;
// destroy (closes the data file and writes the index). The index lives in
// memory until then.
//
// Failures are quiet: a data file that did not open prints "fp ERROR" per
// payload and positions stay 0; config and index files that cannot be
// written are skipped. One thread at a time; nothing in the program makes
// one yet.
#pragma once

#include "app/common/MYJson.h"

#include <cstdint>
#include <cstdio>
#include <string>

class NvRecorderTest {
public:
    NvRecorderTest(std::string dataPath, std::string configPath, std::string indexPath);
    ~NvRecorderTest();
    NvRecorderTest(const NvRecorderTest&) = delete;
    NvRecorderTest& operator=(const NvRecorderTest&) = delete;

    // Appends the payload to the data file; returns where it starts (the
    // bytes written before it). An empty payload writes nothing.
    int64_t writeVideoData(std::string data);

    void writeConfig(int videoStreamIndex, unsigned int videoCodecTag, unsigned short width, unsigned short height,
                     int videoTimeBaseNum, int videoTimeBaseDen, std::string videoExtradataHex,
                     int audioStreamIndex, unsigned int audioCodecTag, int channels, int sampleRate,
                     int audioTimeBaseNum, int audioTimeBaseDen, std::string audioExtradataHex);

    void appendPacket(int dataPos, int size, int streamIndex, int flags, int timestamp);

private:
    FILE* m_dataFile = nullptr; // owned; null when the open failed
    MYJson::Value m_packetIndex;
    std::string m_dataPath;
    std::string m_configPath;
    std::string m_indexPath;
    int64_t m_writePos = 0; // bytes in the data file so far
};
