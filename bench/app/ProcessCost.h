// What a process started beside the benchmark costs: its processor time
// (user and system, all threads) and resident memory from /proc, each
// thread's share, and the machine's load average to read the figures against.
#pragma once

#include "tests/support/ProgramSession.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace tess::bench {

// Clock ticks of user and system time of a process (all its threads); -1
// once it is gone.
inline long long processTicks(pid_t pid) {
    return tess::test::processorTicks("/proc/" + std::to_string(pid) + "/stat");
}

// The process's resident memory in MB (VmRSS); -1 once it is gone.
inline double residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

inline double ticksToSeconds(long long ticks) { return double(ticks) / double(sysconf(_SC_CLK_TCK)); }

// The load average over the last minute.
inline double loadAverage() {
    double load = 0;
    std::ifstream file("/proc/loadavg");
    file >> load;
    return load;
}

// Nanoseconds the process's threads living now have run
// (/proc/PID/task/TID/schedstat), finer than the clock ticks of
// processTicks: what a process at rest uses is a few ticks a minute. -1
// once the process is gone.
inline long long processRunNanos(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr) return -1;
    long long total = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(folder + "/" + entry->d_name + "/schedstat");
        long long ran = 0;
        if (stat >> ran) total += ran;
    }
    closedir(tasks);
    return total;
}

// The times a thread of the process gave up the processor (voluntary and
// involuntary context switches, /proc/PID/task/TID/status): its wake-ups,
// at rest; -1 once it is gone. The main thread's id is the process's.
inline long long threadSwitches(pid_t pid, long thread) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/status");
    if (!status) return -1;
    long long switches = 0;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
            switches += std::atoll(line.c_str() + line.find(':') + 1);
        }
    }
    return switches;
}

// A thread's run time in nanoseconds (its schedstat); -1 once it is gone.
inline long long threadRunNanos(pid_t pid, long thread) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/schedstat");
    long long ran = -1;
    return stat >> ran ? ran : -1;
}

// Each thread's name and one figure read from its /proc folder
// (figure(folder, thread id)), by thread id.
template <class Figure>
std::map<long, std::pair<std::string, long long>> eachThread(pid_t pid, Figure figure) {
    std::map<long, std::pair<std::string, long long>> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr) return threads;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::string name;
        std::ifstream comm(folder + "/" + entry->d_name + "/comm");
        std::getline(comm, name);
        threads[std::atol(entry->d_name)] = {name, figure(folder + "/" + entry->d_name, std::atol(entry->d_name))};
    }
    closedir(tasks);
    return threads;
}

// Each thread's name and context switches, by thread id.
inline std::map<long, std::pair<std::string, long long>> threadWakeUps(pid_t pid) {
    return eachThread(pid, [pid](const std::string&, long thread) { return threadSwitches(pid, thread); });
}

// Each thread's name and clock ticks, by thread id.
using ThreadTicks = std::map<long, std::pair<std::string, long long>>;

inline ThreadTicks threadTicks(pid_t pid) {
    return eachThread(pid, [](const std::string& folder, long) { return tess::test::processorTicks(folder + "/stat"); });
}

// Prints, to standard error, what each thread used between two looks, in
// milliseconds per `per` (a second, a picture), the busiest first.
inline void printThreadShares(const char* what, const ThreadTicks& before, const ThreadTicks& after, double per) {
    std::multimap<double, std::string, std::greater<double>> shares;
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        const long long used = thread.second - (earlier != before.end() ? earlier->second.second : 0);
        if (used > 0) shares.emplace(1000.0 * ticksToSeconds(used) / per, thread.first + "/" + std::to_string(id));
    }
    for (const auto& [ms, name] : shares) std::fprintf(stderr, "%s thread %-24s %7.2f ms\n", what, name.c_str(), ms);
}

} // namespace tess::bench
