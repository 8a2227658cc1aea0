#include "app/common/ProgramEnd.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace programend {

namespace {
// Never destroyed: an owed work may be withdrawn by an object that outlives
// the process's static objects.
std::vector<OwedWork*>& owedWorks() {
    static auto* works = new std::vector<OwedWork*>();
    return *works;
}
} // namespace

OwedWork::~OwedWork() { withdraw(); }

void OwedWork::owe(std::function<void()> work) {
    withdraw();
    if (!work) {
        return;
    }
    m_work = std::move(work);
    owedWorks().push_back(this);
}

void OwedWork::withdraw() {
    m_work = nullptr;
    std::vector<OwedWork*>& works = owedWorks();
    works.erase(std::remove(works.begin(), works.end(), this), works.end());
}

void endNow() {
    std::vector<OwedWork*> due;
    due.swap(owedWorks());
    std::vector<std::function<void()>> works;
    works.reserve(due.size());
    for (OwedWork* owed : due) {
        works.push_back(std::move(owed->m_work));
        owed->m_work = nullptr;
    }
    for (const std::function<void()>& work : works) {
        work();
    }
}

} // namespace programend
