/*
 * Starts a program with posix_spawn, waits for its end and gathers what it left. Output goes to
 * files instead of pipes, so a program that writes a lot cannot block while the caller only waits;
 * the files are read after it has ended.
 */
#include "ConsoleRun.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

namespace CorvaneCommandLineTests {

ConsoleRun RunConsoleProgram(const boost::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environmentChanges) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const std::string outputPath = (folder.Path() / "output").string();
    const std::string errorsPath = (folder.Path() / "errors").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must stay unchanged until the spawn;
    // the same holds for environment below.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = ServiceProgramsTestSupport::Environment(environmentChanges);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    ConsoleRun run;
    const int error = ::posix_spawn(&run.pid, words[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. The run then keeps its exit code of -1.
    if (error != 0) {
        ADD_FAILURE() << "could not start " << program << ": " << std::strerror(error);
        return run;
    }
    int status = 0;
    // A signal to the test process can interrupt the wait, which is then repeated.
    while (::waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by signal 9 gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = CorvaneTestSupport::ReadFile(outputPath);
    run.errors = CorvaneTestSupport::ReadFile(errorsPath);
    return run;
}

}  // namespace CorvaneCommandLineTests
