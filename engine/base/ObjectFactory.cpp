#include "engine/base/ObjectFactory.h"

namespace tess {

namespace {
// Constant-initialised, so records registering during static
// initialisation find it whatever the order.
ObjectFactory* s_objectFactory = nullptr;
} // namespace

ObjectFactory::TInfo::TInfo() : _fun(nullptr) {}

ObjectFactory::TInfo::TInfo(const std::string& type, Instance instance) : _class(type), _fun(instance) {
    ObjectFactory::getInstance()->registerType(*this);
    _registered = true;
}

ObjectFactory::TInfo::TInfo(const TInfo& other) : _class(other._class), _fun(other._fun) {}

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& other) {
    _class = other._class;
    _fun = other._fun;
    return *this;
}

ObjectFactory::TInfo::~TInfo() {
    // At exit the factory may already be gone: don't make a new one.
    if (_registered && s_objectFactory != nullptr) {
        s_objectFactory->removeType(_class);
    }
}

ObjectFactory* ObjectFactory::getInstance() {
    if (s_objectFactory == nullptr) {
        s_objectFactory = new ObjectFactory();
    }
    return s_objectFactory;
}

void ObjectFactory::destroyInstance() {
    delete s_objectFactory;
    s_objectFactory = nullptr;
}

void ObjectFactory::registerType(const TInfo& info) {
    _typeMap[info._class] = info._fun;
}

void ObjectFactory::removeType(const std::string& type) {
    _typeMap.erase(type);
}

Ref* ObjectFactory::createObject(const std::string& type) const {
    auto found = _typeMap.find(type);
    if (found == _typeMap.end() || found->second == nullptr) {
        return nullptr;
    }
    return found->second();
}

} // namespace tess
