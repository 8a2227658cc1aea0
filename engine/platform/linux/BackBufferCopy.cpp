/*
 * Finds out whether the current GLX context can show part of its back buffer by a copy, and
 * performs that copy. choose() stores the extension's function pointer, which show() calls with
 * the display and drawable current at that moment. A failed choose() clears the pointer, and
 * show() then does nothing.
 */
#include "engine/platform/linux/BackBufferCopy.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <cstring>
#include <string>

namespace tess {

namespace {

using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

bool rasterisesInSoftware() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr) {
        return false;
    }
    const std::string name = renderer;
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("swrast") != std::string::npos;
}

} // namespace

bool listHasWord(const char* list, const char* word) {
    const size_t length = std::strlen(word);
    if (list == nullptr || length == 0) {
        return false;
    }
    // Moves on by one character after a partial hit, so a longer name does not hide a later whole
    // word: for "b" in "ab b" the hit at 1 fails and the one at 3 counts.
    for (const char* at = std::strstr(list, word); at != nullptr; at = std::strstr(at + 1, word)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

bool BackBufferCopy::choose() {
    _copy = nullptr;
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || glXGetCurrentDrawable() == 0 || !rasterisesInSoftware()) {
        return false;
    }
    if (!listHasWord(glXQueryExtensionsString(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer")) {
        return false;
    }
    // glXGetProcAddressARB may return a pointer even for a function the driver lacks, so the
    // extension list has to be checked first.
    _copy = reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    return _copy != nullptr;
}

void BackBufferCopy::show(int x, int y, int width, int height) const {
    if (_copy == nullptr || width <= 0 || height <= 0) {
        return;
    }
    reinterpret_cast<CopySubBuffer>(_copy)(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
}

} // namespace tess
