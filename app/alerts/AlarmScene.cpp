#include "app/alerts/AlarmScene.h"

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/cameramode/CameraController.h"
#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/platform/AudioController.h"
#include "app/shell/NetErrorExit.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"

#include <memory>

namespace {

tess::Scene* runningScene() {
    tess::Director* director = tess::Director::getInstance();
    return director != nullptr ? director->getRunningScene() : nullptr;
}

CameraController* cameraController() { return AccountData::getInstance()->getCameraController(); }

} // namespace

// ----- AlarmHelp --------------------------------------------------------------

void AlarmHelp::ShowAlarm() {
    tess::Scene* scene = runningScene();
    if (scene == nullptr) {
        return; // nothing to cover: no overlay, no siren
    }
    if (shell::serverSignOutOwed()) {
        // The account is signed out by the server: its box must stay
        // reachable, and no disarm may go for that account.
        tess::log("AlarmHelp: the server has signed the account out; no alarm overlay");
        return;
    }
    HideAlarm();
    if (Alarm* overlay = Alarm::create()) {
        scene->addChild(overlay, Alarm::kZOrder);
        tess::log("AlarmHelp: the alarm overlay is shown");
    }
}

void AlarmHelp::HideAlarm() {
    if (tess::Scene* scene = runningScene()) {
        if (tess::Node* child = scene->getChildByName(Alarm::kName)) {
            if (Alarm* overlay = dynamic_cast<Alarm*>(child)) {
                overlay->m_dismissed = true;
            }
            scene->removeChildByName(Alarm::kName, true);
            tess::log("AlarmHelp: the alarm overlay is removed");
        }
    }
}

void AlarmHelp::ShowAgainWhileAlarmed() {
    tess::Director* director = tess::Director::getInstance();
    if (director == nullptr || director->getScheduler() == nullptr) {
        return;
    }
    static const char againTarget = 0; // the key's owner: one pending check at a time
    director->getScheduler()->schedule(
        [](float) {
            if (!AccountData::getInstance()->getIsAlarm() || shell::serverSignOutOwed()) {
                return;
            }
            tess::Scene* scene = runningScene();
            if (scene != nullptr && scene->getChildByName(Alarm::kName) == nullptr) {
                ShowAlarm();
                tess::log("AlarmHelp: the alarm goes on; the overlay comes back");
            }
        },
        const_cast<char*>(&againTarget), 0.0f, 0, 0.0f, false, "alarmAgain");
}

// ----- Alarm --------------------------------------------------------------------

Alarm* Alarm::create() { return tess::initAutoreleased(new (std::nothrow) Alarm()); }

Alarm::~Alarm() {
    // An overlay freed without leaving the stage still silences its siren.
    releaseAudio();
}

bool Alarm::init() {
    if (!Layout::init()) {
        return false;
    }
    m_audioController.reset();
    setName(kName);
    loadLayout();
    return true;
}

void Alarm::loadLayout() {
    const tess::Size window = WINSIZE;
    setContentSize(window);
    const tess::Vec2 centre(window.width / 2, window.height / 2);
    if (tess::Sprite* background = tess::Sprite::create(AppBackGround)) {
        background->setPosition(centre);
        addChild(background, -1);
    }
    if (tess::Sprite* icon = tess::Sprite::create(kIcon)) {
        icon->setPosition(centre);
        icon->setName("alarmIcon");
        addChild(icon);
        icon->runAction(tess::RepeatForever::create(tess::Sequence::create(
            tess::ScaleTo::create(kPulseSeconds, kPulseScale), tess::ScaleTo::create(kPulseSeconds, 1.0f), nullptr)));
    }
    SHOW_ALERM = true;
    if (CameraController* camera = cameraController()) {
        camera->cleanAudioData(); // talk-back still waiting is dropped for the siren
    } else if (!m_audioController) {
        m_audioController = std::make_unique<AudioController>(AudioController::kModeAlarm);
        m_audioController->startPlay(AudioController::kSampleRate, 1);
    }
}

void Alarm::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
    // The siren's refill runs at every tick but wakes the window for none:
    // the queue holds more than half a second when it is refilled, far
    // more than the longest wait between two ticks.
    if (tess::Scheduler* scheduler = getScheduler()) {
        scheduler->setUpdateIdleWhen(this, [] { return true; });
    }
    tess::EventListenerTouchOneByOne* listener = tess::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](tess::Touch*, tess::Event*) { return true; };
    listener->onTouchEnded = [this](tess::Touch*, tess::Event*) { onTapped(); };
    tess::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Alarm::onExit() {
    tess::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, false);
    Layout::onExit();
    unscheduleUpdate();
    SHOW_ALERM = false;
    tess::log("Alarm: the alarm overlay is gone");
    if (!m_dismissed) {
        AlarmHelp::ShowAgainWhileAlarmed(); // it went with its page
    }
    if (CameraController* camera = cameraController()) {
        camera->cleanAudioData(); // the siren chunks still queued
    }
    releaseAudio();
}

void Alarm::releaseAudio() {
    if (m_audioController) {
        m_audioController->cleanAudioData();
        m_audioController->stopPlay();
        m_audioController.reset();
    }
}

void Alarm::update(float /*delta*/) { feedSiren(); }

std::vector<std::string> Alarm::sirenChunks(const std::string& pcm) {
    std::vector<std::string> chunks;
    for (size_t offset = 0; offset < pcm.size(); offset += kChunkBytes) {
        chunks.push_back(pcm.substr(offset, kChunkBytes));
    }
    return chunks;
}

void Alarm::feedSiren() {
    CameraController* camera = cameraController();
    AudioController* output = camera != nullptr ? camera->getAudioController() : m_audioController.get();
    if (output == nullptr || output->getAudioDataSize() >= kRefillBelow) {
        return;
    }
    const tess::Data siren = tess::FileUtils::getInstance()->getDataFromFile(kSirenFile);
    if (siren.isNull()) {
        return; // silent; read again on the next frame
    }
    const std::string pcm(reinterpret_cast<const char*>(siren.getBytes()), static_cast<size_t>(siren.getSize()));
    for (const std::string& chunk : sirenChunks(pcm)) {
        if (camera != nullptr) {
            camera->pushAudioData(chunk, false);
        } else {
            output->pushAudioData(chunk, false);
        }
    }
}

void Alarm::onTapped() {
    tess::log("Alarm: tapped; asking to disarm");
    tess::RefPtr<Alarm> keep(this); // alive until this handler ends
    m_dismissed = true;
    removeFromParent();
    showOKCancelBox(
        Language::GetShowStringByKey(kTextSureToDisarm), "", nullptr,
        [](tess::Ref*, PopListView::ButtonType) {
            if (account::SecurityDataLink* security = AccountData::getInstance()->getSecurityData()) {
                tess::log("Alarm: sending disarm");
                security->sendFrameByMappings("disarm");
            }
        },
        nullptr);
    // Answered (OK, Cancel, a touch beside it, Escape), the question ends
    // the overlay for this alarm; so does another box taking its place, or
    // its page going: the person has seen the alarm, and the box in front
    // must stay readable. Only a question lost with its scene (the scene
    // replaced, as the re-login on the window's return does) is the
    // overlay still owed: it comes back while the alarm lasts. Which of
    // these it was is known as the question leaves: a scene being replaced
    // has stopped running before its children are told. The box is the
    // newest of its kind on the scene.
    if (tess::Scene* scene = runningScene()) {
        PopListView* question = nullptr;
        for (tess::Node* child : scene->getChildren()) {
            if (auto* view = dynamic_cast<PopListView*>(child)) {
                question = view;
            }
        }
        if (question != nullptr) {
            const auto lostWithScene = std::make_shared<bool>(false);
            question->setExitCallback([question, lostWithScene] {
                tess::Node* parent = question->getParent();
                *lostWithScene = parent == nullptr || !parent->isRunning();
            });
            question->addCloseWork([lostWithScene](bool answered) {
                if (!answered && *lostWithScene) {
                    AlarmHelp::ShowAgainWhileAlarmed();
                }
            });
        }
    }
}
