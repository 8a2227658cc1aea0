/*
 * Checks creation of objects by class name, with TInfo records tying a name to a creator function.
 * The factory is one shared instance, so a registration lasts beyond a test unless it is removed,
 * as the tests that add names do. Creators answer autoreleased objects, which is why the tests
 * that create something open an AutoreleasePool first.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/ObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace tess {
namespace {

class Widgetish : public Ref {
public:
    static Ref* createInstance() {
        auto* object = new Widgetish();
        // The creation reference goes to the pool, so a caller that wants the object past the
        // drain must retain it.
        object->autorelease();
        return object;
    }
};

// A second type, so that dynamic_cast can tell which creator ran.
class Otherish : public Ref {
public:
    static Ref* createInstance() {
        auto* object = new Otherish();
        object->autorelease();
        return object;
    }
};

// Registered during static initialisation, as the widgets do.
ObjectFactory::TInfo s_widgetishInfo("Widgetish", &Widgetish::createInstance);

TEST(ObjectFactory, StaticRecordRegistersItsCreatorAtProgramStart) {
    AutoreleasePool pool;
    Ref* made = ObjectFactory::getInstance()->createObject("Widgetish");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Widgetish*>(made), nullptr);
    EXPECT_EQ(s_widgetishInfo._class, "Widgetish");
}

TEST(ObjectFactory, UnknownNameGivesNull) {
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("Nobody"), nullptr);
    EXPECT_EQ(ObjectFactory::getInstance()->createObject(""), nullptr);
}

TEST(ObjectFactory, RecordRemovesItsTypeWhenDestroyed) {
    AutoreleasePool pool;
    {
        // Held by pointer within this block so that the record is destroyed at its end, before the
        // checks that follow.
        auto info = std::make_unique<ObjectFactory::TInfo>("Otherish", &Otherish::createInstance);
        EXPECT_NE(dynamic_cast<Otherish*>(ObjectFactory::getInstance()->createObject("Otherish")), nullptr);
        // A copy of the record does not own the registration.
        { ObjectFactory::TInfo copy(*info); }
        // The copy is destroyed by now, and the name must still be registered.
        EXPECT_NE(ObjectFactory::getInstance()->createObject("Otherish"), nullptr);
    }
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("Otherish"), nullptr);
    // Destroying one record leaves the names of others in place.
    EXPECT_NE(ObjectFactory::getInstance()->createObject("Widgetish"), nullptr);
}

TEST(ObjectFactory, RegisterTypeReplacesAnEarlierCreator) {
    AutoreleasePool pool;
    // Filled in by hand and passed to registerType, so the name is taken out again with removeType
    // below.
    ObjectFactory::TInfo replacement;
    replacement._class = "Replaceable";
    replacement._fun = &Widgetish::createInstance;
    ObjectFactory::getInstance()->registerType(replacement);
    // Same name with another creator: the later registration has to win, so an Otherish comes out.
    replacement._fun = &Otherish::createInstance;
    ObjectFactory::getInstance()->registerType(replacement);
    EXPECT_NE(dynamic_cast<Otherish*>(ObjectFactory::getInstance()->createObject("Replaceable")), nullptr);
    ObjectFactory::getInstance()->removeType("Replaceable");
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("Replaceable"), nullptr);
}

} // namespace
} // namespace tess
