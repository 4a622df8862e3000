#pragma once

#include "CorvaneTestSupport/Wait.h"

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace IntegrationTests {

// The setting every process of a test's service inherits when the test sets it, so the test finds its own engine
// workers and no other test's: its value is the test's mark (a folder of its own does).
inline const char* const EngineWorkersMark = "CORVANE_TEST_ENGINE_MARK";

namespace Detail {

// The engine's processes named `name` of the service carrying `mark`; with `parentName`, only those whose parent is
// named so.
inline std::vector<pid_t> MarkedEngineProcesses(const std::string& mark, const char* name, const char* parentName) {
    // A process that ends while it is read leaves nothing to read: its files fail with ESRCH, which the stream
    // throws as a read error.
    const auto read = [](const std::string& file) {
        try {
            std::ifstream in(file, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            return std::string();
        }
    };
    const auto parentOf = [&](pid_t pid) {
        const std::string stat = read("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) return pid_t{-1};
        // ") S <ppid> ..."
        return static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
    };
    const auto named = [&](pid_t pid, const char* name) {
        return read("/proc/" + std::to_string(pid) + "/comm") == std::string(name) + "\n";
    };
    std::vector<pid_t> workers;
    DIR* folder = ::opendir("/proc");
    if (!folder) return workers;
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0 || !named(pid, name) || (parentName && !named(parentOf(pid), parentName))) continue;
        const std::string environment = read("/proc/" + std::to_string(pid) + "/environ");
        if (environment.find(std::string(EngineWorkersMark) + "=" + mark + '\0') != std::string::npos)
            workers.push_back(pid);
    }
    ::closedir(folder);
    return workers;
}

}  // namespace Detail

// The engine's workers of the service carrying `mark`: scanworker processes whose parent is the engine's host.
inline std::vector<pid_t> EngineWorkers(const std::string& mark) {
    return Detail::MarkedEngineProcesses(mark, "scanworker", "scanhost");
}

// The engine's hosts of the service carrying `mark` (one while the engine runs; two while a reload's old engine
// still serves a scan).
inline std::vector<pid_t> EngineHosts(const std::string& mark) {
    return Detail::MarkedEngineProcesses(mark, "scanhost", nullptr);
}

// Holds (SIGSTOP) the engine workers of the service carrying `mark` as they come, until `count` are held: the
// objects they have or get no longer go on, and a scan that finds every worker busy waits for one, the service
// making one more while it may. How many are held (fewer than `count` when the service ran fewer in the wait).
inline std::size_t HoldEngineWorkers(const std::string& mark, std::size_t count) {
    std::set<pid_t> held;
    CorvaneTestSupport::PollUntil([&] {
        for (const pid_t worker : EngineWorkers(mark))
            if (held.insert(worker).second) ::kill(worker, SIGSTOP);
        return held.size() >= count;
    });
    return held.size();
}

namespace Detail {

// Whether the process stands stopped (its state "T" or "t"); it may still run moments after its SIGSTOP.
inline bool Stands(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'T' || stat[close + 2] == 't');
}

// Whether the process holds open a file below `folder`.
inline bool HoldsFileBelow(pid_t pid, const std::string& folder) {
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    DIR* listing = ::opendir(descriptors.c_str());
    if (!listing) return false;
    bool holds = false;
    char target[4096];
    while (const dirent* entry = ::readdir(listing)) {
        const ssize_t length = ::readlink((descriptors + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        if (std::string(target, static_cast<std::size_t>(length)).rfind(folder + "/", 0) == 0) {
            holds = true;
            break;
        }
    }
    ::closedir(listing);
    return holds;
}

}  // namespace Detail

// Holds (SIGSTOP) an engine worker of the service carrying `mark` with a file below `folder` in its hands: that
// object is in flight and unanswered until the worker goes on, since a worker lets go of each file before it answers
// for it. Each worker is stopped, looked at once it stands, and let go on when it holds none, until one does. The
// held worker, or 0 when none held such a file within the limit (the scan ended before, or never reached the engine).
inline pid_t HoldEngineWorkerHolding(const std::string& mark, const std::string& folder,
                                     std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    pid_t held = 0;
    CorvaneTestSupport::PollUntil(
        [&] {
            for (const pid_t worker : EngineWorkers(mark)) {
                if (::kill(worker, SIGSTOP) != 0) continue;
                CorvaneTestSupport::PollUntil([&] { return Detail::Stands(worker); }, std::chrono::seconds(2));
                if (Detail::Stands(worker) && Detail::HoldsFileBelow(worker, folder)) {
                    held = worker;
                    return true;
                }
                ::kill(worker, SIGCONT);
            }
            return false;
        },
        limit);
    return held;
}

// Lets every held worker of the service carrying `mark` go on, so that it can end with its service.
inline void ReleaseEngineWorkers(const std::string& mark) {
    for (const pid_t worker : EngineWorkers(mark)) ::kill(worker, SIGCONT);
}

}  // namespace IntegrationTests
