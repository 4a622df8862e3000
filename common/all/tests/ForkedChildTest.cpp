#include "ProcessHelper/ForkedChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

}  // namespace
