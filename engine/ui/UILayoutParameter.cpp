/*
 * Creates and copies layout parameters. Each create() allocates without throwing and returns an
 * autoreleased object, so a caller that keeps it must retain it. clone() works in two virtual
 * steps: createCloneInstance() makes a blank object of the source's class, then copyProperties()
 * fills it, with each override calling the base version first so that the margin is copied too.
 */
#include "engine/ui/UILayoutParameter.h"

#include <new>

namespace tess {
namespace ui {

namespace {

// Passes null through, so a failed allocation reaches the caller of create() as null instead of
// crashing here.
template <class T>
T* autoreleased(T* object) {
    if (object) {
        object->autorelease();
    }
    return object;
}

} // namespace

const Margin Margin::ZERO = Margin(0.0f, 0.0f, 0.0f, 0.0f);

Margin::Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

Margin::Margin(const Margin& other) : left(other.left), top(other.top), right(other.right), bottom(other.bottom) {}

Margin& Margin::operator=(const Margin& other) {
    setMargin(other.left, other.top, other.right, other.bottom);
    return *this;
}

void Margin::setMargin(float l, float t, float r, float b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

bool Margin::equals(const Margin& target) const {
    return left == target.left && top == target.top && right == target.right && bottom == target.bottom;
}

LayoutParameter* LayoutParameter::create() { return autoreleased(new (std::nothrow) LayoutParameter()); }

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* clone = createCloneInstance();
    // A subclass that overrides only one of the two virtual steps would lose its class or its own
    // fields in the clone.
    if (clone) {
        clone->copyProperties(this);
    }
    return clone;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return LayoutParameter::create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
    if (model) {
        _margin = model->_margin;
    }
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    return autoreleased(new (std::nothrow) LinearLayoutParameter());
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return LinearLayoutParameter::create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A model of another kind still gives its margin through the base call above; its gravity does
    // not exist, so this one's stays.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        setGravity(linear->_linearGravity);
    }
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutParameter());
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return RelativeLayoutParameter::create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        setAlign(relative->_relativeAlign);
        setRelativeName(relative->_relativeLayoutName);
        setRelativeToWidgetName(relative->_relativeWidgetName);
    }
}

} // namespace ui
} // namespace tess
