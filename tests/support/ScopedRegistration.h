// Keeps a test's registrations to itself: saves a copy of an area's
// registry (netlink::registry(), shell::registry(), common::registry(), ...)
// when made and puts that copy back when destroyed, so whatever the test or
// the register functions it calls assign in between, the next test starts
// from what was there before.
//
//     tess::test::ScopedRegistration savedNet(netlink::registry());
//     netlink::registry().account = &recordingAccount;
//
// As a fixture member, declare it before the objects that read the registry
// (a link, a store), so it puts the registry back after they are gone.
// Main thread only, like the registries themselves; not copyable.
#pragma once

namespace tess::test {

template <typename Registry>
class ScopedRegistration {
public:
    explicit ScopedRegistration(Registry& registry) : registry(registry), saved(registry) {}
    ~ScopedRegistration() { registry = saved; }
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

private:
    Registry& registry;
    const Registry saved;
};

} // namespace tess::test
