// The desktop window under a real display: its context, its sizes, and the
// engine input that the window library's callbacks (and real pointer and
// key input through xdotool) turn into. Each test opens and closes its own
// window; the view terminates the window library when it goes, so this
// program holds no other window.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventMouse.h"
#include "engine/base/EventTouch.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/Touch.h"
#include "engine/platform/linux/BackBufferCopy.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// GLFW's native header wants X extension headers the tests do not include.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace tess {
namespace {

// Flattens an event into one line of text while it is being dispatched, so the tests can compare
// whole sequences as strings and keep no pointer to an event. The expected strings in the tests
// depend on these formats to the character, including the two decimals of a position and the
// whole-number scroll.
std::string describe(Event* event) {
    char text[160];
    switch (event->getType()) {
    case Event::Type::TOUCH: {
        auto* touch = static_cast<EventTouch*>(event);
        // Indexed by the numeric value of the event code, so the order of the words must follow
        // the order of the enum.
        const char* phases[] = {"began", "moved", "ended", "cancelled"};
        // Reports the first touch alone and needs the event to carry at least one.
        Touch* first = touch->getTouches().at(0);
        std::snprintf(text, sizeof(text), "touch %s id %d (%.2f, %.2f)",
                      phases[static_cast<int>(touch->getEventCode())], first->getID(),
                      first->getLocationInView().x, first->getLocationInView().y);
        break;
    }
    case Event::Type::MOUSE: {
        auto* mouse = static_cast<EventMouse*>(event);
        // Also indexed by enum value; a kind added in the middle of the enum would shift the
        // words.
        const char* kinds[] = {"none", "down", "up", "move", "scroll"};
        // The mouse y counts up from the bottom, while the touch y above counts down from the top.
        // In a design 853 high, one point reads 170.60 as a touch and 682.40 as a mouse position.
        std::snprintf(text, sizeof(text), "mouse %s button %d (%.2f, %.2f) scroll (%.0f, %.0f)",
                      kinds[static_cast<int>(mouse->getMouseEventType())],
                      mouse->getMouseButton(), mouse->getCursorX(), mouse->getCursorY(),
                      mouse->getScrollX(), mouse->getScrollY());
        break;
    }
    case Event::Type::KEYBOARD: {
        auto* key = static_cast<EventKeyboard*>(event);
        std::snprintf(text, sizeof(text), "key %s %d", key->isPressed() ? "down" : "up",
                      static_cast<int>(key->getKeyCode()));
        break;
    }
    default:
        std::snprintf(text, sizeof(text), "other");
    }
    return text;
}

// An input receiver that agrees to every attach and detach and writes down what it is given, in
// order. A test compares its calls with the fixture's seen list to tell which input went to the
// field and which to the engine.
class TextReceiver : public IMEDelegate {
public:
    std::vector<std::string> calls;

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Builds the string from the given length, so it does not depend on a terminating zero.
    void insertText(const char* text, size_t len) override {
        calls.push_back("insert " + std::string(text, len));
    }
    void deleteBackward() override { calls.push_back("deleteBackward"); }
    void handleEditingKey(EventKeyboard::KeyCode key, unsigned modifiers) override {
        calls.push_back("edit " + std::to_string(static_cast<int>(key)) + " mods " +
                        std::to_string(modifiers));
    }
};

// Owns the window of one test and records each event the view dispatches. The context attributes
// and the hooks are static state of GLView: they are set before open() creates the window, and the
// hooks are replaced when the test ends because the recording lambda holds this fixture's address.
class GLViewImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
        GLView::hooks().dispatchEvent = [this](Event* event) { seen.push_back(describe(event)); };
    }
    // Ends the view first, then clears the pool, and resets the hooks last, so events raised while
    // the window closes still find a live fixture. A test that ends the view itself must set view
    // to null, or end() would drop a second reference.
    void TearDown() override {
        if (view) {
            view->end();
        }
        pool.clear();
        GLView::hooks() = GLViewHooks();
    }
    // Opens the window and keeps it until the test ends.
    GLViewImpl* open(Rect rect = Rect(0, 0, 525, 700), float zoom = 1.0f) {
        view = GLViewImpl::createWithRect("tess-input-test", rect, zoom);
        if (view) {
            view->retain(); // the reference end() drops
        }
        return view;
    }
    // Needs an open view; it does not check for null.
    GLFWwindow* window() const { return view->getWindow(); }

    AutoreleasePool pool;
    GLViewImpl* view = nullptr;
    // What describe() made of each dispatched event, oldest first. Tests clear it to leave out the
    // events of their own preparation.
    std::vector<std::string> seen;
};

TEST_F(GLViewImplTest, OpensWithTheAskedContextAndSizes) {
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_FALSE(view->windowShouldClose());
    EXPECT_EQ(view->getViewName(), "tess-input-test");
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 525);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 700);
    int w = 0, h = 0;
    glfwGetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, 525);
    EXPECT_EQ(h, 700);
    EXPECT_EQ(view->getRetinaFactor(), 1);

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // atof reads the leading number and stops at the first character that doesn't fit, so "2.1.0
    // name" gives 2.1.
    EXPECT_GE(std::atof(version), 2.1) << version;
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    // The profile mask exists from OpenGL 3.2 on. Asked of an older context it would raise a GL
    // error, and the glGetError check further down would then fail.
    if (GLEW_VERSION_3_2) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
    }
    // The fixed-function state of the compatibility profile is there.
    GLint maxLights = 0;
    // A core profile rejects this query with an error, so the error check and the count together
    // show that the old fixed-function state is present. OpenGL guarantees at least 8 lights.
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GE(maxLights, 8);
    // OpenGL starts with this switched off, so finding it on shows that opening the view enabled
    // it.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE));
}

// On a software renderer a frame is shown by copying the back buffer to the
// window: the back buffer keeps the frame, and a frame that changed one
// rectangle shows only that rectangle. The window is read from the X server.
TEST_F(GLViewImplTest, OnASoftwareRendererFramesAreCopiedToTheWindowAndTheBackBufferKeepsThem) {
    ASSERT_NE(open(Rect(0, 0, 120, 90)), nullptr);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The ages and copies checked below belong to this renderer, so on another one the test is
    // skipped. TearDown still runs and closes the window.
    if (renderer.find("llvmpipe") == std::string::npos) {
        GTEST_SKIP() << "not Mesa's software renderer: " << renderer;
    }
    // Age 0 means that nothing is known of the back buffer's content; age 1 means that it holds
    // the frame shown last.
    EXPECT_EQ(view->backBufferAge(), 0) << "nothing shown yet";
    // Reads one pixel of the buffer being drawn to, with y counted up from the bottom as OpenGL
    // does.
    const auto back = [](int x, int y) {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return std::vector<int>{rgba[0], rgba[1], rgba[2]};
    };
    // Reads one pixel of what the X server holds for the window. The green check at (15, 15) takes
    // y as counting up from the bottom here too: in a window 90 high, the rectangle's rows 10 to
    // 29 would be rows 60 to 79 counted from the top.
    const auto shown = [this](int x, int y) {
        // Completes the drawing first, so that the X server is not asked for the picture too
        // early.
        glFinish();
        test::WindowPicture picture;
        if (!test::captureWindow(glfwGetX11Window(window()), &picture) || x >= picture.width || y >= picture.height) {
            // No colour has negative parts, so a failed capture or a point outside the picture
            // fails the comparison and no pixel is read out of range.
            return std::vector<int>{-1, -1, -1};
        }
        const test::Rgba pixel = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x];
        return std::vector<int>{pixel.r, pixel.g, pixel.b};
    };
    const std::vector<int> red{255, 0, 0};
    const std::vector<int> green{0, 255, 0};
    const std::vector<int> blue{0, 0, 255};
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    EXPECT_EQ(view->backBufferAge(), 1);
    EXPECT_EQ(back(60, 45), red) << "the back buffer keeps the frame shown";
    EXPECT_EQ(shown(60, 45), red) << "the window shows it";

    // Green in one rectangle, blue outside it: only the rectangle is shown.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor box, so the second clear paints 20 by 20 pixels green and
    // leaves the rest blue.
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, 20, 20);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->swapBuffersIn(10, 10, 20, 20);
    EXPECT_EQ(shown(15, 15), green);
    EXPECT_EQ(shown(60, 45), red) << "outside the rectangle the window keeps the frame before";
    EXPECT_EQ(back(60, 45), blue) << "the back buffer is not swapped";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A new size: the back buffer holds nothing known; the next frame is
    // swapped (the renderer takes the new size), the one after copied again.
    glfwSetWindowSize(window(), 200, 150);
    // The size change arrives later as an event. The loop waits for it up to 200 times 10 ms,
    // about two seconds, and stops once the view has forgotten its back buffer.
    for (int i = 0; i < 200 && view->backBufferAge() != 0; ++i) {
        glfwWaitEventsTimeout(0.01);
    }
    EXPECT_EQ(view->backBufferAge(), 0);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A rectangle is asked for, but with the content unknown a partial copy would be wrong. The
    // age staying 0 shows that the frame was swapped.
    view->swapBuffersIn(10, 10, 20, 20);
    EXPECT_EQ(view->backBufferAge(), 0);
    // After a swap the back buffer may hold anything, so the whole frame is drawn again, still in
    // blue.
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    EXPECT_EQ(view->backBufferAge(), 1);
    // This point lies outside the old 120 by 90 window, so the old frame could not have supplied
    // the colour.
    EXPECT_EQ(shown(190, 140), blue) << "the whole frame at the window's new size";
    EXPECT_EQ(back(190, 140), blue);
}

// Covers a word at the start, in the middle and before a trailing space, and refuses a longer name
// that merely begins or ends with it. A null list, an empty list and an empty word all give false.
TEST(BackBufferCopyTest, AnExtensionListHoldsAWordOnlyWhole) {
    struct Case {
        const char* list;
        const char* word;
        bool holds;
    };
    const Case cases[] = {
        {"GLX_MESA_copy_sub_buffer", "GLX_MESA_copy_sub_buffer", true},
        {"GLX_ARB_a GLX_MESA_copy_sub_buffer GLX_EXT_b", "GLX_MESA_copy_sub_buffer", true},
        {"GLX_MESA_copy_sub_buffer_more GLX_EXT_b", "GLX_MESA_copy_sub_buffer", false},
        {"XGLX_MESA_copy_sub_buffer", "GLX_MESA_copy_sub_buffer", false},
        {"GLX_EXT_b ", "GLX_EXT_b", true},
        {"", "GLX_EXT_b", false},
        {nullptr, "GLX_EXT_b", false},
        {"GLX_EXT_b", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listHasWord(c.list, c.word), c.holds) << (c.list ? c.list : "(null)") << " / " << c.word;
    }
}

TEST_F(GLViewImplTest, EndClosesTheWindowForTheMainLoop) {
    ASSERT_NE(open(), nullptr);
    unsigned before = view->getReferenceCount();
    // Drops the reference taken in open(). The calls that follow still use the view, so they rely
    // on another reference that lasts until the pool is cleared.
    view->end();
    EXPECT_TRUE(view->windowShouldClose());
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_EQ(view->getReferenceCount(), before - 1);
    view->swapBuffers(); // nothing to swap, nothing to crash
    view->setCursorVisible(false);
    // Keeps TearDown from ending the view a second time.
    view = nullptr;
}

TEST_F(GLViewImplTest, CreateByNameOpens960By640) {
    view = GLViewImpl::create("tess-default");
    ASSERT_NE(view, nullptr);
    // This test goes round open(), so it must take the reference that end() in TearDown will drop.
    view->retain();
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 960);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 640);
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 1);
}

TEST_F(GLViewImplTest, ZoomScalesTheWindowAndTheSameZoomChangesNothing) {
    test::LogCapture::expectBrokenPrecondition("zoomFactor must be larger than 0");
    // The frame stays 400 by 300 while the window is made at half that, 200 by 150.
    ASSERT_NE(open(Rect(0, 0, 400, 300), 0.5f), nullptr);
    int w = 0, h = 0;
    glfwGetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    test::LogCapture log;
    view->setFrameZoomFactor(0.5f);
    view->setFrameZoomFactor(0);
    // Exactly one line is expected: repeating the current zoom logs nothing, and zero is refused
    // with the assert message.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Assert failed: zoomFactor must be larger than 0"});
    view->setFrameZoomFactor(1);
    // Lets the resize be processed before the window's size is read back.
    view->pollEvents();
    glfwGetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 400);
}

// The button callback carries no position, so a press lands where the last move left the pointer,
// and the move must come first. Within one callback the touch event comes before the mouse event.
// The first move gives no touch because no button is down yet; the second, (210, 280), becomes
// (256, 341.20) for the touch and 853 - 341.20 = 511.80 for the mouse.
TEST_F(GLViewImplTest, LeftButtonIsOneTouchBetweenItsMouseEvents) {
    ASSERT_NE(open(), nullptr);
    view->setDesignResolutionSize(640, 853, ResolutionPolicy::EXACT_FIT);
    // Scale 525/640 across, 700/853 down: frame (105, 140) is design (128, 170.60).
    GLFWEventHandler::onGLFWMouseMoveCallBack(window(), 105, 140);
    GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    GLFWEventHandler::onGLFWMouseMoveCallBack(window(), 210, 280);
    GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "mouse move button -1 (128.00, 682.40) scroll (0, 0)",
                        "touch began id 0 (128.00, 170.60)",
                        "mouse down button 0 (128.00, 682.40) scroll (0, 0)",
                        "touch moved id 0 (256.00, 341.20)",
                        "mouse move button -1 (256.00, 511.80) scroll (0, 0)",
                        "touch ended id 0 (256.00, 341.20)",
                        "mouse up button 0 (256.00, 511.80) scroll (0, 0)",
                    }));
    // A finished touch must leave the view's list, or its id would stay in use.
    EXPECT_TRUE(view->getAllTouches().empty());
}

TEST_F(GLViewImplTest, RightButtonRaisesMouseEventsOnly) {
    ASSERT_NE(open(), nullptr);
    view->setDesignResolutionSize(525, 700, ResolutionPolicy::EXACT_FIT);
    GLFWEventHandler::onGLFWMouseMoveCallBack(window(), 10, 20);
    // Drops the move that placed the pointer, leaving just the button events to compare. Their y
    // is 700 - 20 = 680.
    seen.clear();
    GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "mouse down button 1 (10.00, 680.00) scroll (0, 0)",
                        "mouse up button 1 (10.00, 680.00) scroll (0, 0)"}));
}

TEST_F(GLViewImplTest, PressOutsideTheViewportStartsNoTouch) {
    ASSERT_NE(open(), nullptr);
    // 640 x 400 shown whole in 525 x 700 leaves bands above and below.
    view->setDesignResolutionSize(640, 400, ResolutionPolicy::SHOW_ALL);
    // The scale is 525/640, so the area is 328.125 high and each band (700 - 328.125) / 2, about
    // 186. A y of 10 is well inside the upper band.
    GLFWEventHandler::onGLFWMouseMoveCallBack(window(), 100, 10);
    seen.clear();
    test::LogCapture log;
    GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    GLFWEventHandler::onGLFWMouseCallBack(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    ASSERT_EQ(seen.size(), 2u);
    // rfind with position 0 tests for a prefix; the coordinates in the band are left unchecked.
    EXPECT_EQ(seen[0].rfind("mouse down button 0", 0), 0u) << seen[0];
    EXPECT_EQ(seen[1].rfind("mouse up button 0", 0), 0u) << seen[1];
    // No touch began, so the release finds none to end, and the log must say so.
    EXPECT_TRUE(log.contains("if the index doesn't exist, it is an error"));
}

// The vertical offset changes sign and the horizontal one does not: (0, 1) becomes (0, -1) and (2,
// -3) becomes (2, 3).
TEST_F(GLViewImplTest, WheelUpIsANegativeScroll) {
    ASSERT_NE(open(), nullptr);
    view->setDesignResolutionSize(525, 700, ResolutionPolicy::EXACT_FIT);
    GLFWEventHandler::onGLFWMouseMoveCallBack(window(), 50, 100);
    seen.clear();
    GLFWEventHandler::onGLFWMouseScrollCallback(window(), 0, 1);
    GLFWEventHandler::onGLFWMouseScrollCallback(window(), 2, -3);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "mouse scroll button -1 (50.00, 600.00) scroll (0, -1)",
                        "mouse scroll button -1 (50.00, 600.00) scroll (2, 3)"}));
}

// With no field attached, the two repeats of each key are swallowed and the Shift modifier does
// not alter the code.
TEST_F(GLViewImplTest, HeldKeyRaisesOneDownAndOneUp) {
    ASSERT_NE(open(), nullptr);
    for (int key : {GLFW_KEY_A, GLFW_KEY_BACKSPACE, GLFW_KEY_LEFT}) {
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_REPEAT, GLFW_MOD_SHIFT);
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_REPEAT, GLFW_MOD_SHIFT);
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_RELEASE, GLFW_MOD_SHIFT);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"key down 124", "key up 124", "key down 7",
                                              "key up 7", "key down 26", "key up 26"}));
}

// With a field attached, one press and two repeats give three calls for Backspace and three for
// the left arrow, and releases give none. The letter A leaves no trace here, since text arrives
// through the character callback. The modifiers value 1 is GLFW_MOD_SHIFT.
TEST_F(GLViewImplTest, AFieldHoldingTheInputTakesItsKeysButEscapeAndBackspaceDeletesOnEveryRepeat) {
    ASSERT_NE(open(), nullptr);
    TextReceiver field;
    ASSERT_TRUE(field.attachWithIME());
    for (int key : {GLFW_KEY_A, GLFW_KEY_BACKSPACE, GLFW_KEY_LEFT, GLFW_KEY_ESCAPE}) {
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_REPEAT, GLFW_MOD_SHIFT);
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_REPEAT, GLFW_MOD_SHIFT);
        GLFWEventHandler::onGLFWKeyCallback(window(), key, 0, GLFW_RELEASE, GLFW_MOD_SHIFT);
    }
    // Of its keys only Escape, the way back, reaches the screen.
    EXPECT_EQ(seen, (std::vector<std::string>{"key down 6", "key up 6"}));
    EXPECT_EQ(field.calls,
              (std::vector<std::string>{"deleteBackward", "deleteBackward", "deleteBackward",
                                        "edit 26 mods 1", "edit 26 mods 1", "edit 26 mods 1"}));
}

// Who receives a release is decided by who received the press, not by who is attached when the key
// comes up. Otherwise the engine would keep Shift held for good, or would see B released without
// ever having been pressed.
TEST_F(GLViewImplTest, AKeyPressedBeforeAFieldTookTheInputIsReleasedToTheEngine) {
    ASSERT_NE(open(), nullptr);
    TextReceiver field;
    GLFWEventHandler::onGLFWKeyCallback(window(), GLFW_KEY_LEFT_SHIFT, 0, GLFW_PRESS, 0);
    ASSERT_TRUE(field.attachWithIME());
    GLFWEventHandler::onGLFWKeyCallback(window(), GLFW_KEY_B, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
    GLFWEventHandler::onGLFWKeyCallback(window(), GLFW_KEY_LEFT_SHIFT, 0, GLFW_RELEASE, 0);
    ASSERT_TRUE(field.detachWithIME());
    GLFWEventHandler::onGLFWKeyCallback(window(), GLFW_KEY_B, 0, GLFW_RELEASE, 0);
    // Shift went down and up in the engine; B went down inside the field,
    // so its release is the field's too.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].substr(0, 9), "key down ");
    // "key down " is nine characters long, so the rest is the code. The release must carry the
    // same code as the press, whatever it is.
    EXPECT_EQ(seen[1], "key up " + seen[0].substr(9));
}

// Checks the ends of the consecutive runs: digits 76 to 85, letters 124 to 149, F1 to F12 47 to
// 58. Several keys share a code, such as both Super keys or a keypad digit and its main-row twin.
// A key with no engine code still raises an event, with code 0; that includes GLFW_KEY_UNKNOWN,
// which is -1, and 999, beyond GLFW's last key, so the lookup must cope with both ends.
TEST_F(GLViewImplTest, KeyTableMapsWindowKeysToEngineCodes) {
    ASSERT_NE(open(), nullptr);
    struct Row {
        int glfwKey;
        int code;
    };
    const Row rows[] = {
        {GLFW_KEY_SPACE, 59},      {GLFW_KEY_APOSTROPHE, 67}, {GLFW_KEY_COMMA, 72},
        {GLFW_KEY_SLASH, 75},      {GLFW_KEY_0, 76},          {GLFW_KEY_9, 85},
        {GLFW_KEY_KP_0, 76},       {GLFW_KEY_KP_9, 85},       {GLFW_KEY_SEMICOLON, 87},
        {GLFW_KEY_EQUAL, 89},      {GLFW_KEY_KP_EQUAL, 89},   {GLFW_KEY_A, 124},
        {GLFW_KEY_Z, 149},         {GLFW_KEY_LEFT_BRACKET, 119}, {GLFW_KEY_BACKSLASH, 120},
        {GLFW_KEY_RIGHT_BRACKET, 121}, {GLFW_KEY_GRAVE_ACCENT, 123}, {GLFW_KEY_WORLD_1, 123},
        {GLFW_KEY_WORLD_2, 0},     {GLFW_KEY_ESCAPE, 6},      {GLFW_KEY_ENTER, 35},
        {GLFW_KEY_TAB, 8},         {GLFW_KEY_BACKSPACE, 7},   {GLFW_KEY_INSERT, 20},
        {GLFW_KEY_DELETE, 23},     {GLFW_KEY_RIGHT, 27},      {GLFW_KEY_LEFT, 26},
        {GLFW_KEY_DOWN, 29},       {GLFW_KEY_UP, 28},         {GLFW_KEY_PAGE_UP, 38},
        {GLFW_KEY_PAGE_DOWN, 44},  {GLFW_KEY_HOME, 36},       {GLFW_KEY_END, 24},
        {GLFW_KEY_CAPS_LOCK, 11},  {GLFW_KEY_SCROLL_LOCK, 2}, {GLFW_KEY_NUM_LOCK, 30},
        {GLFW_KEY_PRINT_SCREEN, 3}, {GLFW_KEY_PAUSE, 1},      {GLFW_KEY_F1, 47},
        {GLFW_KEY_F12, 58},        {GLFW_KEY_F13, 0},         {GLFW_KEY_F25, 0},
        {GLFW_KEY_KP_DECIMAL, 74}, {GLFW_KEY_KP_DIVIDE, 34},  {GLFW_KEY_KP_MULTIPLY, 33},
        {GLFW_KEY_KP_SUBTRACT, 32}, {GLFW_KEY_KP_ADD, 31},    {GLFW_KEY_KP_ENTER, 35},
        {GLFW_KEY_LEFT_SHIFT, 12}, {GLFW_KEY_LEFT_CONTROL, 14}, {GLFW_KEY_LEFT_ALT, 16},
        {GLFW_KEY_LEFT_SUPER, 19}, {GLFW_KEY_RIGHT_SHIFT, 13}, {GLFW_KEY_RIGHT_CONTROL, 15},
        {GLFW_KEY_RIGHT_ALT, 17},  {GLFW_KEY_RIGHT_SUPER, 19}, {GLFW_KEY_MENU, 18},
        {GLFW_KEY_UNKNOWN, 0},     {999, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.glfwKey);
        seen.clear();
        // Keys are pressed and not released. The second key of a shared code must still raise its
        // own event, so held keys can't be tracked by engine code alone.
        GLFWEventHandler::onGLFWKeyCallback(window(), row.glfwKey, 0, GLFW_PRESS, 0);
        EXPECT_EQ(seen, std::vector<std::string>{"key down " + std::to_string(row.code)});
    }
}

// Takes one code point for each UTF-8 length from one to four bytes, for example 0xE9 as C3 A9 and
// 0x20AC as E2 82 AC. The surrogate 0xD800 and 0x110000, one past the last code point, are not
// characters and insert nothing.
TEST_F(GLViewImplTest, CharactersReachTheAttachedReceiverAsUTF8) {
    ASSERT_NE(open(), nullptr);
    TextReceiver field;
    GLFWEventHandler::onGLFWCharCallback(window(), 'x'); // nobody attached yet
    ASSERT_TRUE(field.attachWithIME());
    for (unsigned codePoint : {0x61u, 0xE9u, 0x20ACu, 0x1F600u, 0xD800u, 0x110000u}) {
        GLFWEventHandler::onGLFWCharCallback(window(), codePoint);
    }
    EXPECT_EQ(field.calls, (std::vector<std::string>{"insert a", "insert \xC3\xA9",
                                                     "insert \xE2\x82\xAC",
                                                     "insert \xF0\x9F\x98\x80"}));
    // Characters go to the receiver and raise no engine event, not even the one sent before it
    // attached.
    EXPECT_TRUE(seen.empty());
}

TEST_F(GLViewImplTest, MinimiseAndRestoreReachTheApplicationHooks) {
    ASSERT_NE(open(), nullptr);
    std::vector<std::string> calls;
    GLView::hooks().didEnterBackground = [&] { calls.push_back("background"); };
    GLView::hooks().willEnterForeground = [&] { calls.push_back("foreground"); };
    GLFWEventHandler::onGLFWWindowIconifyCallback(window(), GLFW_TRUE);
    GLFWEventHandler::onGLFWWindowIconifyCallback(window(), GLFW_FALSE);
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "foreground"}));
    // Minimising is reported through its own hooks and not as a dispatched event.
    EXPECT_TRUE(seen.empty());
}

TEST_F(GLViewImplTest, SizeChangesRefitOnlyOnceAPolicyIsSetAndMovesResetTheViewport) {
    ASSERT_NE(open(), nullptr);
    std::vector<std::string> calls;
    GLView::hooks().setViewport = [&] { calls.push_back("setViewport"); };
    GLView::hooks().designResolutionChanged = [&](const Size& size) {
        calls.push_back("design " + std::to_string(static_cast<int>(size.width)));
    };
    // Without a design resolution there is nothing to fit, so no hook may run.
    GLFWEventHandler::onGLFWWindowSizeFunCallback(window(), 600, 800);
    EXPECT_TRUE(calls.empty());
    view->setDesignResolutionSize(640, 853, ResolutionPolicy::SHOW_ALL);
    // Setting the policy may call the hooks itself; those calls are not part of the check.
    calls.clear();
    GLFWEventHandler::onGLFWWindowSizeFunCallback(window(), 600, 800);
    GLFWEventHandler::onGLFWWindowPosCallback(window(), 5, 5);
    // The size change gives the first two calls and the move gives the last.
    EXPECT_EQ(calls, (std::vector<std::string>{"design 640", "setViewport", "setViewport"}));
    // The callback was called by hand with 600 by 800, and it leaves the frame size as it was.
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 525);
}

TEST_F(GLViewImplTest, ScissorInPointsRoundTripsThroughTheGLBox) {
    ASSERT_NE(open(), nullptr);
    view->setDesignResolutionSize(640, 480, ResolutionPolicy::SHOW_ALL);
    view->setScissorInPoints(64, 48, 320, 240);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Scale 525/640 = 0.8203125; the area sits (700 - 393.75) / 2 up.
    EXPECT_EQ(box[0], 52);
    EXPECT_EQ(box[1], 192);
    EXPECT_EQ(box[2], 262);
    EXPECT_EQ(box[3], 196);
    Rect back = view->getScissorRect();
    // The way back starts from the cut numbers, so it gives about 63.4 and not the 64 that was
    // set; likewise the height is about 238.9 and not 240.
    EXPECT_NEAR(back.origin.x, 52 / 0.8203125f, 1e-3);
    EXPECT_NEAR(back.size.height, 196 / 0.8203125f, 1e-3);
    // Setting the box does not switch the scissor test on; callers have to do that themselves.
    EXPECT_FALSE(view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);
    std::vector<experimental::Viewport> viewports;
    GLView::hooks().setDefaultViewport = [&](const experimental::Viewport& v) { viewports.push_back(v); };
    view->setViewPortInPoints(0, 0, 640, 480);
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_FLOAT_EQ(viewports[0]._width, 525);
    // The viewport keeps its fraction, unlike the scissor box: (700 - 393.75) / 2 = 153.125.
    EXPECT_FLOAT_EQ(viewports[0]._bottom, 153.125f);
}

// Old drivers are refused and the window does not stay open behind the alert.
// The driver reads the version override when it first starts in a process,
// and test programs keep the driver loaded, so the refusal runs in a fresh
// process of its own (the thread-safe death-test style re-executes the program).
void openWithOldGLAndExit() {
    // Has to be set before the first context of the process is created.
    setenv("MESA_GL_VERSION_OVERRIDE", "1.4", 1);
    test::LogCapture log;
    GLViewImpl* refused = GLViewImpl::createWithRect("tess-old-gl", Rect(0, 0, 100, 100), 1);
    bool alerted = false;
    for (const std::string& line : log.lines()) {
        // Only the start and the end of the message are compared, since the driver may add its own
        // text after the version number.
        if (line.rfind("OpenGL version too old: OpenGL 1.5 or higher is required (your version is 1.4",
                       0) == 0 &&
            line.find("). Please upgrade the driver of your video card.") != std::string::npos) {
            alerted = true;
        }
    }
    // The death test matches its pattern against the child's standard error, so the findings go
    // there. The exit code is 0 either way and says nothing about them.
    std::fprintf(stderr, "refused=%d alerted=%d\n", refused == nullptr ? 1 : 0, alerted ? 1 : 0);
    std::exit(0);
}

TEST_F(GLViewImplTest, OpenGLOlderThan15IsRefusedWithAnAlert) {
    // The test does not call open(), so the re-executed child reaches the function with no context
    // created, and view stays null for TearDown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openWithOldGLAndExit(), ::testing::ExitedWithCode(0), "refused=1 alerted=1");
}

// Runs a program and gives its exit code, 0 for success.
int runCommand(const std::vector<std::string>& args) {
    return test::runProgram(args).exitCode;
}

// A person's click and typing, through the display server into the window.
TEST_F(GLViewImplTest, RealClickAndTypingArriveInOrder) {
    ASSERT_NE(open(Rect(0, 0, 200, 200)), nullptr);
    TextReceiver field;
    // The field takes the typed keys, so "hi" shows up in its calls and adds no key events to
    // seen.
    ASSERT_TRUE(field.attachWithIME());
    view->setDesignResolutionSize(200, 200, ResolutionPolicy::EXACT_FIT);
    glfwSetWindowPos(window(), 0, 0);
    glClearColor(0.2f, 0.5f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<test::Rgba> pixels(200 * 200);
    // Reads the picture before the swap, after which the back buffer's content is not guaranteed.
    glReadPixels(0, 0, 200, 200, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(test::writePNG(test::artifactPath("glviewimpl-window.png"), 200, 200, pixels));
    view->swapBuffers();
    for (int i = 0; i < 20; ++i) {
        view->pollEvents();
    }
    int x = 0, y = 0;
    // A window manager may not honour the requested position, so the pointer's target is worked
    // out from the real one.
    glfwGetWindowPos(window(), &x, &y);
    // Forgets the events raised while the window appeared and moved.
    seen.clear();
    ASSERT_EQ(runCommand({"xdotool", "mousemove", std::to_string(x + 50), std::to_string(y + 60),
                          "click", "1"}),
              0);
    ASSERT_EQ(runCommand({"xdotool", "type", "--delay", "20", "hi"}), 0);
    for (int i = 0; i < 50; ++i) {
        view->pollEvents();
    }
    // Design and window are the same size, so the click keeps its position (50, 60) as a touch,
    // and the mouse y is 200 - 60 = 140.
    std::vector<std::string> wanted = {"touch began id 0 (50.00, 60.00)",
                                       "mouse down button 0 (50.00, 140.00) scroll (0, 0)",
                                       "touch ended id 0 (50.00, 60.00)",
                                       "mouse up button 0 (50.00, 140.00) scroll (0, 0)"};
    std::vector<std::string> important;
    for (const std::string& line : seen) {
        // The number of moves on the way to the click can vary, so they are left out and the order
        // of the rest is compared.
        if (line.rfind("mouse move", 0) != 0) {
            important.push_back(line);
        }
    }
    EXPECT_EQ(important, wanted);
    EXPECT_EQ(field.calls, (std::vector<std::string>{"insert h", "insert i"}));
}

} // namespace
} // namespace tess
