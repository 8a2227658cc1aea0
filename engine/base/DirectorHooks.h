// The engine's calls up to the Director, gathered in one place.
//
// The layers below the Director cannot include it, so each takes a hook
// that is empty by default: the renderer (texture content scale, the
// texture cache, the programs' built-in uniforms, the program cache's
// listener, configuration events, the GL state cache's matrix reset and
// blend mirror), the events (view to scene points) and the window
// (GLViewHooks: events, design resolution, viewports). install() fills all
// of them for a Director; reset() empties them again, and the Director's
// destructor calls it, so no hook outlives the Director it answers for.
// The application's own window hooks (background, foreground) are not
// touched. Main thread only.
#pragma once

namespace tess {

class Director;

struct DirectorHooks {
    // Every hook answers for director from now on (null: reset()).
    static void install(Director* director);
    // Empties every hook when director is the one they answer for.
    static void reset(Director* director);
    // The Director the hooks answer for; null when none is installed.
    static Director* installedFor();
};

} // namespace tess
