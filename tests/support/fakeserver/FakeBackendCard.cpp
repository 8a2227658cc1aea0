// The SD cards of the fake back end's cameras: each card is in use until
// the camera formats it (command 88 with "command" 7), after which its
// report shows it empty. The report keeps the camera's layout, which the
// settings page reads at fixed places: the size from position 25, the
// share used from position 51.
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {
namespace {

constexpr const char* kCardInUse = "SD card report, total:   29.7G, used space, share: 12% .";
constexpr const char* kCardEmpty = "SD card report, total:   29.7G, used space, share:  0% .";

} // namespace

std::string FakeBackend::cardReport(uint32_t cameraAddress) const {
    return formattedCards.count(cameraAddress) != 0 ? kCardEmpty : kCardInUse;
}

void FakeBackend::formatCard(uint32_t cameraAddress) {
    formattedCards.insert(cameraAddress);
}

} // namespace fakeserver
