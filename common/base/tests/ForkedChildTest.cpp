#include "ProcessHelper/ForkedChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/fanotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit code of a child that closes all but the kept descriptors: 0 when exactly those stayed open.
TEST(ForkedChildTest, OnlyTheNamedDescriptorsStayOpen) {
    // A fanotify group where the machine allows one (the descriptor a forked child must never keep), else any.
    int group = ::fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC, O_RDONLY);
    if (group < 0) group = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(group, 0);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const int high = ::fcntl(pipe[1], F_DUPFD_CLOEXEC, 200);
    ASSERT_GE(high, 200);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int keep[] = {high, pipe[0]};
        ProcessHelper::CloseDescriptorsExcept(keep, 2);
        int code = 0;
        if (::fcntl(group, F_GETFD) != -1) code |= 1;
        if (::fcntl(pipe[1], F_GETFD) != -1) code |= 2;
        if (::fcntl(pipe[0], F_GETFD) == -1) code |= 4;
        if (::fcntl(high, F_GETFD) == -1) code |= 8;
        if (::fcntl(2, F_GETFD) == -1) code |= 16;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 group kept, 2 unnamed kept, 4/8 named closed, 16 standard streams closed";
    ::close(group);
    ::close(pipe[0]);
    ::close(pipe[1]);
    ::close(high);
}

// What the work saw of itself in the child: its identity, and whether the named descriptor (and only it) was open.
int ReportIdentity(void* argument) {
    const int kept = *static_cast<const int*>(argument);
    gid_t groups[4] = {};
    const int count = ::getgroups(4, groups);
    if (::fcntl(kept, F_GETFD) == -1) return -1;
    return static_cast<int>(::getuid() == ::geteuid() ? ::getuid() : 0xFFFF) * 16 + (count == 1 ? 1 : 0) +
           (count == 1 && groups[0] == ::getgid() ? 2 : 0);
}

// The work runs with the identity asked for (user, group and the groups alone), with the named descriptor, and its
// answer comes back; the parent keeps its own identity. A process that is not root may only run as itself.
TEST(ForkedChildTest, TheWorkRunsAsTheUserAskedForAndAnswers) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and a user nobody";
    const int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(kept, 0);
    const unsigned groups[] = {nobody->pw_gid};
    const ProcessHelper::ChildIdentity identity{nobody->pw_uid, nobody->pw_gid, groups, 1};
    int keptCopy = kept;
    int result = -2;
    ASSERT_EQ(ProcessHelper::RunAsUser(identity, &kept, 1, &ReportIdentity, &keptCopy, result),
              ProcessHelper::ChildOutcome::Done);
    EXPECT_EQ(result, static_cast<int>(nobody->pw_uid) * 16 + 3);
    EXPECT_EQ(::geteuid(), 0u);
    ::close(kept);
}

}  // namespace
