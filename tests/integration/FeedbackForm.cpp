/*
 * Drives a separate client program over two pipes, then unpacks what its form carried. SendForm
 * forks the client, collects its output on a reader thread, and holds the send back until the
 * client prints Connected and its callback is recorded; a line on the client's standard input then
 * releases it. AttachedLogs works on the request body captured afterwards, turning its base64 text
 * into a zip on disk and listing the entries.
 */
#include "FeedbackForm.h"

#include "CallbackRecorded.h"
#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "InstalledService.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace IntegrationTests {

using namespace std::chrono_literals;

int SendForm(const char* client, const struct passwd* user, const std::function<void(pid_t)>& beforeSending,
             const std::vector<std::string>& changes) {
    // A user's program logs in that user's own state folder of the run.
    std::vector<std::string> environment =
        user ? UsersEnvironment(user->pw_uid, user->pw_gid, changes) : ServiceProgramsTestSupport::Environment(changes);
    // These pointers lead into the strings of `environment`, which must stay unchanged until the
    // exec. They are built before the fork because a child of a threaded process may safely make
    // only async-signal-safe calls.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = client, send = "send";
    const std::vector<char*> arguments{program.data(), send.data(), nullptr};
    int input[2];
    int output[2];
    // Close-on-exec drops the original ends in the client, while the dup2 copies stay open.
    // Otherwise the client would hold its own input's write end and never read end of file.
    if (::pipe2(input, O_CLOEXEC) != 0) return -1;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::dup2(input[0], STDIN_FILENO) < 0 || ::dup2(output[1], STDOUT_FILENO) < 0) ::_exit(126);
        // The groups go first: once setuid has given up root, changing them would be refused.
        if (user && (::setgroups(1, &user->pw_gid) != 0 || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0))
            ::_exit(126);
        ::execve(client, arguments.data(), envp.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    if (child < 0) {
        ::close(input[1]);
        ::close(output[0]);
        return -1;
    }
    Received received;
    std::thread reader = ReadLines(output[0], received);
    int status = 0;
    bool ended = false;
    const auto connected = [&] {
        const std::vector<std::string> lines = received.Lines();
        return std::find(lines.begin(), lines.end(), "Connected") != lines.end();
    };
    // A client that ends before it connected is not waited for.
    CorvaneTestSupport::PollUntil([&] { return connected() || (ended = ::waitpid(child, &status, WNOHANG) == child); },
                                  60s);
    if (!ended && connected() && WaitForCallbackRecorded<CorvaneServiceKernel::IRpcFeedback>(child)) {
        if (beforeSending) beforeSending(child);
        const char word[] = "recorded\n";
        EXPECT_EQ(::write(input[1], word, sizeof word - 1), static_cast<ssize_t>(sizeof word - 1));
    }
    ::close(input[1]);
    // When `ended` is set the poll has already reaped the child and filled `status`; a second wait
    // would fail and lose it.
    if (!ended && ::waitpid(child, &status, 0) != child) status = -1;
    reader.join();
    // A failed setup or exec shows as 126 or 127; a client killed by a signal gives -1.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> AttachedLogs(const std::string& body, const boost::filesystem::path& scratch) {
    const std::string open = "<tempuri:Content>", close = "</tempuri:Content>";
    const std::size_t begin = body.find(open);
    const std::size_t end = body.find(close);
    // Failures come back as a single bracketed entry, so a test's comparison shows the reason.
    if (begin == std::string::npos || end == std::string::npos) return {"(no content)"};
    const std::string text = body.substr(begin + open.size(), end - begin - open.size());
    std::string bytes(text.size(), '\0');
    const int decoded =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0) return {"(not base64)"};
    // EVP_DecodeBlock counts padding as decoded bytes: "TQ==" gives 3, less two '=' leaves 1.
    bytes.resize(static_cast<std::size_t>(decoded) -
                 std::count(text.end() - std::min<std::size_t>(2, text.size()), text.end(), '='));
    CorvaneTestSupport::WriteFile(scratch, bytes);
    std::vector<std::string> names;
    unzFile zip = unzOpen64(scratch.c_str());
    if (!zip) return {"(no archive)"};
    for (int found = unzGoToFirstFile(zip); found == UNZ_OK; found = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(zip);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace IntegrationTests
