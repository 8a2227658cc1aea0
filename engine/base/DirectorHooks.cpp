/*
 * Connects the renderer, event and window-view code to one Director through callbacks stored in
 * those classes. Installing records the Director in s_director and then registers the callbacks,
 * which capture no Director but read that pointer each time they run. Those that need a Director
 * therefore return a neutral value or do nothing once it is null. Resetting clears the pointer
 * first and then the callbacks, apart from the one that gives a listener back.
 */
#include "engine/base/DirectorHooks.h"

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <functional>
#include <string>

namespace tess {

namespace {

// The Director every hook answers for; null outside install/reset.
Director* s_director = nullptr;

// Drops the program cache's listener: its reference is the hook's own.
void releaseListener(void* handle) {
    // The handle is what the add hook returned, so it is null when no listener could be
    // registered.
    auto* listener = static_cast<EventListenerCustom*>(handle);
    if (!listener) {
        return;
    }
    // Only the removal depends on a Director. The release below runs either way, and comes last
    // because the removal still uses the pointer.
    if (s_director && s_director->getEventDispatcher()) {
        s_director->getEventDispatcher()->removeEventListener(listener);
    }
    listener->release();
}

void installRendererHooks() {
    Texture2D::setContentScaleFactorSource([] { return s_director ? s_director->getContentScaleFactor() : 1.0f; });
    TextureCache::setInstanceSource(
        []() -> TextureCache* { return s_director ? s_director->getTextureCache() : nullptr; });

    GLProgram::BuiltinSource builtins;
    // getMatrix returns a reference to a matrix on the Director's stack. The explicit Mat4 return
    // type makes a copy, which stays valid after that stack is popped or reset.
    builtins.projectionMatrix = []() -> Mat4 {
        return s_director ? s_director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) : Mat4::IDENTITY;
    };
    builtins.modelViewMatrix = []() -> Mat4 {
        return s_director ? s_director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) : Mat4::IDENTITY;
    };
    builtins.totalFrames = []() -> unsigned int { return s_director ? s_director->getTotalFrames() : 0u; };
    builtins.animationInterval = []() -> float { return s_director ? s_director->getAnimationInterval() : 0.0f; };
    GLProgram::setBuiltinSource(builtins);

    // The program cache's listener is held here too, so that taking it back
    // after the dispatcher dropped every listener never names a freed one.
    GLProgramCache::ListenerHooks listenerHooks;
    listenerHooks.add = [](const std::string& eventName, int fixedPriority,
                           std::function<void()> callback) -> void* {
        EventDispatcher* dispatcher = s_director ? s_director->getEventDispatcher() : nullptr;
        if (!dispatcher) {
            return nullptr;
        }
        // The closure keeps its own copy of the callback, because the parameter is gone when the
        // event arrives. The event itself is dropped, since the callback takes no argument.
        EventListenerCustom* listener =
            EventListenerCustom::create(eventName, [callback](EventCustom*) { callback(); });
        if (!listener) {
            return nullptr;
        }
        listener->retain();
        dispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
        return listener;
    };
    listenerHooks.remove = &releaseListener;
    GLProgramCache::setListenerHooks(listenerHooks);

    Configuration::setEventDispatchHook([](const std::string& eventName) {
        if (s_director && s_director->getEventDispatcher()) {
            s_director->getEventDispatcher()->dispatchCustomEvent(eventName);
        }
    });

    GL::setMatrixStackResetHook([] {
        if (s_director) {
            s_director->resetMatrixStack();
        }
    });
    // This hook needs no Director: it copies the blend state into the shared default block. A call
    // with enabled false changes only the flag, so the block keeps the factors of the last enabled
    // call.
    GL::setBlendStateMirrorHook([](bool enabled, GLenum sfactor, GLenum dfactor) {
        RenderState::StateBlock* block = RenderState::StateBlock::_defaultState;
        if (!block) {
            return;
        }
        block->setBlend(enabled);
        if (enabled) {
            block->setBlendFunc(BlendFunc{sfactor, dfactor});
        }
    });
}

void installEventHooks() {
    setViewToSceneConverter([](const Vec2& viewPoint) -> Vec2 {
        if (s_director && s_director->getOpenGLView()) {
            return s_director->convertToGL(viewPoint);
        }
        return viewPoint;
    });
}

void installViewHooks() {
    // Bound by reference: assigning to a copy would leave the view's own hooks unchanged.
    GLViewHooks& viewHooks = GLView::hooks();
    viewHooks.dispatchEvent = [](Event* event) {
        if (s_director && s_director->getEventDispatcher()) {
            s_director->getEventDispatcher()->dispatchEvent(event);
        }
    };
    viewHooks.designResolutionChanged = [](const Size& size) {
        if (s_director) {
            s_director->onDesignResolutionChanged(size);
        }
    };
    viewHooks.setViewport = [] {
        if (s_director) {
            s_director->setViewport();
        }
    };
    viewHooks.setDefaultViewport = [](const experimental::Viewport& viewport) {
        Camera::setDefaultViewport(viewport);
    };
}

} // namespace

// The pointer is stored without a retain, so reset must run before the Director is destroyed.
// Passing null takes down whatever is installed. A second Director simply replaces the first.
void DirectorHooks::install(Director* director) {
    if (director == nullptr) {
        reset(s_director);
        return;
    }
    s_director = director;
    installRendererHooks();
    installEventHooks();
    installViewHooks();
}

// Only the installed Director can take the hooks down. After install(A) and install(B), reset(A)
// does nothing and reset(B) clears everything, so a late reset of an old Director cannot
// disconnect its successor.
void DirectorHooks::reset(Director* director) {
    if (director == nullptr || director != s_director) {
        return;
    }
    // From here on releaseListener skips the dispatcher and only drops its reference.
    s_director = nullptr;
    Texture2D::setContentScaleFactorSource(nullptr);
    TextureCache::setInstanceSource(nullptr);
    GLProgram::setBuiltinSource(GLProgram::BuiltinSource());
    // A program cache that outlives the Director still gives its listener
    // back: the release needs no Director.
    GLProgramCache::ListenerHooks releaseOnly;
    releaseOnly.remove = &releaseListener;
    GLProgramCache::setListenerHooks(releaseOnly);
    Configuration::setEventDispatchHook(nullptr);
    GL::setMatrixStackResetHook(nullptr);
    GL::setBlendStateMirrorHook(nullptr);
    setViewToSceneConverter(nullptr);
    GLViewHooks& viewHooks = GLView::hooks();
    viewHooks.dispatchEvent = nullptr;
    viewHooks.designResolutionChanged = nullptr;
    viewHooks.setViewport = nullptr;
    viewHooks.setDefaultViewport = nullptr;
}

Director* DirectorHooks::installedFor() { return s_director; }

} // namespace tess
