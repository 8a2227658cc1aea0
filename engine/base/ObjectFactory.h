// Creates engine objects by class name.
//
// Each registering class keeps a static TInfo, whose constructor adds the
// class's creator to the single factory at program start and whose
// destructor removes it again at exit. Main thread only (static
// initialisation and tear-down included).
#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <unordered_map>

namespace tess {

class ObjectFactory {
public:
    using Instance = Ref* (*)();

    struct TInfo {
        TInfo();
        TInfo(const std::string& type, Instance instance);
        TInfo(const TInfo& other);
        TInfo& operator=(const TInfo& other);
        ~TInfo();

        std::string _class;
        Instance _fun;
        // Only the record that registered itself takes its entry away.
        bool _registered = false;
    };

    // Created on first use.
    static ObjectFactory* getInstance();
    static void destroyInstance();

    // Adds or replaces the creator under the record's class name.
    void registerType(const TInfo& info);
    void removeType(const std::string& type);
    // What the class's creator returns (its create(): autoreleased), or null
    // for a name nobody registered.
    Ref* createObject(const std::string& type) const;

private:
    ObjectFactory() = default;

    std::unordered_map<std::string, Instance> _typeMap;
};

} // namespace tess
