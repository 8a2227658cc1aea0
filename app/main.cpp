// The process entry: the application delegate and the engine's run loop.
// The areas above the shell register their scenes and pages with the shell
// before the loop starts. The command line is read only by the sign-in
// area: a second start that carries a social sign-in's hand-back passes it
// to the running program and exits without a window.
#include "app/shell/AppDelegate.h"

#if __has_include("app/signin/SignInArea.h")
#include "app/signin/SignInArea.h"
#define TESS_HAVE_SIGNIN_AREA 1
#endif

int main(int argc, char** argv) {
#ifdef TESS_HAVE_SIGNIN_AREA
    if (signin::forwardHandBack(argc, argv)) {
        return 0;
    }
    signin::registerSignInArea();
#else
    (void)argc;
    (void)argv;
#endif
    AppDelegate app;
    return tess::Application::getInstance()->run();
}
