// The desktop program's entry.

#include "CorvaneCrashHandler/CrashFilter.h"
#include "CorvaneDesktop/Main.h"

#include <boost/intrusive_ptr.hpp>

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <exception>

namespace {

std::atomic<bool> started{false};
std::terminate_handler previousTerminate = nullptr;

// A page model library that cannot be loaded fails the pages' registration during static initialisation, before
// main: say which library on standard error and end with a failure code. Later an exception that escapes goes on
// to the crash filter as before.
void TerminateDuringStart() {
    if (!started) {
        try {
            if (std::exception_ptr error = std::current_exception()) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "CorvaneDesktop: start failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "CorvaneDesktop: start failed\n");
        }
        std::fflush(stderr);
        ::_exit(1);
    }
    if (previousTerminate) previousTerminate();
    std::abort();
}

__attribute__((constructor(101))) void InstallStartTerminate() {
    previousTerminate = std::set_terminate(&TerminateDuringStart);
}

const CorvaneCrashHandler::CrashFilter crashFilter(L"Corvane11Desktop");

}  // namespace

int main() {
    started = true;
    return CorvaneDesktop::Main::Instance()->Run();
}
