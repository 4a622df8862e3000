#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include "PlatformProcesses/Processes.h"
#include "ProcessHelper/ProgramFileName.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ProcessHelper {

// Who a process runs as, in which login session, with which environment: what an access token stood for.
typedef Platform::Processes::Credentials Credentials;
typedef boost::shared_ptr<const Credentials> Token;

// A loaded module: the handle dlopen returned. Null means the running program itself.
typedef void* ModuleHandle;

// A started program. While the caller holds it, the child can still be waited for.
class ProcessInformation;
typedef boost::shared_ptr<ProcessInformation> ProcessInformationPtr;

class Process {
  public:
    // The full path of a module's file; a null handle gives the running program's executable.
    // Throws ExceptionHelper::Windows "Couldn't get module file name".
    static boost::filesystem::path Path(ModuleHandle module);
    static boost::filesystem::path ExecutablePath();

    // Appends, in ascending process-id order, the id of every process whose executable file name equals the
    // name exactly (case-sensitive). Returns 0, or the error when the process list cannot be read.
    static std::uint32_t FindByName(const std::wstring& name, std::vector<std::uint32_t>& ids);

    // The identity of a running process; empty when the process is gone or may not be inspected by the caller.
    static Token OpenToken(std::uint32_t pid);

    // The login session a process belongs to; empty when none or unknown.
    static std::string SessionId(std::uint32_t pid);

    // Starts a program as the caller. The command line is the path in double quotes followed, when the
    // arguments are not empty, by a blank and the arguments; it is split into arguments by the Windows
    // quoting rules, never handed to a shell. Not waiting returns the new process id; waiting returns the
    // exit code (128 plus the signal number for a program killed by a signal). A program that needs
    // administrator rights fails to start for a caller that is not root, as it would without elevation.
    // Throws ExceptionHelper::Windows "Couldn't create process"; a failed wait throws too.
    static std::uint32_t Spawn(const boost::filesystem::path& path, const std::wstring& arguments, bool wait,
                               ProcessInformationPtr* information = nullptr);
    static std::uint32_t Launch(const boost::filesystem::path& path, const std::wstring& arguments = std::wstring());
    // Starts a program as Launch does and watches it for at most `watch`: its exit code when it ended by then (as
    // Spawn's wait gives it), nothing when it still runs, and it is then left to run on, never a zombie of the
    // caller's. Throws as Spawn does; a watch that fails throws "Couldn't get process exit code".
    static std::optional<int> LaunchAndWatch(const boost::filesystem::path& path, const std::wstring& arguments,
                                             std::chrono::milliseconds watch);
    static std::uint32_t Run(const boost::filesystem::path& path, const std::wstring& arguments = std::wstring());
    static std::uint32_t SpawnWithoutInfo(const boost::filesystem::path& path, const std::wstring& arguments,
                                          bool wait = false);

    // Starts a program as the user of the token, no inherited descriptor and standard input and output on
    // /dev/null. Its environment is what a desktop program needs: HOME, USER and LOGNAME of the user, PATH
    // /usr/local/bin:/usr/bin:/bin, and of the token's environment only DISPLAY, WAYLAND_DISPLAY,
    // XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, XDG_STATE_HOME, LANG and LC_*. Only root may start a program as
    // another user.
    static std::uint32_t SpawnAsUser(const Token& token, const boost::filesystem::path& path,
                                     const std::wstring& arguments, bool wait);
    // The same for a program file the caller holds open: the descriptor's file is what runs, the path only
    // names it in the command line. Only a binary can be started so, not a script.
    static std::uint32_t SpawnAsUser(const Token& token, const boost::filesystem::path& path,
                                     const std::wstring& arguments, bool wait, int executable);
    // The same for the user of a login session, whose identity is taken from the session's shell process.
    static std::uint32_t SpawnAsUser(const std::string& sessionId, const boost::filesystem::path& path,
                                     const std::wstring& arguments, bool wait);

    // Starts a program whose wait the calling boost thread's interruption ends: the wait is polled once a
    // second; on interruption the child is killed when terminate is set (else left running, and reaped by a
    // helper thread when it ends), and the interruption propagates as boost::thread_interrupted (never as an
    // exit code).
    static std::uint32_t SpawnWithInterruption(const boost::filesystem::path& path, const std::wstring& arguments,
                                               bool wait, bool terminate);

    // Waits without limit for any process to end; returns at once when the id does not exist.
    // Throws ExceptionHelper::Windows "Couldn't open process" for any other failure.
    static void Join(std::uint32_t pid);

    // Kills every process FindByName gives for the name; failures are skipped.
    static void TerminateByName(const std::wstring& name);

    // Opens with the shell (xdg-open here) on a helper thread and waits for its answer; throws
    // ExceptionHelper::Windows ("Couldn't open <target>: <reason>", the errno as its ErrorInfo) when the shell
    // could not hand it on.
    static void ShellOpen(void* owner, const std::wstring& target);
    // Starts a program with administrator rights; false, with the error text when asked, on failure.
    static bool RunAsAdministrator(const std::wstring& path, const std::wstring& parameters,
                                   std::wstring* error = nullptr);

    // The creation time (UTC) of a process, and of the running one.
    // Throws ExceptionHelper::Windows "GetProcessTimes failed, couldn't get creation time ".
    static boost::posix_time::ptime CreationTime(std::uint32_t pid);
    static boost::posix_time::ptime CurrentCreationTime();
};

}  // namespace ProcessHelper
