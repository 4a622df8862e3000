// What the quick scan's listed files owe the machine and each user: the machine's own first, the users' in turn,
// a file the machine's entries or programs name is the machine's whoever listed it first, and each user's share of
// the scan's time.

#include "ListedFiles.h"
#include "TimeShares.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using CorvaneScanner::Detail::ListedFile;
using CorvaneScanner::Detail::ListedFiles;
using CorvaneScanner::Detail::MachinesOwner;
using CorvaneScanner::Detail::ObjectIdentity;
using CorvaneScanner::Detail::TimeShares;

constexpr std::uint32_t Nobody = 65534;
constexpr std::uint32_t User = 1000;
constexpr std::uint32_t Daemon = 1;

ListedFile File(const std::string& path, ino_t inode) { return ListedFile{path, ObjectIdentity{1, inode, 0}, {}, {}}; }

std::vector<std::string> Paths(const std::vector<std::pair<const ListedFile*, std::uint32_t>>& files) {
    std::vector<std::string> paths;
    for (const auto& [file, owner] : files) paths.push_back(file->path + " " + std::to_string(owner));
    return paths;
}

// The machine's own are root's and the service's user's: a system account (daemon) is a user as any other.
TEST(Shares, TheMachinesOwnAreRootsAndTheServicesUsersAlone) {
    EXPECT_TRUE(MachinesOwner(0));
    EXPECT_TRUE(MachinesOwner(static_cast<std::uint32_t>(::geteuid())));
    EXPECT_FALSE(MachinesOwner(Daemon)) << "a system account";
    EXPECT_FALSE(MachinesOwner(Nobody));
    EXPECT_FALSE(MachinesOwner(User));
}

// The order the scan takes: the machine's entries (listed from a place on), the machine's other files, then the
// users' files taken from each user in turn, a system account's among them.
TEST(Shares, TheMachinesOwnFilesComeFirstAndTheUsersTakeTurns) {
    ListedFiles listed;
    ASSERT_TRUE(listed.Add(File("nobody-program-1", 1), Nobody, 10));
    ASSERT_TRUE(listed.Add(File("roots-program", 2), 0, 10));
    ASSERT_TRUE(listed.Add(File("nobody-program-2", 3), Nobody, 10));
    ASSERT_TRUE(listed.Add(File("users-program", 4), User, 10));
    ASSERT_TRUE(listed.Add(File("nobody-program-3", 5), Nobody, 10));
    ASSERT_TRUE(listed.Add(File("daemon-program", 8), Daemon, 10));
    const std::size_t entriesFrom = listed.Files().size();
    ASSERT_TRUE(listed.Add(File("nobody-entry", 6), Nobody, 10));
    ASSERT_TRUE(listed.Add(File("machine-entry", 7), 0, 10));
    EXPECT_EQ(Paths(listed.ScanOrder(entriesFrom, listed.Files().size())),
              (std::vector<std::string>{"machine-entry 0", "roots-program 0", "daemon-program 1", "users-program 1000",
                                        "nobody-program-1 65534", "nobody-program-2 65534", "nobody-program-3 65534",
                                        "nobody-entry 65534"}));
}

// nobody's process maps the program a machine-wide entry runs before the machine's pass finds it: the file becomes
// the machine's (read with the service's access, out of nobody's share), and the rest of nobody's share is nobody's
// again. A user finding the machine's file changes nothing.
TEST(Shares, AFileTheMachinesOwnNameIsTheMachinesWhoeverListedItFirst) {
    ListedFiles listed;
    ListedFile mapped = File("/etc/xdg/autostart/program", 1);
    mapped.user = CorvaneScanner::Caller{Nobody, Nobody, {}, false};
    ASSERT_TRUE(listed.Add(mapped, Nobody, 100));
    for (ino_t inode = 2; inode <= ListedFiles::FilesPerUser; ++inode)
        ASSERT_TRUE(listed.Add(File("n" + std::to_string(inode), inode), Nobody, 1));
    EXPECT_TRUE(listed.Spent(Nobody));
    EXPECT_TRUE(listed.Add(File("/etc/xdg/autostart/program", 1), 0, 100)) << "listed anew for the machine";
    EXPECT_FALSE(listed.Spent(Nobody)) << "nobody's share got the file back";
    ASSERT_EQ(listed.OwnerOf(0), 0u);
    EXPECT_FALSE(listed.Files().front().user) << "read with the service's access";
    EXPECT_FALSE(listed.Add(File("/etc/xdg/autostart/program", 1), Nobody, 100)) << "a user takes nothing back";
    EXPECT_FALSE(listed.Add(File("/etc/xdg/autostart/program", 1), 0, 100)) << "listed once";
    EXPECT_EQ(listed.Files().size(), ListedFiles::FilesPerUser);
    EXPECT_TRUE(listed.PastTheBoundByUser().empty());
}

// A user's share of the time is the workers' time on that user's files over the number of workers; every user has a
// share of its own, and the machine's own one of theirs.
TEST(Shares, AUsersShareOfTheTimeIsTheWorkersTimeOverTheirNumber) {
    using namespace std::chrono_literals;
    TimeShares shares;
    shares.Spend(Nobody, 100s);
    EXPECT_FALSE(shares.Spent(Nobody)) << "nothing is spent before the shares are given";
    shares.Start(10s, 4);
    shares.Spend(Nobody, 39s);
    EXPECT_FALSE(shares.Spent(Nobody));
    shares.Spend(Nobody, 1s);
    EXPECT_TRUE(shares.Spent(Nobody)) << "40 s of four workers: 10 s of the scan";
    EXPECT_FALSE(shares.Spent(User));
    shares.Bound(CorvaneScanner::Detail::MachinesShare, 25s);
    shares.Spend(CorvaneScanner::Detail::MachinesShare, 99s);
    EXPECT_FALSE(shares.Spent(CorvaneScanner::Detail::MachinesShare)) << "the machine's share is its own";
    shares.Spend(CorvaneScanner::Detail::MachinesShare, 1s);
    EXPECT_TRUE(shares.Spent(CorvaneScanner::Detail::MachinesShare));
    shares.LeftOut(Nobody);
    shares.LeftOut(Nobody);
    EXPECT_EQ(shares.LeftOutCounts(), (std::map<std::uint32_t, std::uint64_t>{{Nobody, 2}}));
}

}  // namespace
