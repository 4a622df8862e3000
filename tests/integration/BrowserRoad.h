#pragma once

#include "PlatformProcesses/Processes.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the tests that drive a program's browser view with chromium share: the started programs, the folders the view
// and the browser need, and a script of the browser test run to its end.
namespace IntegrationTests {

// A program the test started, stopped by its pid however the test ends: asked to end, then killed.
class StartedProcess {
  public:
    explicit StartedProcess(Platform::Processes::Child child) : child_(std::move(child)) {}
    ~StartedProcess() { Stop(); }
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    pid_t Pid() const { return child_.Pid(); }
    // Waits at most `limit` for the program's own end; its exit code, or nothing while it still runs.
    std::optional<int> WaitFor(std::chrono::milliseconds limit);
    // Sends SIGTERM, and SIGKILL when the program has not ended ten seconds later; the exit code.
    int Stop();

  private:
    Platform::Processes::Child child_;
    bool ended_ = false;
    int code_ = -1;
};

// The skin storage reads only files that are no links, so the copy's skin folders (the desktop's and the tray's) get
// copies of the built pages in place of the links CopyInstallTree made.
void CopySkin(const boost::filesystem::path& installFolder);

// A program with the test's environment and these changes; its output goes to the test's own.
Platform::Processes::Child StartShowingOutput(const std::string& program, const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environmentChanges);

// The program as `nobody`, in nobody's own group alone, with the test's environment and these changes (a second
// user's desktop in the roads that walk as another user).
Platform::Processes::Child StartAsNobody(const boost::filesystem::path& program,
                                         const std::vector<std::string>& environmentChanges);

// Hands the folder and everything in it (or a file) to `nobody`.
void GiveToNobody(const boost::filesystem::path& folder);

// Node.js, found on the PATH.
Platform::Processes::Child StartNode(std::vector<std::string> arguments,
                                     const std::vector<std::string>& environmentChanges);

// What a browser test needs of the machine (chromium, Node.js 20, the packages installed in `browserTestFolder`), as
// one line naming what is missing; empty when all is there. The tests fail on it, never skip: a machine without them
// does not run the browser tests.
std::string MissingPrerequisite(const boost::filesystem::path& browserTestFolder);

// What a program with the browser view and chromium need in the test's temporary folder: the program's runtime
// folder (its lock and the view's address file) and the browser's home, cache and temporary profile.
struct ViewFolders {
    explicit ViewFolders(const boost::filesystem::path& base);

    // The program's view on a free loopback port, its address file in the runtime folder.
    std::vector<std::string> ProgramEnvironment() const;

    const boost::filesystem::path runtime;
    const boost::filesystem::path browserHome;
};

// The program (a desktop) as `nobody` with its view on these folders: nobody's runtime folder and a home of its own
// beside it are handed to nobody, the browser's folders stay root's.
Platform::Processes::Child StartViewAsNobody(const boost::filesystem::path& program, const ViewFolders& folders);

// The view's address file of the started program, once written; fails when the program ended first or wrote none
// within 20 s.
::testing::AssertionResult WaitForAddressFile(StartedProcess& program, const ViewFolders& folders,
                                              boost::filesystem::path& file);

// What the test does for a script's request (its name, "restart-service" say), and the answer the script reads: "ok"
// and what it may check, or what went wrong.
using RequestAnswer = std::function<std::string(const std::string& request)>;

// The folder a script writes its requests to ("<n>-<name>.request"), and the test's answers ("<n>-<name>.answer"),
// each written whole under another name first and then renamed, so neither side reads half a file.
struct ScriptRequests {
    boost::filesystem::path folder;
    RequestAnswer answer;
};

// Runs a script of the browser test (in `browserTestFolder`) on the view's address file (not the address: the token
// stays off the command line) and the arguments after it, and waits for its end until the deadline (at least 10 s),
// answering its requests meanwhile when `requests` says where they come; its exit code, or nothing when it did not
// end in time.
std::optional<int> RunScript(const boost::filesystem::path& browserTestFolder, const std::string& script,
                             const ViewFolders& folders, const boost::filesystem::path& addressFile,
                             const std::vector<std::string>& arguments, std::chrono::steady_clock::time_point deadline,
                             const std::optional<ScriptRequests>& requests = std::nullopt);

}  // namespace IntegrationTests
