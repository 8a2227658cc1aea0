// The camera view's event-list replies (command 66) through its frame
// handling: offline events (first load, older, newer and the refresh) and
// motion marks, walked into the view's offline periods, spread over its
// windows and marked on their recordings. The input is a run of replies,
// one a line; each line's first byte picks the reply's tag, whether it
// succeeds, and whether its span is made to join on to what the view has
// loaded, so the walks past the first load are reached. Nothing may crash,
// overflow or read out of bounds.
#include "app/cameraview/VideoPlayView.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace {

constexpr int64_t kNow = 1'700'000'000;
constexpr int64_t kWindowSeconds = 1800;
constexpr int kWindows = 12;
constexpr size_t kMaxReplies = 16;
const char* const kTags[] = {"OfflineEvents", "BackOfflineEvents", "LastOfflineEvents", "AddOfflineEvents",
                             "CurVideoData"};

class PageUnderFuzz : public VideoPlayView {
public:
    PageUnderFuzz() {
        m_cameraInfo.id = 7;
        // Twelve windows, newest first, each with three recordings.
        for (int i = 0; i < kWindows; ++i) {
            VideoRecordIntervalData window;
            window.endTime = (kNow - i * kWindowSeconds) * 1000;
            window.startTime = window.endTime - kWindowSeconds * 1000;
            window.motionState = 1;
            for (int r = 0; r < 3; ++r) {
                VideoRecordData recording;
                recording.startTime = window.startTime + r * 600'000;
                recording.endTime = recording.startTime + 590'000;
                window.recordings.push_back(recording);
            }
            m_videoRecordIntervalList.push_back(window);
        }
    }
    ~PageUnderFuzz() override = default;
};

// t + step as the server could send it: wrapped round, never overflowed.
int64_t wrapped(int64_t t, int64_t step) {
    return static_cast<int64_t>(static_cast<uint64_t>(t) + static_cast<uint64_t>(step));
}

void deliverReply(tess::test::RecordingSession& server, VideoPlayView& view, uint8_t control, const std::string& text) {
    MYJson::Value reply = QelUtils::getJsonFromString(text);
    std::string payload = text;
    if (reply.isObject()) {
        reply["tag"] = kTags[(control & 0x07) % std::size(kTags)];
        if ((control & 0x08) != 0) {
            reply["status"] = 1;
        }
        if ((control & 0x10) != 0) {
            reply["to"] = static_cast<MYJson::Int64>(wrapped(view.m_offlineFromTime, -1));
        }
        if ((control & 0x20) != 0) {
            reply["from"] = static_cast<MYJson::Int64>(wrapped(view.m_offlineToTime, 1));
        }
        if ((control & 0x40) != 0) {
            const VideoRecordIntervalData& window = view.m_videoRecordIntervalList.front();
            reply["from"] = static_cast<MYJson::Int64>(window.startTime / 1000);
            reply["to"] = static_cast<MYJson::Int64>(window.endTime / 1000);
        }
        payload = QelUtils::getFastString(reply);
    }
    server.push(FRAME_CMD_EVENT_GET_LIST, payload, (control & 0x80) != 0 ? FRAME_CMD_REQ : FRAME_CMD_RES, 1);
    server.drain();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::Clock::setManual(kNow * 1'000'000, 0);
    tess::AutoreleasePool pool;
    qel::EventCustonListenerManager bus(nullptr);
    tess::test::RecordingSession session(&bus); // the requests go nowhere; the replies come on its bus
    auto* view = new PageUnderFuzz();
    view->hearServerFrames();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (size_t replies = 0; start < input.size() && replies < kMaxReplies; ++replies) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) {
            end = input.size();
        }
        if (end > start) {
            deliverReply(session, *view, static_cast<uint8_t>(input[start]), input.substr(start + 1, end - start - 1));
        }
        start = end + 1;
    }
    view->release();
    return 0;
}
