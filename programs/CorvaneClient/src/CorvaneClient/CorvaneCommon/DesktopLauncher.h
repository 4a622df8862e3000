#pragma once

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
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
    // Starts it so and watches it for at most `watch`: its exit code when it ended by then (0 for a second
    // instance that handed its request to the one that runs), nothing when it still runs. Throws as Launch does.
    static std::optional<int> LaunchAndWatch(const std::wstring& arguments, std::chrono::milliseconds watch);
    // Another program in its place (a recording stub); empty restores the desktop.
    static void SetDesktopPathForTesting(const boost::filesystem::path& path);
};

}  // namespace CorvaneCommon
