#include "InstalledService.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneTestSupport/RunRoot.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "CryptHelper/MD5.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformServiceManager/InstalledServices.h"
#include "PlatformServiceManager/ServiceControlManager.h"
#include "PlatformServiceManager/ServiceStatus.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace IntegrationTests {

namespace fs = boost::filesystem;

const fs::path InstallFolderName = fs::path("Corvane") / "11";
const fs::path AntimalwareDefinitions = fs::path("Antimalware Engine") / "3.0.129.0" / "definitions";

namespace {

bool IsProgram(const fs::path& file) {
    const fs::file_status status = fs::symlink_status(file);
    return fs::is_regular_file(status) && (status.permissions() & fs::owner_exe) &&
           file.filename().string().find(".so") == std::string::npos;
}

}  // namespace

int ConnectLocal(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

pid_t PeerPid(const std::string& path) {
    const int fd = ConnectLocal(path);
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const bool read = fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
    if (fd >= 0) ::close(fd);
    return read ? credentials.pid : 0;
}

std::size_t ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

void CopyInstallTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (fs::recursive_directory_iterator entry(from), end; entry != end; ++entry) {
        const fs::path relative = fs::relative(entry->path(), from);
        const fs::path target = to / relative;
        if (fs::is_directory(fs::symlink_status(entry->path()))) {
            fs::create_directories(target);
            if (entry->path().filename() == "definitions") {
                for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(target / location);
                entry.disable_recursion_pending();
            }
        } else if (IsProgram(entry->path()) || entry->path().filename() == "detection.xml" ||
                   entry->path().extension() == ".sig") {
            // The OEM uninstall library reads its description file only when it is no link, and a program's
            // signature is never read through one.
            fs::copy_file(entry->path(), target);
        } else {
            fs::create_symlink(entry->path(), target);
        }
    }
}

const char PhishingMarker[] = "corvane-test-phishing-kit";

void WriteWebProtectionData(const fs::path& installRoot) {
    CorvaneTestSupport::WriteFile(
        installRoot / "Online Threats Engine" / "3.0.1.23" / "definitions" / "loc1" / "phishing_sig" / "phishing.list",
        std::string("content ") + PhishingMarker + "\n");
    CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
        CorvaneDefinitionsUpdater::ComponentType::AntiPhishing, CorvaneCommon::DefinitionsLocationType::loc1);
    const fs::path options = CorvaneCommon::DataFolder() / "Options";
    fs::create_directories(options);
    std::string listed = CryptHelper::MD5::GetHash(L"http://127.0.0.1/listed");
    std::transform(listed.begin(), listed.end(), listed.begin(), [](unsigned char c) { return std::tolower(c); });
    sqlitepp::session urls((options / "MalwareUrls.db").string());
    urls.exec("create table if not exists hashes(id text primary key, insert_time datetime default current_timestamp)");
    urls.exec("insert into hashes(id) values('" + listed + "')");
}

std::size_t SocketCount() {
    const char* variable = std::getenv("CORVANE_RPC_DIR");
    if (!variable) return 0;
    const fs::path folder = variable;
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::count_if(
        fs::directory_iterator(folder), fs::directory_iterator(),
        [](const fs::directory_entry& entry) { return fs::status(entry.path()).type() == fs::socket_file; }));
}

int OpenError(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    ::close(descriptor);
    return 0;
}

pid_t ProcessOf(const fs::path& program) {
    for (fs::directory_iterator entry("/proc"), end; entry != end; ++entry) {
        const std::string name = entry->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        boost::system::error_code error;
        const fs::path executable = fs::read_symlink(entry->path() / "exe", error);
        if (!error && executable == program) return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

bool WaitForCallbackRecorded(pid_t service, pid_t program, const std::string& signal, std::size_t count,
                             std::chrono::milliseconds limit) {
    return WaitForServiceLine(service,
                              L"Callback connection of process " + std::to_wstring(program) + L" recorded for " +
                                  std::wstring(signal.begin(), signal.end()),
                              count, limit);
}

bool WaitForServiceLine(pid_t service, const std::wstring& text, std::size_t count, std::chrono::milliseconds limit) {
    return CorvaneTestSupport::PollUntil(
        [&] {
            const std::vector<ServiceProgramsTestSupport::LogEntry> log =
                ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", service);
            return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& entry) {
                       return entry.message.find(text) != std::wstring::npos;
                   })) >= count;
        },
        limit);
}

bool WaitUntilServiceRuns(const fs::path& installFolder) {
    namespace Manager = Platform::ServiceManager;
    const Manager::ServiceControlManager manager(installFolder.string(), Manager::RuntimeFolder());
    const std::optional<Manager::InstalledService> installed = Manager::FindInstalledServiceByProgram("CorvaneService");
    std::optional<Manager::ServiceHandle> service;
    if (!installed || manager.OpenService(installed->name, service) != 0) return false;
    std::uint32_t state = Manager::StateStopped;
    ServiceProgramsTestSupport::WaitUntil([&] {
        return service->QueryState(state) != 0 || state == Manager::StateRunning || state == Manager::StateStopped;
    });
    return state == Manager::StateRunning;
}

pid_t PidFileLockHolder(const char* pidFile) {
    const int file = ::open(pidFile, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(file, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    // The service's lock names no process: the holder is the id it wrote into the file (system calls alone, for
    // the watcher that runs this in a fork).
    char text[24] = {};
    const ssize_t got = held ? ::pread(file, text, sizeof text - 1, 0) : 0;
    ::close(file);
    if (!held) return 0;
    if (lock.l_pid > 0) return lock.l_pid;
    pid_t pid = 0;
    for (ssize_t at = 0; at < got && text[at] >= '0' && text[at] <= '9'; ++at) pid = pid * 10 + (text[at] - '0');
    return pid;
}

namespace {

// What the watcher runs once the test has ended, with no more than system calls: it is a fork of a process with
// threads, so nothing may take a lock another thread held (the allocator, the logger). Every path is made before.
struct Watch {
    char pidFile[PATH_MAX];
    char program[PATH_MAX];
};

// Formats "/proc/<pid>/exe" into the buffer without the C library's formatting.
void ProgramLink(pid_t pid, char (&link)[64]) {
    char digits[24];
    int count = 0;
    for (unsigned long value = static_cast<unsigned long>(pid); value != 0 || count == 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    const char head[] = "/proc/";
    std::size_t at = 0;
    for (const char c : std::string_view(head)) link[at++] = c;
    while (count > 0) link[at++] = digits[--count];
    for (const char c : std::string_view("/exe")) link[at++] = c;
    link[at] = '\0';
}

// The process that holds the pid file's lock while it runs the watched program, 0 when there is none.
pid_t WatchedService(const Watch& watch) {
    const pid_t holder = PidFileLockHolder(watch.pidFile);
    if (holder <= 0) return 0;
    char link[64];
    ProgramLink(holder, link);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) return 0;
    target[length] = '\0';
    return std::strcmp(target, watch.program) == 0 ? holder : 0;
}

[[noreturn]] void WatchUntilTheTestEnds(int pipe, const Watch& watch) {
    char byte = 0;
    while (::read(pipe, &byte, 1) < 0 && errno == EINTR) {
    }
    const pid_t pid = WatchedService(watch);
    if (pid <= 0) ::_exit(0);
    // Pinned first, then checked again: the number could have gone to another process meanwhile.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0 || WatchedService(watch) != pid) ::_exit(0);
    ::syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0);
    pollfd ended{process, POLLIN, 0};
    if (::poll(&ended, 1, 60000) == 0) ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    ::_exit(0);
}

}  // namespace

ServiceEndsWithTest::ServiceEndsWithTest(const fs::path& installFolder) {
    namespace Manager = Platform::ServiceManager;
    const std::optional<Manager::InstalledService> installed = Manager::FindInstalledServiceByProgram("CorvaneService");
    boost::system::error_code error;
    const fs::path program = fs::canonical(installFolder / "CorvaneService", error);
    const std::string pidFile = Manager::RuntimeFolder() + "/" + (installed ? installed->name : "") + ".pid";
    Watch watch{};
    if (!installed || error || pidFile.size() >= sizeof watch.pidFile || program.size() >= sizeof watch.program) {
        ADD_FAILURE() << "no service of " << installFolder << " to watch";
        return;
    }
    std::memcpy(watch.pidFile, pidFile.c_str(), pidFile.size() + 1);
    std::memcpy(watch.program, program.c_str(), program.size() + 1);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the service's watcher";
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The watcher is the child's child, which the init process takes over once the child has ended.
        if (::fork() != 0) ::_exit(0);
        ::setsid();
        ::dup2(ends[0], 3);
        ::syscall(SYS_close_range, 4u, ~0u, 0u);
        WatchUntilTheTestEnds(3, watch);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        ADD_FAILURE() << "no watcher for the service";
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    held_ = ends[1];
}

ServiceEndsWithTest::~ServiceEndsWithTest() {
    if (held_ >= 0) ::close(held_);
}

RunningService::RunningService(fs::path installFolder)
    : installFolder_(std::move(installFolder)), watch_(installFolder_) {
    started_ =
        ServiceProgramsTestSupport::RunProgram(installFolder_ / "CorvaneServiceHelper", {"--service-start"}) == 0;
    running_ = started_ && WaitUntilServiceRuns(installFolder_);
}

RunningService::~RunningService() {
    if (!started_) return;
    EXPECT_EQ(ServiceProgramsTestSupport::RunProgram(installFolder_ / "CorvaneServiceHelper", {"--service-stop"}), 0);
    EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([] { return SocketCount() == 0; }))
        << SocketCount() << " sockets left";
}

std::vector<std::string> UsersEnvironment(uid_t uid, gid_t gid, std::vector<std::string> changes) {
    const bool named = std::any_of(changes.begin(), changes.end(),
                                   [](const std::string& change) { return change.rfind("XDG_STATE_HOME=", 0) == 0; });
    if (!named) changes.push_back("XDG_STATE_HOME=" + CorvaneTestSupport::StateHomeFor(uid, gid));
    return ServiceProgramsTestSupport::Environment(changes);
}

namespace {

// The texts' pointers as exec takes them, ending in a null pointer; the texts must outlive them.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

int RunProgramAsNobody(const std::vector<std::string>& words, std::string* output,
                       const std::vector<gid_t>& moreGroups) {
    return RunProgramAsUser("nobody", words, output, moreGroups);
}

int RunProgramAsUser(const std::string& user, const std::vector<std::string>& words, std::string* output,
                     const std::vector<gid_t>& moreGroups) {
    const struct passwd* account = ::getpwnam(user.c_str());
    if (!account || words.empty()) return -1;
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    std::vector<gid_t> groups{gid};
    groups.insert(groups.end(), moreGroups.begin(), moreGroups.end());
    std::vector<std::string> copy = words;
    const std::vector<char*> argv = Pointers(copy);
    std::vector<std::string> environment = UsersEnvironment(uid, gid);
    const std::vector<char*> envp = Pointers(environment);
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet < 0 || ::dup2(channel[1], STDOUT_FILENO) < 0 || ::dup2(quiet, STDERR_FILENO) < 0) ::_exit(125);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(channel[1]);
    std::string read;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        read.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    if (output) *output = read;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> LinesOfProgramAsNobody(const std::vector<std::string>& words) {
    std::string output;
    EXPECT_EQ(RunProgramAsNobody(words, &output), 0) << (words.size() > 1 ? words[1] : std::string());
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string NobodysGroupName() {
    const struct passwd* nobody = ::getpwnam("nobody");
    const struct group* group = nobody ? ::getgrgid(nobody->pw_gid) : nullptr;
    return group ? std::string(group->gr_name) : std::string();
}

bool NobodyMayRun(const fs::path& program) { return UserMayRun("nobody", program); }

bool UserMayRun(const std::string& user, const fs::path& program) {
    if (::geteuid() != 0) return false;
    const struct passwd* account = ::getpwnam(user.c_str());
    if (!account) return false;
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::_exit(::access(program.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::thread ReadLines(int fd, Received& received) {
    return std::thread([fd, &received] {
        FILE* file = ::fdopen(fd, "r");
        char* line = nullptr;
        std::size_t size = 0;
        ssize_t length = 0;
        while (file && (length = ::getline(&line, &size, file)) > 0) {
            std::string text(line, static_cast<std::size_t>(length));
            if (!text.empty() && text.back() == '\n') text.pop_back();
            received.Add(text);
        }
        std::free(line);
        if (file) std::fclose(file);
    });
}

NobodyProgram::NobodyProgram(const char* program, std::vector<std::string> arguments, const char* user) {
    int out[2];
    int in[2];
    if (::pipe(out) != 0) return;
    if (::pipe(in) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    const struct passwd* nobody = ::getpwnam(user);
    const uid_t uid = nobody ? nobody->pw_uid : 0;
    const gid_t gid = nobody ? nobody->pw_gid : 0;
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = UsersEnvironment(uid, gid);
    const std::vector<char*> envp = Pointers(environment);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        if (!nobody || ::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        ::execve(program, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    reader_ = ReadLines(out[0], received);
}

NobodyProgram::~NobodyProgram() { End(); }

void NobodyProgram::End() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0) {
        int status = 0;
        if (!ServiceProgramsTestSupport::WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; },
                                                   std::chrono::seconds(20))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
}

bool MarkPinSetUpCompleted() {
    namespace Kernel = CorvaneServiceKernel;
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcPinCode> pin(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcPinCode>()));
    if (!IdentifiedOnceServed(pin, L"InstalledServiceTestSupport")) return false;
    try {
        // With a PIN stored the setter needs a confirmed session: the test left one, and the set-up would be a
        // migration, which it did not mean to skip.
        if (pin.PinCodeExists()) return false;
        pin.PinSetupCompleted(true);
        return pin.PinSetupCompleted();
    } catch (const RCF::RemoteException& e) {
        return e.getErrorId() == RCF::RcfError_FeatureNotAvailable;
    } catch (const RCF::Exception&) {
        return false;
    }
}

}  // namespace IntegrationTests
