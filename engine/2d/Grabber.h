// tess::Grabber: a frame buffer object that redirects drawing into a
// texture, for the grid pass of a node grid.
//
// grab attaches the texture; beforeRender binds the frame buffer and clears
// it to transparent, afterRender binds back the frame buffer that was bound
// before and restores the clear colour. Main (GL) thread only. A texture
// that cannot be attached is a broken precondition (logged).
#pragma once

#include "engine/base/Ref.h"

#include <GL/glew.h>

namespace tess {

class Texture2D;

class Grabber : public Ref {
public:
    Grabber();
    ~Grabber() override;

    void grab(Texture2D* texture);
    void beforeRender(Texture2D* texture);
    void afterRender(Texture2D* texture);

    GLuint getFrameBuffer() const { return _FBO; }

protected:
    GLuint _FBO = 0;
    GLint _oldFBO = 0;
    GLfloat _oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace tess
