// Answers the back end leaves unsent while the link holds, as a relay that
// drops the server's frames does: the command is carried out as ever (its
// change kept, its pushes sent), only its answer frame never goes out.
//
// What is lost is a list of entries "<command>[:<count>]", comma-separated
// (e.g. "34:1,35:1" or "114"): the next `count` answers of that command are
// lost, or every one from then on without a count. Each entry counts down
// on its own; entries armed later are added to those still counting (a
// second entry of the same command adds to its count). One list can be
// shared by several servers (the registration and application servers):
// an answer any of them would send counts once.
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace fakeserver {

class LostAnswers {
public:
    // Every answer of a command, from now on.
    static constexpr long kEvery = -1;

    // Whether text is such a list; *entries (may be null) gets it, command to count.
    static bool parse(const std::string& text, std::map<uint8_t, long>* entries);
    // Arms the list; false (nothing armed) when it is not one.
    bool arm(const std::string& text);
    void arm(uint8_t cmd, long count);
    // Whether the answer to cmd about to go out is lost (and counted so);
    // *left (may be null) gets the count still to lose, kEvery for every one.
    bool take(uint8_t cmd, long* left = nullptr);
    // Nothing lost any more.
    void clear();

private:
    std::mutex mutex;
    std::map<uint8_t, long> armed; // mutex
};

} // namespace fakeserver
