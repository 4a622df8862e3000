#include "CorvaneClient/CorvaneCommon/DesktopLauncher.h"

#include "PlatformHelpers/ProcessHelper/Process.h"

#include <mutex>

namespace CorvaneCommon {
namespace {

std::mutex& TestPathMutex() {
    static std::mutex mutex;
    return mutex;
}

boost::filesystem::path& TestPath() {
    static boost::filesystem::path path;
    return path;
}

}  // namespace

boost::filesystem::path DesktopLauncher::DesktopPath() {
    {
        const std::lock_guard<std::mutex> lock(TestPathMutex());
        if (!TestPath().empty()) return TestPath();
    }
    return ProcessHelper::Process::ExecutablePath().parent_path() /
           ProcessHelper::ProgramFileName("CorvaneDesktop.exe");
}

std::uint32_t DesktopLauncher::Launch(const std::wstring& arguments) {
    return ProcessHelper::Process::Launch(DesktopPath(), arguments);
}

std::optional<int> DesktopLauncher::LaunchAndWatch(const std::wstring& arguments, std::chrono::milliseconds watch) {
    return ProcessHelper::Process::LaunchAndWatch(DesktopPath(), arguments, watch);
}

void DesktopLauncher::SetDesktopPathForTesting(const boost::filesystem::path& path) {
    const std::lock_guard<std::mutex> lock(TestPathMutex());
    TestPath() = path;
}

}  // namespace CorvaneCommon
