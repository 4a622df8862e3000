#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformHelpers/ProcessHelper/SpawnWithSettings.h"

#include "ExceptionHelper/Exception.h"
#include "PlatformProcesses/Processes.h"
#include "PlatformShell/Shell.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace ProcessHelper {

// Keeps a waited-for child while the caller holds it, as the process handles were held.
class ProcessInformation {
  public:
    Platform::Processes::Child child;
};

namespace {

constexpr std::size_t MaximumCommandLine = 260;

std::string CommandLine(const boost::filesystem::path& path, const std::wstring& arguments) {
    std::string commandLine = "\"" + path.string() + "\"";
    if (!arguments.empty()) commandLine += " " + StringHelper::ToNarrow(arguments);
    return commandLine;
}

Platform::Processes::StartRequest Request(const boost::filesystem::path& path, const std::wstring& arguments) {
    Platform::Processes::StartRequest request;
    request.program = path.string();
    request.arguments = Platform::Processes::SplitCommandLine(CommandLine(path, arguments));
    return request;
}

[[noreturn]] void ThrowCreateFailed(int error) {
    BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create process", error));
}

std::uint32_t StartAndMaybeWait(const Platform::Processes::StartRequest& prepared, bool wait,
                                ProcessInformationPtr* information) {
    Platform::Processes::StartRequest request = prepared;
    request.detached = !wait;
    auto holder = boost::make_shared<ProcessInformation>();
    if (information) *information = holder;
    if (!Platform::Processes::Start(request, holder->child)) ThrowCreateFailed(errno);
    if (!wait) return static_cast<std::uint32_t>(holder->child.Pid());
    int exitCode = 0;
    if (!holder->child.Wait(exitCode))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get process exit code"));
    return static_cast<std::uint32_t>(exitCode);
}

// What a desktop program needs of the session's environment: its display, bus, run-time folder, the state folder it
// logs in (the user's own, which the user's other programs log in too) and language. Nothing else passes (no LD_*
// variable, no PATH of the session's choosing): the session's process may belong to anyone, and what it carries must
// not decide how the started program loads or what it runs.
bool IsDesktopVariable(const std::string& name) {
    static const char* const passed[] = {
        "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "XDG_STATE_HOME", "LANG"};
    for (const char* kept : passed)
        if (name == kept) return true;
    return name.rfind("LC_", 0) == 0 && name.size() > 3;
}

// The identity comes from the user database, the search path is fixed, the rest is the session's desktop part.
std::vector<std::string> UserEnvironment(const Credentials& credentials) {
    std::vector<std::string> environment;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(credentials.uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return environment;
    for (const std::string& entryText : credentials.environment) {
        const std::size_t equals = entryText.find('=');
        if (equals != std::string::npos && IsDesktopVariable(entryText.substr(0, equals)))
            environment.push_back(entryText);
    }
    environment.push_back(std::string("HOME=") + found->pw_dir);
    environment.push_back(std::string("USER=") + found->pw_name);
    environment.push_back(std::string("LOGNAME=") + found->pw_name);
    environment.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    return environment;
}

}  // namespace

boost::filesystem::path Process::Path(ModuleHandle module) {
    const auto path = Platform::Processes::ModulePath(module);
    if (!path) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get module file name"));
    return *path;
}

boost::filesystem::path Process::ExecutablePath() { return Path(nullptr); }

std::uint32_t Process::FindByName(const std::wstring& name, std::vector<std::uint32_t>& ids) {
    std::vector<std::uint32_t> all;
    if (!Platform::Processes::ListProcessIds(all)) return static_cast<std::uint32_t>(errno);
    const std::string wanted = StringHelper::ToNarrow(name);
    for (std::uint32_t pid : all)
        if (Platform::Processes::ExecutableName(pid) == wanted) ids.push_back(pid);
    return 0;
}

Token Process::OpenToken(std::uint32_t pid) {
    auto credentials = Platform::Processes::ReadCredentials(pid);
    if (!credentials) return Token();
    return boost::make_shared<const Credentials>(std::move(*credentials));
}

std::string Process::SessionId(std::uint32_t pid) { return Platform::Processes::SessionId(pid); }

std::uint32_t Process::Spawn(const boost::filesystem::path& path, const std::wstring& arguments, bool wait,
                             ProcessInformationPtr* information) {
    if (::geteuid() != 0 && Platform::Processes::RequiresAdministrator(path.string())) {
        if (information) *information = boost::make_shared<ProcessInformation>();
        // As an unelevated start of such a program fails, so callers reach their run-as-administrator path.
        ThrowCreateFailed(EACCES);
    }
    return StartAndMaybeWait(Request(path, arguments), wait, information);
}

std::uint32_t Process::Launch(const boost::filesystem::path& path, const std::wstring& arguments) {
    return Spawn(path, arguments, false);
}

std::optional<int> Process::LaunchAndWatch(const boost::filesystem::path& path, const std::wstring& arguments,
                                           std::chrono::milliseconds watch) {
    if (::geteuid() != 0 && Platform::Processes::RequiresAdministrator(path.string())) ThrowCreateFailed(EACCES);
    Platform::Processes::Child child;
    if (!Platform::Processes::Start(Request(path, arguments), child)) ThrowCreateFailed(errno);
    int exitCode = 0;
    if (child.WaitFor(watch, exitCode)) return exitCode;
    const int error = errno;
    Platform::Processes::Abandon(std::move(child));
    if (error != ETIMEDOUT && error != EAGAIN)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get process exit code", error));
    return std::nullopt;
}

std::uint32_t Process::Run(const boost::filesystem::path& path, const std::wstring& arguments) {
    return Spawn(path, arguments, true);
}

std::uint32_t Process::SpawnWithoutInfo(const boost::filesystem::path& path, const std::wstring& arguments, bool wait) {
    return Spawn(path, arguments, wait);
}

std::uint32_t Process::SpawnAsUser(const Token& token, const boost::filesystem::path& path,
                                   const std::wstring& arguments, bool wait) {
    return SpawnAsUser(token, path, arguments, wait, -1);
}

std::uint32_t Process::SpawnAsUser(const Token& token, const boost::filesystem::path& path,
                                   const std::wstring& arguments, bool wait, int executable) {
    return SpawnAsUserWithSettings(token, path, arguments, wait, executable, std::vector<std::string>());
}

std::uint32_t SpawnAsUserWithSettings(const Token& token, const boost::filesystem::path& path,
                                      const std::wstring& arguments, bool wait, int executable,
                                      const std::vector<std::string>& settings) {
    if (!token) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Failed to DuplicateTokenEx", EINVAL));
    const std::string commandLine = CommandLine(path, arguments);
    if (commandLine.size() > MaximumCommandLine)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("command line length > MAX_PATH"));
    std::vector<std::string> environment = UserEnvironment(*token);
    if (environment.empty())
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Failed to CreateEnvironmentBlock", ENOENT));
    environment.insert(environment.end(), settings.begin(), settings.end());

    Platform::Processes::StartRequest request = Request(path, arguments);
    Platform::Processes::Credentials user;
    user.uid = token->uid;
    user.gid = token->gid;
    user.groups = token->groups;
    request.user = user;
    request.environment = std::move(environment);
    request.detachStandardStreams = true;
    request.executable = executable;
    return StartAndMaybeWait(request, wait, nullptr);
}

std::uint32_t Process::SpawnAsUser(const std::string& sessionId, const boost::filesystem::path& path,
                                   const std::wstring& arguments, bool wait) {
    std::vector<std::uint32_t> all;
    Token token;
    if (!sessionId.empty() && Platform::Processes::ListProcessIds(all)) {
        for (std::uint32_t pid : all) {
            if (Platform::Processes::SessionId(pid) != sessionId) continue;
            token = OpenToken(pid);
            if (token && token->uid != 0) break;
            token.reset();
        }
    }
    if (!token) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Failed to WTSQueryUserToken", ENOENT));
    return SpawnAsUser(token, path, arguments, wait);
}

std::uint32_t Process::SpawnWithInterruption(const boost::filesystem::path& path, const std::wstring& arguments,
                                             bool wait, bool terminate) {
    auto information = boost::make_shared<ProcessInformation>();
    Platform::Processes::StartRequest request = Request(path, arguments);
    request.detached = !wait;
    if (!Platform::Processes::Start(request, information->child)) ThrowCreateFailed(errno);
    if (!wait) return static_cast<std::uint32_t>(information->child.Pid());

    for (;;) {
        if (boost::this_thread::interruption_requested()) {
            if (terminate) {
                information->child.Kill();
                int ignored = 0;
                information->child.Wait(ignored);
            } else {
                // Left running; someone must still collect its end.
                Platform::Processes::Abandon(std::move(information->child));
            }
            // The owner asked this thread to stop: that is not the program's result.
            throw boost::thread_interrupted();
        }
        int exitCode = 0;
        if (information->child.WaitFor(std::chrono::milliseconds(1000), exitCode))
            return static_cast<std::uint32_t>(exitCode);
        if (errno != 0 && errno != EAGAIN && errno != EINTR && errno != ETIMEDOUT)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't get process exit code"));
    }
}

void Process::Join(std::uint32_t pid) {
    if (!Platform::Processes::WaitForExit(pid))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't open process"));
}

void Process::TerminateByName(const std::wstring& name) {
    std::vector<std::uint32_t> ids;
    FindByName(name, ids);
    for (std::uint32_t pid : ids) Platform::Processes::Kill(pid);
}

void Process::ShellOpen(void* /*owner*/, const std::wstring& target) {
    const std::string narrow = StringHelper::ToNarrow(target);
    int result = 0;
    boost::thread opener([narrow, &result] { result = Platform::Shell::Current()->Open(narrow); });
    opener.join();
    if (result != 0)
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Windows("Couldn't open " + narrow + ": " + std::strerror(result), result));
}

bool Process::RunAsAdministrator(const std::wstring& path, const std::wstring& parameters, std::wstring* error) {
    int result = 0;
    boost::thread starter([&] {
        // The parameters are one command-line text; split them as the started program would.
        std::vector<std::string> arguments =
            Platform::Processes::SplitCommandLine("\"\" " + StringHelper::ToNarrow(parameters));
        arguments.erase(arguments.begin());
        result = Platform::Shell::Current()->RunAsAdministrator(StringHelper::ToNarrow(path), arguments);
    });
    starter.join();
    if (result == 0) return true;
    if (error)
        *error = L"Couldn't run as administrator. Path: " + path + L". Error: " + StringHelper::IntToWide(result);
    return false;
}

boost::posix_time::ptime Process::CreationTime(std::uint32_t pid) {
    const auto started = Platform::Processes::StartTimeMicroseconds(pid);
    if (!started)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("GetProcessTimes failed, couldn't get creation time "));
    return boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1)) + boost::posix_time::microseconds(*started);
}

boost::posix_time::ptime Process::CurrentCreationTime() { return CreationTime(static_cast<std::uint32_t>(::getpid())); }

}  // namespace ProcessHelper
