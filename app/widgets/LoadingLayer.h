// LoadingLayer: the busy overlay. A transparent, full-window layer named
// "loading" with a spinning picture ("Tools/loading.png", one turn a
// second) in its centre, which by default claims and swallows every touch.
//
// Its clock starts when it enters the scene and adds up the frame times
// (the engine clock's frame deltas) at each tick, but wakes the window for
// none: neither its clock nor its turning sign (an endless turn of its own
// picture) keeps the loop at the frame interval. Once more than the
// time-out has passed, at the first tick after it:
//   noPopView false            -> removes itself, then shows text 612
//                                 ("Oops! Please Try Again.") in a box;
//   noPopView, removeOnTimeout -> removes itself silently;
//   noPopView, !removeOnTimeout-> stays until HideLoading.
//
// ShowLoading adds a new overlay to the running scene at z-order 50 on
// every call; HideLoading removes the first one. Main thread only.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

class LoadingLayer : public tess::ui::Layout {
public:
    // Logged when the last overlay of its parent that takes the touches
    // leaves it (hidden, timed out or gone with its parent).
    static constexpr const char* kUncoveredLine = "LoadingLayer: no overlay takes the touches";
    static constexpr float kDefaultTimeout = 15.0f; // seconds
    static constexpr int kLocalZOrder = 50;

    // An overlay with the defaults above (autoreleased), or null.
    [[nodiscard]] static LoadingLayer* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // No message box at the time-out (there is no way back).
    void setNoPopView() { m_noPopView = true; }
    // Whether a time-out without message box removes the overlay.
    void setTimeout(bool removeOnTimeout) { m_removeOnTimeout = removeOnTimeout; }
    void setTimeout(float seconds) { m_timeout = seconds; }
    // true blocks the screen; false lets touches through.
    void setDisable(bool disable) { m_disable = disable; }
    void setLoadSpritePosition(tess::Vec2 position);
    void startLoad();
    void finshLoad();
    void stopLoad();

    void registerEvent();
    void removeEvent();
    void loadLayout();
    void loadingAction();
    void stoploadingAction();

    int getLoadState() const { return m_loadState; }
    float getElapsed() const { return m_elapsed; }
    tess::ui::ImageView* getLoadingSprite() const { return m_loadingSprite; }

protected:
    LoadingLayer() = default;
    ~LoadingLayer() override = default;

private:
    int m_loadState = 0;
    bool m_disable = true;
    tess::ui::ImageView* m_loadingSprite = nullptr; // child, made on first entry
    float m_elapsed = 0.0f;
    float m_timeout = kDefaultTimeout;
    bool m_noPopView = false;
    bool m_removeOnTimeout = true;
};

// Shows a new overlay on the running scene (see the class comment); the
// overlay shown, null without a running scene.
LoadingLayer* ShowLoading(bool noPopView, bool removeOnTimeout, int seconds);
// Removes the running scene's first child named "loading", if any.
void HideLoading();
// Adds an overlay with the defaults to node at z-order 50.
void CreateLoading(tess::Node* node);
