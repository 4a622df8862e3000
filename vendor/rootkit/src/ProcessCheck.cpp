#include "ProcessCheck.h"

#include <unistd.h>

#include <fstream>
#include <ios>
#include <iterator>
#include <sstream>
#include <vector>

namespace RootkitScanner {

namespace {

constexpr std::uint32_t MostProcessIds = 4194304;  // the kernel's own limit for pid_max
constexpr std::uint32_t ProbesBetweenChecks = 1024;

std::uint32_t HighestProcessId() {
    std::ifstream file("/proc/sys/kernel/pid_max");
    std::uint64_t highest = 0;
    if (!(file >> highest) || highest == 0 || highest > MostProcessIds) return MostProcessIds;
    return static_cast<std::uint32_t>(highest);
}

std::string ProcessFolder(std::uint32_t pid) { return "/proc/" + std::to_string(pid); }

// The thread group a task id belongs to; 0 when it cannot be read.
std::uint32_t ThreadGroupOf(std::uint32_t pid) {
    std::ifstream status(ProcessFolder(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 5, "Tgid:") != 0) continue;
        std::istringstream value(line.substr(5));
        std::uint32_t group = 0;
        return value >> group ? group : 0;
    }
    return 0;
}

// When the process started, in clock ticks since boot; -1 when it cannot be read.
long long StartTicksOf(std::uint32_t pid) {
    std::string text;
    try {
        std::ifstream file(ProcessFolder(pid) + "/stat");
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // A process that ends between the open and the read fails the read (ESRCH), which the stream library
        // throws from beneath the iterator; such a process is not there, and must not end the scan.
        return -1;
    }
    // The command name may hold blanks and parentheses: the fields start after its last ')'.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 1));
    std::string field;
    // Field 22 of the line is the start time; the state (field 3) is the first after the name.
    for (int index = 3; index <= 22; ++index)
        if (!(fields >> field)) return -1;
    try {
        return std::stoll(field);
    } catch (...) {
        return -1;
    }
}

bool IsThreadOfAnother(std::uint32_t pid) {
    const std::uint32_t group = ThreadGroupOf(pid);
    return group != 0 && group != pid;
}

struct Candidate {
    std::uint32_t pid;
    long long started;
};

}  // namespace

void CheckProcesses(ScanSink& sink, const Views& views) {
    std::unordered_set<std::uint32_t> listed;
    if (!views.ListedProcesses(listed)) return;
    sink.CountedProcesses(static_cast<std::uint32_t>(listed.size()));

    const std::uint32_t highest = HighestProcessId();
    std::vector<Candidate> candidates;
    for (std::uint32_t pid = 1; pid <= highest; ++pid) {
        if (pid % ProbesBetweenChecks == 1) {
            if (!sink.Continue()) return;
            sink.Working(ProcessFolder(pid));
        }
        if (listed.count(pid) != 0 || !ProcessAnswers(pid) || IsThreadOfAnother(pid)) continue;
        candidates.push_back({pid, StartTicksOf(pid)});
    }
    if (candidates.empty()) return;

    std::unordered_set<std::uint32_t> listedAgain;
    if (!views.ListedProcesses(listedAgain)) return;
    for (const Candidate& candidate : candidates) {
        const std::uint32_t pid = candidate.pid;
        // The same process (same start) before and after the second listing lived through it: that listing
        // leaving it out is no accident of timing. An id taken by a new process meanwhile is not that process.
        if (listedAgain.count(pid) != 0 || !ProcessAnswers(pid) || IsThreadOfAnother(pid) ||
            StartTicksOf(pid) != candidate.started)
            continue;
        char image[4096];
        const std::string link = ProcessFolder(pid) + "/exe";
        const ssize_t length = ::readlink(link.c_str(), image, sizeof(image));
        sink.FoundProcess(pid, length > 0 ? std::string(image, static_cast<std::size_t>(length)) : std::string(), link);
    }
}

}  // namespace RootkitScanner
