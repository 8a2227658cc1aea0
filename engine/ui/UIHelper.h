// tess::ui::Helper: static functions shared by the widgets and controls:
// searching a widget tree by tag, name or action tag; a substring of UTF-8
// text counted in characters; refreshing the layout components of a node's
// children; clamping nine-slice cap insets to a texture; a node's box in
// window coordinates; loading a nine-slice renderer's picture by name.
//
// Main thread only. Null roots give null; malformed UTF-8 gives the empty
// string; nothing else fails.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/ui/UIWidget.h"

#include <cstddef>
#include <string>

namespace tess {

class Node;

namespace ui {

class Scale9Sprite;

class Helper {
public:
    Helper() = delete;

    // The first matching widget, depth first, a widget before its children;
    // plain nodes are skipped with everything below them.
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

    // At most length characters from character start on; a length of
    // std::string::npos means up to the end.
    static std::string getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                                std::string::size_type length);

    // While off, doLayout does nothing.
    static void changeLayoutSystemActiveState(bool active);
    // Refreshes the layout component of every child of the node.
    static void doLayout(Node* rootNode);

    // Insets wider (or taller) than the texture lose that axis.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);
    // The node's box in frame coordinates, origin top left, y down.
    static Rect convertBoundingBoxToScreen(Node* node);

    // Loads the renderer's picture from a file (LOCAL) or from a cached
    // sprite frame (PLIST) of that name; false when it could not be had (the
    // renderer logs why). A null renderer gives false.
    [[nodiscard]] static bool loadScale9Image(Scale9Sprite* renderer, const std::string& name,
                                              Widget::TextureResType type);
};

} // namespace ui
} // namespace tess
