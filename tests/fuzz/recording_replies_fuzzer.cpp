// The camera view's recording-list replies and what follows them: the
// input's first byte picks a window (its range is written into a reply
// that parses as an object, so the reply reaches the filing) and whether
// the rest is an archive reply (command 82) or an event reply (command 66)
// whose events become offline periods; then the offline periods are spread
// over the windows and every lookup runs over seconds the input chooses.
// Nothing may crash, read out of bounds or leave the list other than twelve
// windows.
#include "app/cameraview/ArchiveReplies.h"
#include "app/cameraview/RecordingLookups.h"
#include "app/cameraview/RecordingWindowList.h"
#include "app/common/QelUtils.h"
#include "engine/base/Clock.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {
constexpr int64_t kNow = 1'700'000'000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    tess::Clock::setManual(kNow * 1'000'000, 0);
    RecordingTimelineStore store;
    tess::test::RecordingSession session; // the requests go nowhere
    RecordingWindowList windowList(store.members());
    ArchiveReplies replies(store.members(), windowList);
    RecordingLookups lookups(store.members());
    windowList.setCameraId(7);
    windowList.initVideoRecordIntervalList(kNow - (data[1] % 30) * 3600);
    store.offlineRequesting = false;

    const int windowIndex = data[0] % recording_timeline::kWindowCount;
    const bool eventReply = (data[0] & 0x80) != 0;
    const VideoRecordIntervalData& target = *std::next(store.windows.begin(), windowIndex);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    MYJson::Value reply = QelUtils::getJsonFromString(text);

    if (!eventReply) {
        if (reply.isObject() && (data[0] & 0x40) != 0) {
            reply["start"] = static_cast<long long>(target.startTime);
            reply["end"] = static_cast<long long>(target.endTime);
            reply["tag"] = "updateRecording";
        }
        const std::string filed = reply.isObject() ? QelUtils::getFastString(reply) : text;
        (void)replies.updateRecordingList(filed, target.startTime + 1000);
    } else {
        const MYJson::Value& events = reply["eventList"];
        for (MYJson::ArrayIndex i = 0; i < events.size() && i < 400; ++i) {
            const int64_t at = events[i]["unixTimeStamp"].asInt64();
            const int64_t length = events[i]["id"].asInt64() % 100000;
            // Periods at the ends of time end there rather than wrap round.
            int64_t end = 0;
            if (__builtin_add_overflow(at, length, &end)) {
                end = length > 0 ? INT64_MAX : INT64_MIN;
            }
            store.offlinePeriods.push_back({at, end});
        }
        replies.updateRecordingOfflineData();
    }
    if (store.windows.size() != static_cast<size_t>(recording_timeline::kWindowCount)) {
        std::abort();
    }

    // Lookups at seconds around the target window, stepped by the input.
    const int64_t base = target.startTime / 1000;
    for (size_t i = 2; i < size && i < 66; ++i) {
        const long t = static_cast<long>(base + static_cast<int64_t>(data[i]) * 29 - 300);
        int offline = 0;
        int index = -1;
        VideoRecordData* found = lookups.getRecording(t, &offline);
        if (found != nullptr) {
            replies.checkRecording(found);
        }
        (void)lookups.getCurValidRecording(t, &index, &offline);
        (void)lookups.getRecordingByTime(t);
        (void)lookups.recordingStatus(t);
        (void)lookups.getFileDateByIndex(static_cast<int>(data[i]) - 3);
    }
    (void)lookups.refreshPlayWindow(static_cast<long>(base + data[1]), windowList);
    VideoRecordData motion;
    motion.eventTime = (base + data[1]) * 1000;
    motion.motionData = "m";
    (void)replies.updateMotionData(motion);
    windowList.updateRequests(0.5f);
    windowList.updateLiveEdge(31.0f, (data[0] & 1) != 0);
    if (store.windows.size() != static_cast<size_t>(recording_timeline::kWindowCount)) {
        std::abort();
    }
    return 0;
}
