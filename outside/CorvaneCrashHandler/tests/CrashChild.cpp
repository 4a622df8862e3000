// A program that crashes as it is told to, with the crash filter installed the way the suite's programs install
// it. Tests copy it beside the crash-handler library, as into the install folder.
//
//   CrashChild segv         writes through a null pointer
//   CrashChild abort        lets an exception escape
//   CrashChild two-threads  two threads fault at the same moment
//   CrashChild none         ends normally
//
// Its application id is "CorvaneCrashTest", or the service's as the service names it with "service" as its second
// argument: what decides where the report goes.

#include "CorvaneCrashHandler/CrashFilter.h"

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Read before main: the filter is installed as the suite's programs install theirs, by a static object.
std::wstring ApplicationId() {
    std::ifstream arguments("/proc/self/cmdline");
    std::string program, mode, kind;
    std::getline(arguments, program, '\0');
    std::getline(arguments, mode, '\0');
    std::getline(arguments, kind, '\0');
    return kind == "service" ? L"Corvane11Service" : L"CorvaneCrashTest";
}

const CorvaneCrashHandler::CrashFilter crashFilter(ApplicationId());

std::atomic<int> ready{0};

// The pointer itself is volatile, so the compiler has to load it and cannot see that the write goes nowhere.
int* volatile nowhere = nullptr;

[[gnu::noinline]] void Fault() { *nowhere = 1; }

}  // namespace

int main(int argc, char** argv) {
    // No core file in the test's folder.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    const char* mode = argc > 1 ? argv[1] : "none";
    if (std::strcmp(mode, "segv") == 0) Fault();
    if (std::strcmp(mode, "abort") == 0) throw std::runtime_error("nobody catches this");
    if (std::strcmp(mode, "two-threads") == 0) {
        auto both = [] {
            ++ready;
            while (ready.load() < 2) {
            }
            Fault();
        };
        std::thread first(both);
        std::thread second(both);
        first.join();
        second.join();
    }
    return crashFilter.Installed() ? 0 : 1;
}
