// The process entry: the application delegate and the engine's run loop.
// The areas above the shell register their scenes and pages with the shell
// before the loop starts. The command line is read only by the sign-in
// area: a second start that carries a social sign-in's hand-back passes it
// to the running program and exits without a window.
#include "app/shell/AppDelegate.h"
#include "app/signin/SignInArea.h"

int main(int argc, char** argv) {
    if (signin::forwardHandBack(argc, argv)) {
        return 0;
    }
    signin::registerSignInArea();
    AppDelegate app;
    return tess::Application::getInstance()->run();
}
