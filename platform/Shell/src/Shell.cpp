#include "PlatformShell/Shell.h"

#include "PlatformProcesses/Processes.h"

#include <cerrno>
#include <chrono>
#include <mutex>

namespace Platform::Shell {

namespace {

Processes::StartRequest Request(const std::string& program, std::vector<std::string> arguments) {
    Processes::StartRequest request;
    request.program = program;
    arguments.insert(arguments.begin(), program);
    request.arguments = std::move(arguments);
    request.detachStandardStreams = true;
    return request;
}

// Starts the program and waits for it; false with errno set when it could not be started or waited for.
bool Run(const Processes::StartRequest& request, int& exitCode) {
    Processes::Child child;
    return Processes::Start(request, child) && child.Wait(exitCode);
}

// How long the opener may take to say it could not open the target.
constexpr std::chrono::milliseconds openerAnswerTime(1000);

// The opener's exit codes as errno values: 1 a wrong command line, 2 no such file, 3 no program for it (nothing to
// show it with), 4 the program that should show it failed.
int OpenerFailure(int exitCode) {
    switch (exitCode) {
        case 0:
            return 0;
        case 1:
            return EINVAL;
        case 2:
            return ENOENT;
        case 3:
            return ENOPKG;
        default:
            return EIO;
    }
}

// The elevation tool's own results; any other is the elevated program's.
constexpr int ElevationDeclined = 126;
constexpr int ElevationRefused = 127;

class RealShell : public IShell {
  public:
    explicit RealShell(Programs programs) : programs_(std::move(programs)) {}

    // The opener hands the target to the desktop's program and ends; one that ends at once with its own failure
    // (no desktop to open it on, no program for it) says so. One still running after a moment runs the program
    // itself: it was handed on, and is left to end by itself.
    int Open(const std::string& target) override {
        Processes::Child child;
        if (!Processes::Start(Request(programs_.open, {target}), child)) return errno;
        int exitCode = 0;
        if (!child.WaitFor(openerAnswerTime, exitCode)) {
            Processes::Abandon(std::move(child));
            return 0;
        }
        return OpenerFailure(exitCode);
    }

    // The elevation tool asks the user, then becomes the program: only its end tells a decline from a start.
    int RunAsAdministrator(const std::string& program, const std::vector<std::string>& arguments) override {
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        int exitCode = 0;
        if (!Run(Request(programs_.elevate, all), exitCode)) return errno;
        if (exitCode == ElevationDeclined) return ECANCELED;
        if (exitCode == ElevationRefused) return EACCES;
        return 0;
    }

    int Reboot() override {
        int exitCode = 0;
        Processes::StartRequest request = Request(programs_.systemControl, {"reboot"});
        request.detachStandardStreams = false;
        if (!Run(request, exitCode)) return errno;
        return exitCode == 0 ? 0 : EPERM;
    }

  private:
    const Programs programs_;
};

std::mutex& ShellLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IShell>& Installed() {
    static std::shared_ptr<IShell> shell = CreateSystemShell();
    return shell;
}

}  // namespace

std::shared_ptr<IShell> CreateSystemShell(const Programs& programs) { return std::make_shared<RealShell>(programs); }

std::shared_ptr<IShell> Current() {
    std::lock_guard<std::mutex> guard(ShellLock());
    return Installed();
}

void SetShellForTesting(std::shared_ptr<IShell> shell) {
    std::lock_guard<std::mutex> guard(ShellLock());
    Installed() = shell ? std::move(shell) : CreateSystemShell();
}

}  // namespace Platform::Shell
