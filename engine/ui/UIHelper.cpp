/*
 * Answers small questions for the widgets and keeps one piece of state, the switch that turns
 * doLayout on or off. The three tree searches differ only in the test they hand to one recursive
 * walk. The geometry functions return a new rectangle and change nothing, while loading a picture
 * is passed on to the renderer.
 */
#include "engine/ui/UIHelper.h"

#include "engine/2d/Node.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/ui/UILayoutComponent.h"
#include "engine/ui/UIScale9Sprite.h"
#include "engine/ui/UIWidget.h"

#include <functional>

namespace tess {
namespace ui {

namespace {

bool s_activeLayout = true;

Widget* seek(Widget* root, const std::function<bool(Widget*)>& matches) {
    if (!root) {
        return nullptr;
    }
    if (matches(root)) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* found = seek(widget, matches)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Bytes of the UTF-8 character led by this byte; 0 for a byte that leads
// none.
size_t characterLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

} // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag) {
    return seek(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
    return seek(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag) {
    return seek(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

// Walks the text once, noting the byte where character start begins and the byte where character
// last begins. For "añb", which takes 1 + 2 + 1 bytes, start 1 and length 1 give last 2, startByte
// 1 and endByte 3, so the two bytes of "ñ" come back.
std::string Helper::getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                             std::string::size_type length) {
    if (length == 0) {
        return std::string();
    }
    const bool toEnd = length == std::string::npos;
    // start + length without wrapping past the largest size.
    const std::string::size_type last = toEnd || start > std::string::npos - length ? std::string::npos : start + length;
    std::string::size_type startByte = std::string::npos;
    std::string::size_type endByte = std::string::npos;
    std::string::size_type characters = 0;
    size_t byte = 0;
    while (byte < text.size()) {
        if (characters == start) {
            startByte = byte;
        }
        if (characters <= last || toEnd) {
            endByte = byte;
        }
        const size_t stride = characterLength(static_cast<unsigned char>(text[byte]));
        if (stride == 0) {
            return std::string();
        }
        byte += stride;
        ++characters;
    }
    // The end of the text counts as a position too: without this step a range reaching the last
    // character would stop just before it.
    if (characters <= last || toEnd) {
        endByte = byte;
    }
    if (startByte == std::string::npos || endByte == std::string::npos || endByte < startByte) {
        return std::string();
    }
    // A last character cut short makes the walk overshoot, since its stride is taken from the lead
    // byte alone.
    if (endByte > text.size()) {
        endByte = text.size();
    }
    return text.substr(startByte, endByte - startByte);
}

void Helper::changeLayoutSystemActiveState(bool active) { s_activeLayout = active; }

void Helper::doLayout(Node* rootNode) {
    if (!s_activeLayout || !rootNode) {
        return;
    }
    // A copy of the list, so a refresh that adds or removes children does not disturb the loop;
    // the parent test below passes over a child detached by then.
    const Vector<Node*> children = rootNode->getChildren();
    for (Node* child : children) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kName));
        if (component && child->getParent()) {
            component->refreshLayout();
        }
    }
}

// Each axis is decided alone: insets 40 wide and 10 tall on a 32 x 32 texture lose x and width but
// keep y and height.
Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    if (textureSize.width < width) {
        x = 0.0f;
        width = 0.0f;
    }
    if (textureSize.height < height) {
        y = 0.0f;
        height = 0.0f;
    }
    return Rect(x, y, width, height);
}

// World y grows upwards and frame y downwards, so the top comes from the node's upper right
// corner. Distances are measured from the centre of each area: with an 800 x 600 frame, a 400 x
// 300 window size and scale 2, world y 300 gives 300 - (300 - 150) * 2 = 0.
Rect Helper::convertBoundingBoxToScreen(Node* node) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!node || !view) {
        return Rect::ZERO;
    }
    const Size frame = view->getFrameSize();
    const float sx = view->getScaleX();
    const float sy = view->getScaleY();
    const Size win = director->getWinSize();
    const Size& size = node->getContentSize();
    const Vec2 lb = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 rt = node->convertToWorldSpace(Vec2(size.width, size.height));
    const float left = frame.width / 2.0f + (lb.x - win.width / 2.0f) * sx;
    const float top = frame.height / 2.0f - (rt.y - win.height / 2.0f) * sy;
    return Rect(left, top, (rt.x - lb.x) * sx, (rt.y - lb.y) * sy);
}

bool Helper::loadScale9Image(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type) {
    if (renderer == nullptr) {
        return false;
    }
    switch (type) {
    case Widget::TextureResType::LOCAL:
        return renderer->initWithFile(name);
    case Widget::TextureResType::PLIST:
        return renderer->initWithSpriteFrameName(name);
    }
    return false;
}

} // namespace ui
} // namespace tess
