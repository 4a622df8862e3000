#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// The one way the suite's user programs open the desktop program: "CorvaneDesktop.exe" (its file here) from the
// running program's own folder, started without waiting, never through a shell.
class DesktopLauncher {
  public:
    // The desktop program's path.
    static boost::filesystem::path DesktopPath();
    // Starts it with the arguments (none when empty); returns its process id. Throws what
    // ProcessHelper::Process::Launch throws ("Couldn't create process").
    static std::uint32_t Launch(const std::wstring& arguments);
    // Another program in its place (a recording stub); empty restores the desktop.
    static void SetDesktopPathForTesting(const boost::filesystem::path& path);
};

}  // namespace CorvaneCommon
