// The process entry: the application delegate and the engine's run loop.
// The command line is not read. The areas above the shell register their
// scenes and pages with the shell before the loop starts.
#include "app/shell/AppDelegate.h"

#if __has_include("app/signin/SignInArea.h")
#include "app/signin/SignInArea.h"
#define TESS_HAVE_SIGNIN_AREA 1
#endif

int main() {
#ifdef TESS_HAVE_SIGNIN_AREA
    registerSignInArea();
#endif
    AppDelegate app;
    return tess::Application::getInstance()->run();
}
