#pragma once

#include <boost/shared_ptr.hpp>

#include <signal.h>

#include <string>
#include <vector>

namespace DllHelper {
namespace Detail {
template <class Tag>
class Dll;
}
struct DllTag;
}  // namespace DllHelper

namespace CorvaneCrashHandler {

// The crash filter of a program: on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS) on any
// thread it hands the fault to the crash-handler library's PostBug, once per process, and lets the process
// end with the signal's default action.
//
// A signal handler may only do async-signal-safe work, so the library is loaded and PostBug bound when the
// filter is installed, not when the crash happens, and the handler takes no lock: an atomic flag lets the first
// failing thread report; a thread failing during the report waits (a bounded while) for it to be written
// before it ends the process, and a fault inside the report itself ends the process at once.
//
// The library is loaded by full path from the program's own folder, the install folder. Without the library or
// its export nothing is installed and a crash ends the process without a report. One filter per process: the
// programs hold it in a static object, so it is active from static initialisation until exit, where the
// previous handlers come back.
class CrashFilter {
  public:
    explicit CrashFilter(const std::wstring& applicationId);
    ~CrashFilter();
    CrashFilter(const CrashFilter&) = delete;
    CrashFilter& operator=(const CrashFilter&) = delete;

    bool Installed() const { return installed_; }

  private:
    static constexpr int SignalCount = 6;

    std::wstring applicationId_;
    boost::shared_ptr<DllHelper::Detail::Dll<DllHelper::DllTag>> library_;
    std::vector<char> alternateStack_;
    stack_t previousStack_{};
    bool stackInstalled_ = false;
    struct sigaction previous_[SignalCount] = {};
    bool installed_ = false;
};

}  // namespace CorvaneCrashHandler
