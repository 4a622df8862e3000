// The tray program, started once in the session of every user logged on when the service starts.

#include "FileSystemHelper/Descriptor.h"
#include "KernelLog.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformHelpers/ProcessHelper/SpawnWithSettings.h"
#include "RpcManager.h"
#include "ServiceProgramFolder.h"
#include "SignatureValidity.h"
#include "StringHelper/StringHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

namespace {

// The program that marks a user's session: one runs per logged-on user. Desktops differ, so it is a setting.
std::wstring SessionShellName() {
    const char* setting = std::getenv("CORVANE_SESSION_SHELL");
    return StringHelper::ToWide(setting && *setting ? setting : "explorer.exe");
}

// The tray file, opened once: its bytes are checked through this descriptor and the same descriptor is what
// runs, so nothing can swap the file between the check and the start.
class TrayProgram {
  public:
    explicit TrayProgram(const boost::filesystem::path& path)
        : descriptor_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}

    // A plain file that only its owner (root, or the service's own user) may change: a signature says nothing
    // of a file that somebody else could rewrite after the check.
    bool IsTrustworthyFile() const {
        struct stat status {};
        if (descriptor_.Get() < 0 || ::fstat(descriptor_.Get(), &status) != 0) return false;
        return S_ISREG(status.st_mode) && !(status.st_mode & (S_IWGRP | S_IWOTH)) &&
               (status.st_uid == 0 || status.st_uid == ::geteuid());
    }

    int Descriptor() const { return descriptor_.Get(); }

  private:
    const FileSystemHelper::Descriptor descriptor_;
};

// Where the service's sockets and shared data are when a setting moved them (a service not installed in the
// system's folders): the tray must find the same service, and nothing else of the service's environment passes.
std::vector<std::string> ServiceLocations() {
    std::vector<std::string> settings;
    for (const char* name : {"CORVANE_RPC_DIR", "CORVANE_COMMON_APPDATA"}) {
        const char* value = std::getenv(name);
        if (value && *value) settings.push_back(std::string(name) + "=" + value);
    }
    return settings;
}

}  // namespace

void RpcManager::StartTray() {
    CORVANE_KERNEL_LOG("StartTray", Logger::LevelInfo, L"Start tray from service.");
    const boost::filesystem::path tray = ServiceProgramFolder() / ProcessHelper::ProgramFileName("CorvaneTray.exe");
    const TrayProgram program(tray);
    if (!program.IsTrustworthyFile() || !CorvaneCommon::IsSignatureValid(program.Descriptor(), tray)) {
        CORVANE_KERNEL_LOG("StartTray", Logger::LevelInfo, L"CorvaneTray.exe has an invalid digital signature.");
        return;
    }

    std::vector<std::uint32_t> shells;
    ProcessHelper::Process::FindByName(SessionShellName(), shells);
    for (const std::uint32_t shell : shells) {
        const ProcessHelper::Token token = ProcessHelper::Process::OpenToken(shell);
        if (!token) {
            CORVANE_KERNEL_LOG("StartTray", Logger::LevelError, L"couldn't open process token.");
            continue;
        }
        // A process of that name running as root is no user's session: the tray would run as root.
        if (token->uid == 0) continue;
        try {
            ProcessHelper::SpawnAsUserWithSettings(token, tray, std::wstring(), false, program.Descriptor(),
                                                   ServiceLocations());
        } catch (const std::exception& failure) {
            CORVANE_KERNEL_LOG("StartTray", Logger::LevelError,
                               L"couldn't start tray. token=" << static_cast<const void*>(token.get()) << L"error="
                                                              << StringHelper::ToWide(failure.what()));
        }
    }
    CORVANE_KERNEL_LOG("StartTray", Logger::LevelInfo, L"Tray start finished.");
}

}  // namespace CorvaneServiceKernel
