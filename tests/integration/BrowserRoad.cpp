/*
 * Starts the processes of a browser test and passes data between them through files. A program is
 * started with folders of its own and writes its address to a file named after its process id;
 * WaitForAddressFile waits for that file, and RunScript hands its path to a Node script that
 * drives the browser. While the script runs it may put numbered request files in a folder, which
 * the test answers from the same loop that watches for the script's end. StartedProcess keeps the
 * exit code, since a child can be waited for successfully just once.
 */
#include "BrowserRoad.h"

#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>

namespace IntegrationTests {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

// Once the child has been reaped the stored code is returned, so callers may ask again, as
// WaitForAddressFile does. No value means that the child is still running or was not started.
std::optional<int> StartedProcess::WaitFor(std::chrono::milliseconds limit) {
    if (ended_) return code_;
    if (child_.Pid() <= 0 || !child_.WaitFor(limit, code_)) return std::nullopt;
    ended_ = true;
    return code_;
}

// The check on the id matters: kill with 0 or a negative number would signal a whole group of
// processes, and the id of a child already reaped may belong to another process. SIGTERM gets ten
// seconds before SIGKILL, which cannot be caught, so the wait after it needs no limit.
int StartedProcess::Stop() {
    if (child_.Pid() <= 0 || ended_) return code_;
    ::kill(child_.Pid(), SIGTERM);
    if (!WaitFor(10s)) {
        ::kill(child_.Pid(), SIGKILL);
        ended_ = child_.Wait(code_);
    }
    return code_;
}

void CopySkin(const fs::path& installFolder) {
    for (const char* skin : {"CorvaneDesktopDefaultSkin", "CorvaneTrayDefaultSkin"}) {
        if (!fs::exists(installFolder / skin)) continue;
        for (fs::recursive_directory_iterator entry(installFolder / skin), end; entry != end; ++entry) {
            if (!fs::is_symlink(entry->path())) continue;
            const fs::path built = fs::read_symlink(entry->path());
            // The target has to be read before the link goes, and the link has to go before the
            // copy, since copy_file by default refuses a destination that exists. A relative
            // target would be looked up from the working directory, so the links need absolute
            // ones.
            fs::remove(entry->path());
            fs::copy_file(built, entry->path());
        }
    }
}

Platform::Processes::Child StartShowingOutput(const std::string& program, const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environmentChanges) {
    Platform::Processes::StartRequest request;
    request.program = program;
    request.arguments = {fs::path(program).filename().string()};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.environment = ServiceProgramsTestSupport::Environment(environmentChanges);
    Platform::Processes::Child child;
    // The failure is recorded and the child is returned all the same; StartedProcess looks at
    // Pid() before it waits or signals.
    if (!Platform::Processes::Start(request, child))
        ADD_FAILURE() << program << " could not be started: errno " << errno;
    return child;
}

Platform::Processes::Child StartNode(std::vector<std::string> arguments,
                                     const std::vector<std::string>& environmentChanges) {
    // env looks node up on the PATH, so no fixed place for it is needed.
    arguments.insert(arguments.begin(), "node");
    return StartShowingOutput("/usr/bin/env", arguments, environmentChanges);
}

// Reports the first thing that is missing, or an empty text when the test can run. The version
// script exits with 0 from major version 20 on: "18.19.0" gives 18 and so 1.
std::string MissingPrerequisite(const fs::path& browserTestFolder) {
    if (::access("/usr/bin/chromium", X_OK) != 0)
        return "/usr/bin/chromium is missing: install Debian's chromium (tools/install-dependencies does)";
    // env answers 127 for a program it does not find.
    const int node = ServiceProgramsTestSupport::RunProgram(
        "/usr/bin/env", {"node", "-e", "process.exit(Number(process.versions.node.split('.')[0]) >= 20 ? 0 : 1)"});
    if (node == 127) return "node is missing: the browser test needs Node.js 20 or later with npm";
    if (node != 0) return "node is older than 20: the browser test needs Node.js 20 or later";
    if (!fs::is_directory(browserTestFolder / "node_modules" / "playwright-core"))
        return (browserTestFolder / "node_modules").string() +
               " is missing: run npm ci there (tools/install-dependencies does)";
    return {};
}

ViewFolders::ViewFolders(const fs::path& base) : runtime(base / "runtime"), browserHome(base / "browser") {
    for (const fs::path& made : {runtime, browserHome / "home", browserHome / "cache", browserHome / "tmp"})
        fs::create_directories(made);
    // Owner only, as the XDG rules ask of a runtime directory.
    fs::permissions(runtime, fs::owner_all);
}

std::vector<std::string> ViewFolders::ProgramEnvironment() const {
    // Port 0 lets the kernel pick a free port, so the address is not known until the program has
    // written it down.
    return {"CORVANE_BROWSER_VIEW=127.0.0.1:0", "XDG_RUNTIME_DIR=" + runtime.string()};
}

::testing::AssertionResult WaitForAddressFile(StartedProcess& program, const ViewFolders& folders, fs::path& file) {
    if (program.Pid() <= 0) return ::testing::AssertionFailure() << "the program did not start";
    file = folders.runtime / ("browser-view-" + std::to_string(program.Pid()));
    const fs::path& written = file;
    // The wait ends early when the program exits, and an empty file does not count, as it may
    // exist before its content is written. Because of the early end, the exit has to be checked
    // once more afterwards.
    if (!ServiceProgramsTestSupport::WaitUntil(
            [&] { return program.WaitFor(0ms) || (fs::exists(written) && fs::file_size(written) > 0); }, 20s))
        return ::testing::AssertionFailure() << "no address file " << file;
    if (program.WaitFor(0ms))
        return ::testing::AssertionFailure() << "the program ended with " << *program.WaitFor(0ms);
    return ::testing::AssertionSuccess();
}

namespace {

constexpr char RequestEnding[] = ".request";

// Answers every request the script has written so far, oldest first (the names start with their number).
void AnswerRequests(const ScriptRequests& requests) {
    std::vector<fs::path> waiting;
    for (fs::directory_iterator entry(requests.folder), end; entry != end; ++entry)
        if (entry->path().extension() == RequestEnding) waiting.push_back(entry->path());
    // Compared as numbers, because by name "10-" would come before "2-". stoul stops at the dash
    // and throws if a name does not start with a digit.
    std::sort(waiting.begin(), waiting.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoul(a.filename().string()) < std::stoul(b.filename().string());
    });
    for (const fs::path& request : waiting) {
        // From "3-reload" the name is "reload". Without a dash, npos + 1 wraps to 0 and the whole
        // stem is the name.
        const std::string stem = request.stem().string();
        fs::remove(request);
        // "<n>-<name>": the name is what the test is asked to do.
        const std::string name = stem.substr(std::min(stem.size(), stem.find('-') + 1));
        const std::string answer = requests.answer(name);
        const fs::path written = requests.folder / (stem + ".answer.part");
        std::ofstream(written.string(), std::ios::binary | std::ios::trunc) << answer << '\n';
        // The answer appears under its final name only when complete: the stream above is closed
        // by then, and a rename within one folder is atomic.
        fs::rename(written, requests.folder / (stem + ".answer"));
    }
}

}  // namespace

std::optional<int> RunScript(const fs::path& browserTestFolder, const std::string& script, const ViewFolders& folders,
                             const fs::path& addressFile, const std::vector<std::string>& arguments,
                             std::chrono::steady_clock::time_point deadline,
                             const std::optional<ScriptRequests>& requests) {
    std::vector<std::string> command = {(browserTestFolder / script).string(), addressFile.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (requests) fs::create_directories(requests->folder);
    StartedProcess browser(StartNode(command, {"HOME=" + (folders.browserHome / "home").string(),
                                               "XDG_CACHE_HOME=" + (folders.browserHome / "cache").string(),
                                               "TMPDIR=" + (folders.browserHome / "tmp").string()}));
    // The script gets at least ten seconds, even if the deadline is nearer or has passed.
    const auto end = std::max(deadline, std::chrono::steady_clock::now() + 10s);
    if (!requests)
        return browser.WaitFor(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
    // Each round waits up to 100 ms for the script, then answers what has been written. The
    // answers run on this thread, so a slow one delays the look at the time limit.
    for (;;) {
        if (const std::optional<int> code = browser.WaitFor(100ms)) return code;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        AnswerRequests(*requests);
    }
}

Platform::Processes::Child StartAsNobody(const fs::path& program, const std::vector<std::string>& environmentChanges) {
    Platform::Processes::StartRequest request;
    request.program = program.string();
    request.arguments = {program.string()};
    request.detachStandardStreams = true;
    // Without the account request.user stays unset, and the check below then fails before Start,
    // so the program is not run as root instead. The group list holds nobody's own group alone, in
    // place of the test's.
    if (const struct passwd* nobody = ::getpwnam("nobody")) {
        Platform::Processes::Credentials user;
        user.uid = nobody->pw_uid;
        user.gid = nobody->pw_gid;
        user.groups = {nobody->pw_gid};
        request.user = user;
        request.environment = UsersEnvironment(nobody->pw_uid, nobody->pw_gid, environmentChanges);
    }
    Platform::Processes::Child child;
    EXPECT_TRUE(request.user && Platform::Processes::Start(request, child)) << program;
    return child;
}

Platform::Processes::Child StartViewAsNobody(const fs::path& program, const ViewFolders& folders) {
    const fs::path home = folders.runtime.parent_path() / "nobody-home";
    fs::create_directories(home);
    // Must come before the start: the runtime folder was made by the test's user for its owner
    // only, and the program has to write its address file there.
    GiveToNobody(folders.runtime);
    GiveToNobody(home);
    std::vector<std::string> environment = folders.ProgramEnvironment();
    environment.push_back("HOME=" + home.string());
    return StartAsNobody(program, environment);
}

// Takes a single file or a whole folder, and does nothing if there is no such account. A failed
// chown is reported with its path and the rest still goes on.
void GiveToNobody(const fs::path& folder) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return;
    const auto give = [nobody](const fs::path& path) {
        EXPECT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    };
    give(folder);
    if (!fs::is_directory(folder)) return;
    for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry) give(entry->path());
}

}  // namespace IntegrationTests
