#pragma once

#include "RCF/Exception.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <sys/types.h>

// The real service run from a copy of the install tree, for the tests that go through the installed programs.
namespace IntegrationTests {

// Where a copy of the install tree keeps the service's programs, and the anti-malware engine's definitions.
extern const boost::filesystem::path InstallFolderName;
extern const boost::filesystem::path AntimalwareDefinitions;

// A copy of the install tree for one test alone. The programs are copied: a program finds the install folder,
// and from it the engine folders, through its own path, which a link would lead back into the build tree. So is
// the OEM uninstall library's description file, which is never read through a link. The other libraries and data
// files are links to the built ones. The definitions folders start empty, so what the test puts there reaches no
// other test and leaves the build tree as it was.
void CopyInstallTree(const boost::filesystem::path& from, const boost::filesystem::path& to);

// What the web protection module needs to start in a copy of the install tree (made with its anti-malware
// definitions) and the run's data folder: the anti-phishing list, holding the page content `PhishingMarker`, with
// its definitions location, and one malware address, http://127.0.0.1/listed.
extern const char PhishingMarker[];
void WriteWebProtectionData(const boost::filesystem::path& installRoot);

// The sockets in the test's socket folder.
std::size_t SocketCount();

// 0 when the file opens for reading, else the errno of its open: EPERM where on-access scanning refuses it.
int OpenError(const boost::filesystem::path& file);

// A connection to the local socket at `path`; -1 when none can be made.
int ConnectLocal(const std::string& path);
// The process that serves the local socket at `path` (its peer credentials), 0 when none answers.
pid_t PeerPid(const std::string& path);
// The resident memory of the process, 0 when it cannot be read.
std::size_t ResidentBytes(pid_t pid);
// The process running the program at that path, 0 when none does.
pid_t ProcessOf(const boost::filesystem::path& program);

// Waits until the service process `service` has recorded `count` callback connections of the process `program`
// for the callback interface `signal` ("IRpcScannerSignal"), as its log tells; false when it had not within the
// limit. The service answers the request for a callback connection before it records the connection on the
// connection's thread, so a test that acts at once (starts an update, asks for a check) could raise events that
// miss it.
bool WaitForCallbackRecorded(pid_t service, pid_t program, const std::string& signal, std::size_t count = 1,
                             std::chrono::milliseconds limit = std::chrono::seconds(60));
// Waits until the service process `service` has logged `count` lines that contain `text`: what it did on a thread of
// its own, where no answer tells it (a pass that found nothing to do); false when it had not within the limit.
bool WaitForServiceLine(pid_t service, const std::wstring& text, std::size_t count = 1,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));

// Identifies the client as this process running `program` once the service answers on its interface (the socket
// appears when the service binds it and answers once it listens); false when it has not within a minute.
template <class Client>
bool IdentifiedOnceServed(Client& client, const std::wstring& program = L"/opt/corvane/CorvaneDesktop") {
    return ServiceProgramsTestSupport::WaitUntil([&] {
        try {
            client.Identify(static_cast<std::uint32_t>(::getpid()), program);
            return true;
        } catch (const RCF::Exception&) {
            return false;
        }
    });
}

// Marks the PIN lock's first set-up completed through a client of the test's own, while no PIN is stored, so the
// service never opens the set-up light box over a desktop the test drives (it would, a minute after a desktop's
// first connection). Every test that runs a desktop or its page tree against the real service calls it first,
// once the service runs. True when marked, or when the service has no PIN lock to set up; false when the service
// did not answer within a minute, a PIN is stored already, or the call failed.
bool MarkPinSetUpCompleted();

// The test's environment with `changes` ("NAME=value", ServiceProgramsTestSupport::Environment) for a program the test
// starts as the user `uid`: unless the changes name one, its XDG_STATE_HOME is that user's state folder of the run
// (CorvaneTestSupport::StateHomeFor), so that the program's logs and crash reports stay below the run's root.
std::vector<std::string> UsersEnvironment(uid_t uid, gid_t gid, std::vector<std::string> changes = {});

// Runs a program (its path first) as `nobody`, in nobody's own group alone (and `moreGroups` beside it), with its
// standard error on /dev/null and its standard output in `output` when given; its exit status, -1 when it could not
// run.
int RunProgramAsNobody(const std::vector<std::string>& words, std::string* output = nullptr,
                       const std::vector<gid_t>& moreGroups = {});
// The same as the user of that name (a second user who is no administrator: daemon).
int RunProgramAsUser(const std::string& user, const std::vector<std::string>& words, std::string* output = nullptr,
                     const std::vector<gid_t>& moreGroups = {});
// What a program (its path first) run as `nobody` wrote, one line each; a failure of the test when it did not exit 0.
std::vector<std::string> LinesOfProgramAsNobody(const std::vector<std::string>& words);
// Whether `nobody` can run the program: the test runs as root and the program lies within nobody's reach.
bool NobodyMayRun(const boost::filesystem::path& program);
// The same for the user of that name.
bool UserMayRun(const std::string& user, const boost::filesystem::path& program);
// The name of nobody's own group, for a test that makes it the administrators' group; empty when there is none.
std::string NobodysGroupName();

// Waits until the service installed in `installFolder` reports running: its start has served every interface by
// then, where the helper's start returns once the process has taken over, and an interface answering tells only of
// the interfaces served before it. False when it reported stopped (its start failed) or still had not within a
// minute.
bool WaitUntilServiceRuns(const boost::filesystem::path& installFolder);

// The process holding the record lock of a service's pid file (0 when none does, or there is no such file): the
// running service, as its helper sees it. Made of system calls alone, so a forked watcher may call it.
pid_t PidFileLockHolder(const char* pidFile);

// Ends the service of an install folder once this test process has ended, when nothing stopped it: ctest ends a
// test at its time-out with SIGKILL, which no handler or destructor of the test sees, and the service, started
// detached by its helper, would run on as root. A watcher process outside the test's process tree (ctest ends the
// tree it knows) waits for the test's end on a pipe only the test holds, then ends the service that holds the
// install folder's pid-file lock while it runs that folder's program: SIGTERM, and SIGKILL after a minute. Made
// before the service is started; the watcher finds nothing to end after a test that stopped its service.
class ServiceEndsWithTest {
  public:
    explicit ServiceEndsWithTest(const boost::filesystem::path& installFolder);
    ~ServiceEndsWithTest();
    ServiceEndsWithTest(const ServiceEndsWithTest&) = delete;
    ServiceEndsWithTest& operator=(const ServiceEndsWithTest&) = delete;

  private:
    int held_ = -1;  // the pipe's end the watcher waits on to close
};

// Starts the service with its helper from an install folder, waits until it runs, and stops it however the test
// ends, so no service outlives its test run.
class RunningService {
  public:
    explicit RunningService(boost::filesystem::path installFolder);
    ~RunningService();
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    // Whether the helper started it and it then came to run.
    bool Started() const { return started_ && running_; }

  private:
    boost::filesystem::path installFolder_;
    ServiceEndsWithTest watch_;
    bool started_ = false;
    bool running_ = false;
};

// What a program received or wrote, one line at a time, in order; each wait gives up after a minute.
class Received {
  public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    bool WaitFor(const std::string& line) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience,
                                 [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
    }
    // The first line that starts with `prefix`, once there is one; empty when none came in time.
    std::string WaitForStart(const std::string& prefix) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::string found;
        changed_.wait_for(lock, Patience, [&] {
            for (const std::string& line : lines_)
                if (line.rfind(prefix, 0) == 0) found = line;
            return !found.empty();
        });
        return found;
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  private:
    static constexpr std::chrono::seconds Patience{60};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// A thread that hands every line read from `fd` to `received` until the writer closes it, then closes `fd`.
std::thread ReadLines(int fd, Received& received);

// The program at `program` run as `nobody` (or another user who is no administrator) with `arguments`, its lines read
// as they come; it ends when its standard input, the test's pipe, closes (End or the destructor), and is killed when
// it has not 20 s later.
class NobodyProgram {
  public:
    NobodyProgram(const char* program, std::vector<std::string> arguments, const char* user = "nobody");
    ~NobodyProgram();
    NobodyProgram(const NobodyProgram&) = delete;
    NobodyProgram& operator=(const NobodyProgram&) = delete;

    void End();
    // The program's process: the one that identifies itself to the service.
    pid_t Pid() const { return pid_; }

    Received received;

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::thread reader_;
};

}  // namespace IntegrationTests
