// A Ref for tests that writes its id into a shared list when destroyed, so
// a test can check which objects died and in what order.
#pragma once

#include "engine/base/Ref.h"

#include <vector>

namespace tess::test {

class TrackedRef : public Ref {
public:
    TrackedRef(std::vector<int>& destroyed, int id) : _destroyed(destroyed), _id(id) {}
    ~TrackedRef() override { _destroyed.push_back(_id); }

    int id() const { return _id; }

private:
    std::vector<int>& _destroyed;
    int _id;
};

} // namespace tess::test
