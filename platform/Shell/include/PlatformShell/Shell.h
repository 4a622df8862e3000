#pragma once

#include <memory>
#include <string>
#include <vector>

// What the desktop asks of the desktop shell and the machine: open a file or address with the user's
// preferred program, start a program with administrator rights, restart the computer. Kept behind one
// replaceable object so tests never open, elevate or reboot anything for real.
namespace Platform::Shell {

class IShell {
  public:
    virtual ~IShell() = default;
    // Each returns 0 when the request was handed on, else an errno value. Open waits a moment for the opener's own
    // failure (no desktop or program to show the target: ENOPKG; the target missing: ENOENT; the program that
    // should show it failed: EIO), and takes an opener still running after it as handed on.
    virtual int Open(const std::string& target) = 0;
    // Waits until the elevation ended: 0 when the program ran elevated (whatever its own result),
    // ECANCELED when the user declined, EACCES when the elevation was refused or could not run.
    virtual int RunAsAdministrator(const std::string& program, const std::vector<std::string>& arguments) = 0;
    virtual int Reboot() = 0;
};

// The programs the real shell runs, each by full path: a caller's PATH must not decide what runs.
struct Programs {
    std::string open = "/usr/bin/xdg-open";
    std::string elevate = "/usr/bin/pkexec";
    std::string systemControl = "/usr/bin/systemctl";
};

// The real shell over the given programs (tests name stand-ins for them).
std::shared_ptr<IShell> CreateSystemShell(const Programs& programs = Programs());

// The shell in use: the real one (xdg-open, pkexec, systemctl) unless a test replaced it.
std::shared_ptr<IShell> Current();
// Replaces the shell for the rest of the process, or restores the real one with nullptr.
void SetShellForTesting(std::shared_ptr<IShell> shell);

}  // namespace Platform::Shell
