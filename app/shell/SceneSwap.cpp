/*
 * Moves a page out of its old parent into a fresh scene.
 */
#include "app/shell/SceneSwap.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"

namespace shell {

void showAloneInNewScene(tess::Node* node) {
    if (node == nullptr) {
        return;
    }
    tess::Scene* scene = tess::Scene::create();
    if (scene == nullptr) {
        return;
    }
    // Without this hold, removeFromParent could drop the last reference before addChild takes one.
    node->retain();
    node->removeFromParent();
    scene->addChild(node);
    node->release();
    tess::Director::getInstance()->replaceScene(scene);
}

} // namespace shell
