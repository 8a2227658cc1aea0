// The alarm overlay: while the account's security system is in alarm the
// window is covered by a pulsing alarm icon over the page background and a
// looping siren plays, until the alarm ends (AlarmHelp::HideAlarm) or the
// user taps anywhere; a tap removes the overlay, silences the siren and asks
// "Are your sure to disarm your system?", whose OK asks the security panel
// to disarm (the account store's security link, mode "disarm"); Cancel (a
// touch beside the box, Escape) does nothing more: the overlay stays away
// until a new alarm, as it does when another box takes the question's
// place or the question goes with its page. Only a question lost with its
// scene brings the overlay and its siren back while the alarm lasts, as an
// overlay that leaves with its scene does.
//
// AlarmHelp raises and removes the overlay on the running scene, as its
// child "alarm" at z-order 11111, above every page and modal box; there is
// never more than one. SHOW_ALERM (app/common/Globals.h) is true from the
// moment an overlay has built its view until that overlay leaves the stage.
// The raisers keep the account's alarm-shown flag (AccountData::getIsAlarm),
// set for as long as the alarm lasts. An overlay that leaves with its page
// (a new scene replaces the running one, as the re-login on the window's
// return does) is raised again on the next scene while that flag is set:
// only HideAlarm and a tap dismiss it. The server's sign-out of the account
// (the notice of shell::actOnNetError) ends its alarm: the overlay goes, and
// none is shown while that sign-out is owed, so its box stays reachable.
//
// The siren, "warning.pcm" (headerless 16-bit signed little-endian mono PCM
// at 8000 Hz, found through the resource search paths), plays through the
// camera controller in camera mode (AccountData::getCameraController) and
// otherwise through an audio controller of the overlay's own (alarm mode,
// ALSA or the null device). Every frame, while fewer than kRefillBelow
// chunks wait in the output's queue, a whole copy of the file is queued in
// chunks of kChunkBytes, the last one holding what is left, so the siren
// repeats without a gap. A missing or empty file leaves the overlay silent.
//
// Main thread only (the output's own thread drains the queue under the
// audio controller's lock).
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioController;

class AlarmHelp {
public:
    // Removes any overlay, then adds a new one to the running scene; with
    // no running scene nothing is made.
    static void ShowAlarm();
    // Removes the running scene's child "alarm", if any.
    static void HideAlarm();
    // On the next frame, ShowAlarm when the account's alarm-shown flag is
    // still set and no overlay is up.
    static void ShowAgainWhileAlarmed();
};

class Alarm : public tess::ui::Layout {
public:
    static constexpr const char* kName = "alarm";
    static constexpr int kZOrder = 11111;
    static constexpr const char* kSirenFile = "warning.pcm";
    static constexpr size_t kChunkBytes = 2048;
    static constexpr int kRefillBelow = 5; // chunks still queued
    static constexpr const char* kIcon = "icon-alarm-white.png";
    static constexpr float kPulseScale = 1.5f;
    static constexpr float kPulseSeconds = 1.0f;

    [[nodiscard]] static Alarm* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float delta) override;

    // The siren output of the overlay's own (null in camera mode and once
    // the overlay has left).
    AudioController* getAudioController() const { return m_audioController.get(); }

    // The siren's bytes in queue order: whole chunks of kChunkBytes, then
    // the rest (no empty chunk).
    static std::vector<std::string> sirenChunks(const std::string& pcm);

protected:
    Alarm() = default;
    ~Alarm() override;

private:
    void loadLayout();
    void feedSiren();
    void onTapped();
    void releaseAudio();
    friend class AlarmHelp;

    // Set when HideAlarm or a tap removes the overlay; an overlay that
    // leaves without it went with its page.
    bool m_dismissed = false;

    std::unique_ptr<AudioController> m_audioController;
};
