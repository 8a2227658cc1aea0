// The tutorial's sign-up steps.
#include "app/signin/TutorialScene.h"

#include "app/signin/RegisterScene.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

// The form cells these steps are made of are not in this build yet: the
// registration page takes the new user instead.
void TutorialScene::showRegister1() {
    tess::log("the in-tutorial sign-up is not available in this build; opening the registration page");
    if (tess::Scene* scene = RegisterScene::createScene()) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void TutorialScene::showRegister2() {
    showRegister1();
}

void TutorialScene::nextCallback2(tess::Ref* /*sender*/) {}

void TutorialScene::backCallback(tess::Ref* /*sender*/) {}

void TutorialScene::submitCallback(tess::Ref* /*sender*/) {}

void TutorialScene::showRegisterForm() {
    rebuildLater([this] { showRegister1(); });
}

void TutorialScene::beginSignUpStep(const std::function<void(tess::Ref*)>& /*onBack*/) {}
