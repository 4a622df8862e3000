// The smaller helpers: folders, names, versions, installed products, files, shortcuts, apartments.
#include "COMHelper/CoInitializeGuard.h"
#include "CorvaneCommon/ComponentId.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/File.h"
#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/FileSystemHelper/TemporaryFolder.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "PlatformHelpers/PathHelper/Special.h"
#include "PlatformHelpers/SystemHelper/OSVersion.h"
#include "PlatformHelpers/SystemHelper/SafeModeGuard.h"
#include "PlatformInstalledProducts/InstalledProducts.h"
#include "ShellHelper/Shortcut.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;

// lstat looks at the entry itself, so a link put where a folder belongs does not show its target's
// mode. The mask drops the file type and keeps the sticky bit, so that 01777 can be compared
// whole.
mode_t ModeOf(const boost::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// What the calling shell exported for a private service of one's own reaches no test: the test main removes every
// CORVANE_ setting it inherited but the suite's own switch and what a test hands to a test program it runs. Seen
// through the main itself: this program run again with settings exported as a shell would, its case below reading
// what the main left of them.
TEST(TestMain, InheritedSettingsAreRemovedButTheSuitesOwn) {
    // /proc/self/exe leads to the running test program however it was started. readlink adds no
    // terminator, which is why the path is later built from the returned length.
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0) << std::strerror(errno);
    std::string output;
    {
        // These settings last for the block and are inherited by the child. This one makes the
        // child's case run instead of skipping.
        const ScopedEnvironment child("CORVANE_TEST_MAIN_CHILD", "1");
        const ScopedEnvironment keep("CORVANE_KEEP_TEST_FOLDERS", "1");
        const ScopedEnvironment handOver("CORVANE_TEST_HANDED_OVER", "/run/sockets");
        const ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", "127.0.0.1:110");
        const ScopedEnvironment mounts("CORVANE_MOUNT_TABLE", "/exported/mountinfo");
        const ScopedEnvironment watched("CORVANE_ON_ACCESS_MOUNTS", "/exported");
        const ScopedEnvironment data("CORVANE_COMMON_APPDATA", "/exported/appdata");
        // Has the letters of the prefix but no underscore after them, so it must survive.
        const ScopedEnvironment other("CORVANEHOME", "/exported/other");
        // An exit status of 0 alone proves little: a skipped case ends with 0 too. The output is
        // therefore searched further down for the pass and for a skip.
        const int status =
            CorvaneTestSupport::RunProgram({std::string(self, static_cast<std::size_t>(length)),
                                            "--gtest_filter=TestMain.WhatTheMainLeftOfTheSettingsItInherited"},
                                           0, &output);
        EXPECT_EQ(status, 0) << output;
    }
    // The child kept its folders as it was told: they go now.
    const std::string kept = "test folders kept in ";
    const std::size_t at = output.find(kept);
    ASSERT_NE(at, std::string::npos) << output;
    // The path runs from the end of the marker to the end of its line. The marker has 21
    // characters: found at 100 with the newline at 140, it leaves 140 - 100 - 21 = 19 characters,
    // starting at 121.
    const std::string root = output.substr(at + kept.size(), output.find('\n', at) - at - kept.size());
    // The path goes to remove_all next, so anything that does not start with a slash stops the
    // test here.
    ASSERT_EQ(root.rfind("/", 0), 0u) << root;
    boost::filesystem::remove_all(root);
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the child's case did not run: " << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

// The child's side of the case above: it runs only in a program started with CORVANE_TEST_MAIN_CHILD.
TEST(TestMain, WhatTheMainLeftOfTheSettingsItInherited) {
    // In an ordinary run of the suite the variable is missing and the case skips. Were it lost on
    // the way to the child, the parent would find SKIPPED in the output.
    if (!std::getenv("CORVANE_TEST_MAIN_CHILD"))
        GTEST_SKIP() << "run by TestMain.InheritedSettingsAreRemovedButTheSuitesOwn in a program of its own";
    for (const char* gone : {"CORVANE_POP3_PROXY_LISTEN", "CORVANE_MOUNT_TABLE"})
        EXPECT_EQ(std::getenv(gone), nullptr) << gone;
    // Set again by the main, below its own run folder: nothing of the exported value is left.
    const char* const root = std::getenv("CORVANE_TEST_RUN_ROOT");
    // Has to stop the test, since a std::string is made from root below and must not be given a
    // null pointer.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(std::getenv("CORVANE_COMMON_APPDATA")), std::string(root) + "/appdata");
    // Set but empty: a missing variable would give a null pointer, which does not compare equal to
    // empty text.
    EXPECT_STREQ(std::getenv("CORVANE_ON_ACCESS_MOUNTS"), "");
    EXPECT_STREQ(std::getenv("CORVANE_KEEP_TEST_FOLDERS"), "1");
    EXPECT_STREQ(std::getenv("CORVANE_TEST_HANDED_OVER"), "/run/sockets");
    EXPECT_STREQ(std::getenv("CORVANEHOME"), "/exported/other") << "only CORVANE_ settings go";
}

TEST(Special, FoldersComeFromTheSettingsAndXdg) {
    TemporaryFolder folder;
    ScopedEnvironment common("CORVANE_COMMON_APPDATA", folder.Path().string());
    EXPECT_EQ(PathHelper::Special::FolderPath(PathHelper::CSIDL_COMMON_APPDATA), folder.Path());
    {
        // Takes the setting away for this block only, to reach the fallback folder.
        ScopedEnvironment unset("CORVANE_COMMON_APPDATA", std::nullopt);
        EXPECT_EQ(PathHelper::Special::FolderPathNoToken(PathHelper::CSIDL_COMMON_APPDATA), "/var/lib");
    }
    // Without XDG_DATA_HOME the user's data folder is built from HOME by adding .local/share.
    ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", "/home/someone");
    EXPECT_EQ(PathHelper::Special::FolderPath(PathHelper::CSIDL_APPDATA), "/home/someone/.local/share");

    // Credentials bring an environment of their own, which is read instead of the process's: HOME
    // still says /home/someone here, yet the answer is /data/of/other. The uid is the process's
    // own, so only the environment differs.
    ProcessHelper::Credentials other;
    other.uid = ::geteuid();
    other.environment = {"XDG_DATA_HOME=/data/of/other"};
    EXPECT_EQ(PathHelper::Special::FolderPath(PathHelper::CSIDL_APPDATA,
                                              boost::make_shared<const ProcessHelper::Credentials>(other)),
              "/data/of/other");

    // The first entry of the list counts: /usr/share:/opt/share gives /usr/share, and applications
    // is added to it.
    ScopedEnvironment dirs("XDG_DATA_DIRS", "/usr/share:/opt/share");
    EXPECT_EQ(PathHelper::Special::FolderPath(PathHelper::CSIDL_COMMON_PROGRAMS), "/usr/share/applications");
    // A folder kind the lookup does not know throws instead of giving an empty path. FAIL() ends
    // the test if the call returns.
    try {
        PathHelper::Special::FolderPath(0x7F);
        FAIL();
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "SHGetFolderPath FAILED");
    }
}

TEST(ProductFolder, NamesAndTreeWithOwnersModes) {
    EXPECT_EQ(CorvaneCommon::CompanyName(), L"Tallomir");
    EXPECT_EQ(CorvaneCommon::ProductFolderName(), L"Corvane 11");
    TemporaryFolder folder;
    ScopedEnvironment common("CORVANE_COMMON_APPDATA", folder.Path().string());
    // With this mask a folder made by mkdir alone would get 0755 & ~077 = 0700. The 0755 expected
    // below shows that the modes do not depend on the mask of whoever starts the service.
    const mode_t previous = ::umask(077);
    CorvaneCommon::CreateDataFolderTree();
    CorvaneCommon::CreateDataFolderTree();  // a second start finds everything in place
    ::umask(previous);
    const auto data = folder.Path() / "Tallomir" / "Corvane 11";
    EXPECT_EQ(CorvaneCommon::DataFolder(), data);
    EXPECT_EQ(ModeOf(data), 0755u);
    EXPECT_EQ(ModeOf(data / "Options"), 0755u);
    EXPECT_EQ(ModeOf(data / "History"), 0755u);
    EXPECT_EQ(ModeOf(data / "Statistics"), 0755u);
    EXPECT_EQ(ModeOf(data / "Logs"), 0755u) << "the service's own logs";
    EXPECT_EQ(ModeOf(data / "CrashDumps"), 0755u);

    // A file planted where a folder belongs is an error, not something to write through.
    boost::filesystem::remove(data / "History");
    WriteFile(data / "History", "x");
    EXPECT_THROW(CorvaneCommon::CreateDataFolderTree(), ExceptionHelper::Windows);
}

// Logs and CrashDumps as earlier versions made them, open to every user (1777), with what users left there: the tree
// makes them the service's own again and removes what is not the service's, a folder of a user's with all in it, and
// never what a link leads to; the service's own logs stay, for the age-based clean-up.
TEST(ProductFolder, TheFoldersEarlierVersionsOpenedToEveryUserAreMadeTheServicesOwnAndWhatUsersLeftGoes) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    TemporaryFolder folder;
    ScopedEnvironment common("CORVANE_COMMON_APPDATA", folder.Path().string());
    const auto data = folder.Path() / "Tallomir" / "Corvane 11";
    const auto outside = folder.Path() / "outside";
    // Lies outside the tree and is what the links lead to. It would be lost if the removal
    // followed them.
    WriteFile(outside / "keep.log", "not the service's to remove");
    for (const char* name : {"Logs", "CrashDumps"}) {
        const auto open = data / name;
        boost::filesystem::create_directories(open);
        ASSERT_EQ(::chmod(open.c_str(), 01777), 0);
        // Not among the entries given away below, so it stays root's and has to survive.
        WriteFile(open / "CorvaneService.log", "the service's own");
        WriteFile(open / "nobody.log", std::string(4096, 'x'));
        // Two folders deep, so the removal has to descend before it can take the folder called
        // nobody.
        WriteFile(open / "nobody" / "deep" / "more.log", "x");
        boost::filesystem::create_directory_symlink(outside, open / "link");
        // lchown changes the link itself, where chown would give away the folder outside. Each
        // level is listed because a folder's owner does not pass to its contents.
        for (const auto& entry : {open / "nobody.log", open / "nobody" / "deep" / "more.log", open / "nobody" / "deep",
                                  open / "nobody", open / "link"})
            ASSERT_EQ(::lchown(entry.c_str(), 65534, 65534), 0) << entry;
    }
    CorvaneCommon::CreateDataFolderTree();
    for (const char* name : {"Logs", "CrashDumps"}) {
        SCOPED_TRACE(name);
        const auto taken = data / name;
        struct stat status {};
        ASSERT_EQ(::stat(taken.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0755u);
        EXPECT_EQ(status.st_uid, 0u);
        EXPECT_TRUE(boost::filesystem::exists(taken / "CorvaneService.log"));
        // symlink_status asks about the entry itself; a plain exists would follow the link and
        // answer for the folder outside, which is still there.
        for (const char* left : {"nobody.log", "nobody", "link"})
            EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::symlink_status(taken / left))) << left;
    }
    EXPECT_EQ(CorvaneTestSupport::ReadFile(outside / "keep.log"), "not the service's to remove");
}

// The reserve is a tenth of the file system within its floor and ceiling; a write that would reach into it is refused
// with the reason while the reserve is all that is left, and what fits above it passes. Root's and the service's own
// files may use it, nobody's may not.
TEST(DataFolderReserve, AWriteThatWouldReachIntoTheReserveIsRefusedWithTheReason) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    // A tenth of 100 MiB is 10 and is lifted to the floor of 16; 300 MiB gives 30; 20000 MiB would
    // give 2000 and is cut to 1024. A size of 0 gets the floor as well.
    for (const auto& [size, reserve] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {0, 16 * MiB}, {100 * MiB, 16 * MiB}, {300 * MiB, 30 * MiB}, {20000 * MiB, 1024 * MiB}})
        EXPECT_EQ(CorvaneCommon::DataFolderReserve(size), reserve) << size;
    EXPECT_TRUE(CorvaneCommon::OwnerMayUseDataFolderReserve(0));
    // The user running the test counts as the service's user here.
    EXPECT_TRUE(CorvaneCommon::OwnerMayUseDataFolderReserve(::geteuid()));
    EXPECT_FALSE(CorvaneCommon::OwnerMayUseDataFolderReserve(65534));

    const TemporaryFolder folder;
    // A tenth of 64 MiB is only 6.4 MiB, so the floor of 16 MiB applies in everything below.
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "data", 64 * MiB);
    // By now the arithmetic and the owner rule have been checked; only the part that needs a real
    // file system is skipped.
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        // f_bavail counts the blocks an unprivileged user may still take, in units of f_frsize. It
        // is widened before the multiplication so that the product is formed in 64 bits.
        const auto free = [&] {
            struct statvfs space {};
            EXPECT_EQ(::statvfs(root.c_str(), &space), 0);
            return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
        };
        // 16 MiB kept; fill until 20 MiB are left.
        const int file = ::open((root / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        const std::string block(MiB, 'x');
        while (free() > 20 * MiB) ASSERT_EQ(::write(file, block.data(), block.size()), static_cast<ssize_t>(MiB));
        ::close(file);
        // Measured again, because the loop stops at the first value of 20 MiB or less, not at
        // exactly 20. With 19.5 MiB left, a write of 3.5 MiB passes and one byte more is refused.
        const std::uint64_t left = free();
        // Empty text means that the write may go ahead; otherwise the text is the reason for the
        // refusal.
        EXPECT_EQ(CorvaneCommon::PastDataFolderReserve(root, left - 16 * MiB), "");
        // The same question put through an open folder instead of a path; the limit must be the
        // same.
        const int held = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(CorvaneCommon::PastDataFolderReserve(held, left - 16 * MiB), "");
        EXPECT_EQ(CorvaneCommon::PastDataFolderReserve(held, left - 16 * MiB + 1),
                  "the service's data disk is nearly full: its last 16 MiB are kept for administrators' changes and "
                  "detections");
        ::close(held);
        // At most 20 MiB are left, so at most 4 MiB lie above the reserve and 5 MiB cannot fit.
        EXPECT_NE(CorvaneCommon::PastDataFolderReserve(root, 5 * MiB), "");
        EXPECT_EQ(CorvaneCommon::PastDataFolderReserve(root / "no such folder", 5 * MiB), "")
            << "a file system that cannot be asked leaves the write to tell";
    });
}

// A store that holds its room (a write-ahead log's, a rollback journal's) writes on after others filled its file
// system from beside it, until that room is spent, where a store that holds none is refused at once; the room the
// service's writes have left counts what its stores hold, and is gone once they have spent it. The room each store
// holds comes from the file system's size.
TEST(DataFolderReserve, AStoreThatHoldsItsRoomWritesOnAfterOthersFilledTheFileSystem) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    // The figures fit the least of a sixty-fourth of the size, a sixteenth of the reserve and 4
    // MiB. 32 MiB gives 512 KiB by the first; 300 MiB gives 30 / 16 = 1.875 MiB by the second, the
    // first being about 4.7; 100000 MiB stops at 4 MiB.
    for (const auto& [size, room] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {0, 0}, {MiB, 16 * 1024}, {32 * MiB, 512 * 1024}, {300 * MiB, 30 * MiB / 16}, {100000 * MiB, 4 * MiB}})
        EXPECT_EQ(CorvaneCommon::StoreRoom(size), room) << size;

    const TemporaryFolder folder;
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "data", 24 * MiB);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const boost::filesystem::path data = root / "data";
        boost::filesystem::create_directories(data);
        // 24 MiB / 64 = 384 KiB, which is less than a sixteenth of the 16 MiB reserve (1 MiB).
        const std::uint64_t room = CorvaneCommon::StoreRoomOn(data);
        EXPECT_EQ(room, 384 * 1024) << "a sixty-fourth of the file system";
        // 50 rows of 1 KiB, each its own commit: what the room takes.
        const std::string row(1024, 'r');
        // No transaction is opened around the loop, so SQLite commits after each row. When the
        // room runs out, the failing row throws and ends the loop.
        const auto write = [&](sqlitepp::session& store, int rows) {
            sqlitepp::statement insert(store);
            insert << "insert into t values(:row)", sqlitepp::use(row);
            for (int i = 0; i < rows; ++i) insert.exec();
        };
        // Three stores with the same table: one with a write-ahead log, one with SQLite's default
        // rollback journal, and one that never calls hold_room and serves as the comparison.
        sqlitepp::session logged((data / "logged.db").string());
        logged.exec("pragma journal_mode = wal; create table t(x text)");
        sqlitepp::session journalled((data / "journalled.db").string());
        journalled.exec("create table t(x text)");
        sqlitepp::session none((data / "none.db").string());
        none.exec("create table t(x text)");
        // With a room of 384 KiB this asks for at least 2 * 384 - 128 = 640 KiB; the 128 KiB are
        // slack.
        EXPECT_GE(logged.hold_room(room), 2 * room - 128 * 1024) << "the log holds both halves";
        // Less than for the log, since the journal's share is a quarter of the room: 384 + 96 -
        // 128 = 352 KiB.
        EXPECT_GE(journalled.hold_room(room), room + room / 4 - 128 * 1024) << "the database's room and its journal's";
        const std::uint64_t before = CorvaneCommon::ServiceRoomLeft(data);

        // Takes the free space from beside the data folder. From here on a store has to live on
        // what it already holds.
        CorvaneTestSupport::SmallFileSystem::Fill(root / "beside");
        // The least expected is 3 * 384 - 256 = 896 KiB, a little under the two stores' shares
        // taken together.
        EXPECT_GE(CorvaneCommon::ServiceRoomLeft(data), 3 * room - 256 * 1024) << "what the stores hold";
        EXPECT_FALSE(CorvaneCommon::ServiceRoomGone(data));
        EXPECT_NO_THROW(write(logged, 50));
        EXPECT_NO_THROW(write(journalled, 50));
        // The same 50 rows that both other stores took. Their failure here shows that the passes
        // above came from held room and not from space the fill had left over.
        EXPECT_THROW(write(none, 50), sqlitepp::exception) << "a store that holds no room";
        EXPECT_LT(CorvaneCommon::ServiceRoomLeft(data), before);

        // Spent: the stores refuse what has no room (never take it for stored), and the room is gone.
        EXPECT_THROW(write(logged, 100000), sqlitepp::exception);
        // 100000 rows of 1 KiB are nearly 98 MiB, more than the whole 24 MiB file system, so the
        // room must run out on the way, here as in the store before.
        EXPECT_THROW(write(journalled, 100000), sqlitepp::exception);
        EXPECT_TRUE(CorvaneCommon::ServiceRoomGone(data)) << CorvaneCommon::ServiceRoomLeft(data);
    });
}

// Two classes share this name: unqualified it is the test support's, brought in by the using
// declaration; the one under test is written with its namespace.
TEST(TemporaryFolder, APrivateFolderBelowAPrivateRootGoneWithItsContents) {
    TemporaryFolder folder;
    ScopedEnvironment common("CORVANE_COMMON_APPDATA", folder.Path().string());
    // The test does not make this folder itself: the first temporary folder asked for has to
    // create it, with its mode.
    const auto root = CorvaneCommon::DataFolder() / "WorkTemp";
    boost::filesystem::path made;
    {
        const FileSystemHelper::TemporaryFolder first("WorkTemp");
        const FileSystemHelper::TemporaryFolder second("WorkTemp");
        // Copied, because first is gone after the block and the path is still needed to see that
        // its folder went too.
        made = first.Path();
        EXPECT_EQ(made.parent_path(), root);
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_EQ(ModeOf(root), 0700u);
        EXPECT_EQ(ModeOf(made), 0700u);
        // Gives the folder nested contents, so that removing it takes more than a plain rmdir.
        WriteFile(made / "sub" / "copy.log", "x");
        const auto outside = folder.Path() / "outside";
        WriteFile(outside / "kept", "y");
        boost::filesystem::create_directory_symlink(outside, made / "link");
    }
    EXPECT_FALSE(boost::filesystem::exists(made));
    EXPECT_TRUE(boost::filesystem::exists(folder.Path() / "outside" / "kept")) << "a link inside is not followed";

    // A root others may reach, or a link in its place, is refused and left as it is.
    ::chmod(root.c_str(), 0755);
    EXPECT_THROW(FileSystemHelper::TemporaryFolder("WorkTemp"), ExceptionHelper::Windows);
    EXPECT_EQ(ModeOf(root), 0755u);
    boost::filesystem::create_directories(folder.Path() / "elsewhere");
    ::chmod((folder.Path() / "elsewhere").c_str(), 0700);
    // The folder behind the link has the mode 0700 a root should have, so the link is the only
    // thing left to refuse.
    boost::filesystem::create_directory_symlink(folder.Path() / "elsewhere", CorvaneCommon::DataFolder() / "Linked");
    EXPECT_THROW(FileSystemHelper::TemporaryFolder("Linked"), ExceptionHelper::Windows);
    EXPECT_TRUE(boost::filesystem::is_empty(folder.Path() / "elsewhere"));
}

TEST(Folder, CreatesMissingLevelsWithExactModesAndKeepsExistingOnes) {
    TemporaryFolder folder;
    const auto target = folder.Path() / "a" / "b" / "c";
    // mkdir alone would turn 0751 into 0700 under this mask and take the group's and others' bits
    // from 01777, so the modes expected below must have been set apart from it.
    const mode_t previous = ::umask(077);
    // The first mode is for the last level and the second for the missing levels above it: c gets
    // 01777, a and b get 0751.
    const FileSystemHelper::Descriptor made = FileSystemHelper::Folder::Create(target, 01777, 0751);
    ::umask(previous);
    ASSERT_GE(made.Get(), 0) << std::strerror(errno);
    struct stat opened {};
    ASSERT_EQ(::fstat(made.Get(), &opened), 0);
    struct stat atPath {};
    ASSERT_EQ(::lstat(target.c_str(), &atPath), 0);
    EXPECT_EQ(opened.st_ino, atPath.st_ino) << "the descriptor is the folder made";
    EXPECT_EQ(ModeOf(folder.Path() / "a"), 0751u);
    EXPECT_EQ(ModeOf(folder.Path() / "a" / "b"), 0751u);
    EXPECT_EQ(ModeOf(target), 01777u);

    ::chmod(target.c_str(), 0700);
    EXPECT_GE(FileSystemHelper::Folder::Create(target, 0755).Get(), 0);
    EXPECT_EQ(ModeOf(target), 0700u) << "an existing folder keeps its mode";

    // Where the folder belongs there is a link or a file: nothing is made or changed through it.
    boost::filesystem::create_directory_symlink(target, folder.Path() / "link");
    // Failure shows as a negative descriptor with the cause in errno, which is why errno is looked
    // at right after the call. The link leads to a real folder and still does not count as one.
    EXPECT_LT(FileSystemHelper::Folder::Create(folder.Path() / "link", 0755).Get(), 0);
    EXPECT_EQ(errno, ENOTDIR);
    WriteFile(folder.Path() / "file", "x");
    // This time the obstacle is in the middle of the path and not at its end.
    EXPECT_LT(FileSystemHelper::Folder::Create(folder.Path() / "file" / "below", 0755).Get(), 0);
    // The folder behind the link: 0755 here would mean that the refused call had changed it all
    // the same.
    EXPECT_EQ(ModeOf(target), 0700u);
}

// The moment a link could be swapped in: right after the level was made. The mode change must land on the
// folder that was made or nowhere, never on the link's target.
TEST(Folder, ALinkSwappedInAfterTheCreationDoesNotRedirectTheModeChange) {
    TemporaryFolder folder;
    const auto victim = folder.Path() / "victim";
    boost::filesystem::create_directory(victim);
    ::chmod(victim.c_str(), 0700);
    // The hook gets the open parent folder and the name of the level just made. It moves the new
    // folder aside and puts a link to victim under its name, both relative to that parent.
    FileSystemHelper::Detail::SetFolderCreatedHookForTesting([&](int parent, const char* name) {
        ASSERT_EQ(::renameat(parent, name, parent, "moved-away"), 0);
        ASSERT_EQ(::symlinkat(victim.c_str(), parent, name), 0);
    });
    const FileSystemHelper::Descriptor made = FileSystemHelper::Folder::Create(folder.Path() / "logs", 01777);
    // Taken out at once: the hook refers to this test's local variables and must not be called
    // after they are gone.
    FileSystemHelper::Detail::SetFolderCreatedHookForTesting(nullptr);
    EXPECT_LT(made.Get(), 0);
    // A mode of 01777 here would mean that the change had gone through the link.
    EXPECT_EQ(ModeOf(victim), 0700u);
}

// The values just outside the table, 15 and -1, give empty text instead of throwing or reading
// past its ends.
TEST(ComponentId, TextsAndOutOfTableValues) {
    EXPECT_EQ(CorvaneUpdaterKernel::ComponentId::ToString(0), L"Corvane");
    EXPECT_EQ(CorvaneUpdaterKernel::ComponentId::ToString(1), L"Corvane Antivirus");
    EXPECT_EQ(CorvaneUpdaterKernel::ComponentId::ToString(12), L"CorvaneCommandLineScanner");
    EXPECT_EQ(CorvaneUpdaterKernel::ComponentId::ToString(14), L"CorvaneBrowser");
    EXPECT_EQ(CorvaneUpdaterKernel::ComponentId::ToString(15), L"");
    EXPECT_EQ(CorvaneUpdaterKernel::ComponentId::ToString(-1), L"");
}

TEST(OSVersion, MapsVersionsThroughItsTables) {
    using SystemHelper::OSVersion;
    struct Case {
        std::uint32_t major, minor, platformId;
        std::uint8_t productType;
        OSVersion::OSType type;
        std::int32_t platform;
    };
    // The product type parts systems that share a version: 10.0 is OSWin10 with type 1 and
    // OSWin2016 with 2 or 3. Versions above 10.0 become OSWinNext, whereas 6.4, which lies below
    // it and fits no entry, is OSUnknown. A platform id outside the table gives platform 0.
    const Case cases[] = {
        {10, 0, 2, 1, OSVersion::OSWin10, 1},   {10, 0, 2, 3, OSVersion::OSWin2016, 1},
        {10, 0, 2, 2, OSVersion::OSWin2016, 1}, {10, 1, 2, 1, OSVersion::OSWinNext, 1},
        {11, 0, 2, 1, OSVersion::OSWinNext, 1}, {6, 4, 2, 1, OSVersion::OSUnknown, 1},
        {5, 1, 2, 1, OSVersion::OSWinXP, 1},    {4, 0, 2, 3, OSVersion::OSWinNT4, 1},
        {4, 10, 1, 0, OSVersion::OSWin98, 2},   {6, 1, 0x4C58, 0, OSVersion::OSUnknown, 0},
    };
    for (const Case& c : cases) {
        std::vector<bool> modes;
        // The probe is handed in, so the tables can be tried with versions this system does not
        // have. It fills the block and returns whether it could.
        const OSVersion version([&](OSVersion::VersionBlock& block, bool extended) {
            modes.push_back(extended);
            block.major = c.major;
            block.minor = c.minor;
            block.platformId = c.platformId;
            // The plain probe never knows the product type.
            block.productType = extended ? c.productType : 0;
            return true;
        });
        EXPECT_EQ(version.Type(), c.type) << c.major << "." << c.minor << " type " << int(c.productType);
        EXPECT_EQ(version.PlatformId(), c.platform);
    }
    // When no probe succeeds the result is OSUnknown, not an exception.
    const OSVersion failing([](OSVersion::VersionBlock&, bool) { return false; });
    EXPECT_EQ(failing.Type(), OSVersion::OSUnknown);
    EXPECT_EQ(OSVersion::ToString(OSVersion::OSWin81), L"OSWin8.1");
    EXPECT_EQ(OSVersion().Type(), OSVersion::OSUnknown);  // this system is of no Windows family
}

TEST(SafeModeGuard, RefusesOnlyInSafeMode) {
    {
        // The value decides, not the presence of the variable: 0 is normal mode.
        ScopedEnvironment normal("CORVANE_SAFE_MODE", "0");
        EXPECT_NO_THROW(SystemHelper::SafeModeGuard("x"));
    }
    ScopedEnvironment safe("CORVANE_SAFE_MODE", "1");
    try {
        // The refusal comes from the constructor, so a guard that exists has passed the check. The
        // text handed in comes back unchanged as the exception's text.
        SystemHelper::SafeModeGuard guard("CorvaneRealTimeProtection can't be loaded in safe mode.");
        FAIL();
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "CorvaneRealTimeProtection can't be loaded in safe mode.");
    }
}

TEST(Environment, UnsetAndEmptyBothGiveEmptyText) {
    // A caller of Variable cannot tell a missing variable from an empty one.
    ScopedEnvironment unset("CORVANE_TEST_VARIABLE", std::nullopt);
    EXPECT_EQ(SystemHelper::Environment::Variable(L"CORVANE_TEST_VARIABLE"), L"");
    ScopedEnvironment empty("CORVANE_TEST_VARIABLE", "");
    EXPECT_EQ(SystemHelper::Environment::Variable(L"CORVANE_TEST_VARIABLE"), L"");
    // The value is UTF-8 and comes back as wide text: the two bytes after the D become one letter.
    ScopedEnvironment set("CORVANE_TEST_VARIABLE", "D\xc3\xa9");
    EXPECT_EQ(SystemHelper::Environment::Variable(L"CORVANE_TEST_VARIABLE"), L"D\u00e9");
}

// Gives each test a product store of its own, named by CORVANE_INSTALLED_PRODUCTS. Two of the
// products share the name Corvane, to show which one a search takes, and the three features have
// different states, of which only 3 counts as installed.
class InstalledProducts : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(file_, R"({"products": [
            {"ProductCode": "{A}", "ProductName": "Corvane", "VersionString": "11.12.945.9202",
             "InstallDate": "20161201", "InstallLocation": "/opt/corvane",
             "Features": {"RealTimeProtection": 3, "Firewall": 1, "Mail": 2}},
            {"ProductCode": "{B}", "ProductName": "AntimalwareEngine", "VersionString": "3.0"},
            {"ProductCode": "{C}", "ProductName": "Corvane", "VersionString": "1.0"}]})");
    }
    TemporaryFolder folder_;
    // These initializers run in order of declaration: file_ needs folder_ and setting_ needs
    // file_. SetUp comes after them and writes the file the setting already names.
    boost::filesystem::path file_ = folder_.Path() / "InstalledProducts.json";
    ScopedEnvironment setting_{"CORVANE_INSTALLED_PRODUCTS", file_.string()};
};

TEST_F(InstalledProducts, FindByNameTakesTheFirstExactMatch) {
    const auto product = MsiHelper::Product::FindByName(L"Corvane");
    ASSERT_TRUE(product);
    // {A} and {C} are both called Corvane; the one that comes first in the file wins.
    EXPECT_EQ(product->Code(), "{A}");
    EXPECT_EQ(product->InstallDate(), L"20161201");
    EXPECT_EQ(product->InstallLocation(), "/opt/corvane");
    EXPECT_EQ(MsiHelper::Version::ToString(product->Version()), L"11.12.945.9202");
    EXPECT_EQ(product->Property(L"NoSuchProperty"), L"");
    EXPECT_TRUE(product->IsFeatureInstalled(L"RealTimeProtection"));
    EXPECT_FALSE(product->IsFeatureInstalled(L"Firewall"));  // advertised
    EXPECT_FALSE(product->IsFeatureInstalled(L"Mail"));      // absent
    EXPECT_FALSE(product->IsFeatureInstalled(L"Unknown"));
    // The match is exact: neither another case nor a trailing space is forgiven.
    EXPECT_FALSE(MsiHelper::Product::FindByName(L"corvane"));
    EXPECT_FALSE(MsiHelper::Product::FindByName(L"Corvane "));
    // No product in this data has an UpgradeCode, so nothing can match.
    EXPECT_FALSE(MsiHelper::Product::FindByUpgradeCode(L"6E3B0C52-6A2F-4D1E-9B1A-0C8D11000001"));
}

// A lookup reads the data once, however many products it looks at, and a store that cannot be read ends it
// at once (it was read again for every index up to the limit).
TEST_F(InstalledProducts, ADamagedOrMissingStoreFindsNothingAndEnds) {
    // Three kinds of damage: text that is no JSON, products that are a number, and an array where
    // the object should be.
    for (const char* damaged : {"{ not json", R"({"products": 7})", "[]"}) {
        WriteFile(file_, damaged);
        // The counter keeps running, so only the difference counts: two lookups, two reads.
        const std::uint64_t before = Platform::InstalledProducts::Detail::ReadsForTesting();
        EXPECT_FALSE(MsiHelper::Product::FindByName(L"Corvane")) << damaged;
        EXPECT_FALSE(MsiHelper::Product::FindByUpgradeCode(L"{6E3B0C52-6A2F-4D1E-9B1A-0C8D11000001}")) << damaged;
        EXPECT_EQ(Platform::InstalledProducts::Detail::ReadsForTesting() - before, 2u) << damaged;
    }
    WriteFile(file_, R"({"products": [{"ProductName": "A", "UpgradeCode": "{6E3B0C52-6A2F-4D1E-9B1A-0C8D11000001}",
        "ProductCode": "{A}"}, {"ProductName": "B", "ProductCode": "{B}"}, {"ProductName": "C", "ProductCode": "{C}"}]})");
    // The miss has to go past all three products, yet each of the two lookups adds a single read.
    const std::uint64_t before = Platform::InstalledProducts::Detail::ReadsForTesting();
    EXPECT_FALSE(MsiHelper::Product::FindByName(L"D"));
    EXPECT_EQ(MsiHelper::Product::FindByUpgradeCode(L"{6E3B0C52-6A2F-4D1E-9B1A-0C8D11000001}")->Code(), "{A}");
    EXPECT_EQ(Platform::InstalledProducts::Detail::ReadsForTesting() - before, 2u);
    // The entry without a ProductCode must not end the search, as the product looked for comes
    // after it.
    WriteFile(file_, R"({"products": [{"ProductName": "no code"}, {"ProductCode": "{D}", "ProductName": "X"}]})");
    EXPECT_TRUE(MsiHelper::Product::FindByName(L"X"));
    boost::filesystem::remove(file_);
    EXPECT_FALSE(MsiHelper::Product::FindByName(L"Corvane"));
}

TEST_F(InstalledProducts, FindByNameHonoursAnInterruption) {
    bool interrupted = false;
    // The worker waits until the interruption is pending, since the lookup might otherwise be over
    // before it arrives. interruption_requested only looks and does not use the request up, so it
    // is still there for FindByName to act on.
    boost::thread worker([&] {
        while (!boost::this_thread::interruption_requested()) boost::this_thread::yield();
        try {
            MsiHelper::Product::FindByName(L"Nothing");
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    worker.interrupt();
    // Joining first also makes it valid to read interrupted, a plain bool the worker writes.
    worker.join();
    EXPECT_TRUE(interrupted);
}

TEST(Version, ReadsAndWritesFourParts) {
    using MsiHelper::Version;
    EXPECT_EQ(Version::ToString(Version::FromString(L"11,12,945,9202")), L"11.12.945.9202");
    // Parts left out count as zero.
    EXPECT_EQ(Version::ToString(Version::FromString(L"1.0")), L"1.0.0.0");
    EXPECT_EQ(Version::ToString(Version::FromString(L"")), L"0.0.0.0");
    // Reading stops at the first part that is no number: only the 1 is kept, and the 5 and 6
    // behind the x are dropped instead of moving up.
    EXPECT_EQ(Version::ToString(Version::FromString(L"1.x.5.6")), L"1.0.0.0");
    EXPECT_LT(Version::FromString(L"1.2.3.4"), Version::FromString(L"1.3.0.0"));
    EXPECT_EQ(Version::FromString(L"1.2.3.4").Value(), 0x0001000200030004ull);
}

TEST(File, CreationTimeSizeReadAndCopy) {
    TemporaryFolder folder;
    const auto file = folder.Path() / "a.bin";
    // The length is given because the content starts with a zero byte; as a plain C string it
    // would be empty.
    WriteFile(file, std::string("\x00\x01\x02", 3));
    const auto created = FileSystemHelper::File::CreationTime(file);
    ASSERT_FALSE(created.is_not_a_date_time());
    // The creation time is in universal time, so it is compared with the universal clock. Five
    // minutes leave room for a slow run.
    EXPECT_LT(boost::posix_time::microsec_clock::universal_time() - created, boost::posix_time::minutes(5));
    EXPECT_TRUE(FileSystemHelper::File::CreationTime(folder.Path() / "missing").is_not_a_date_time());

    // The 9 has to be gone afterwards: the content replaces what the vector held and is not added
    // to it.
    std::vector<unsigned char> content{9};
    EXPECT_TRUE(FileSystemHelper::File::ReadAll(StringHelper::ToWide(file.string()), content));
    EXPECT_EQ(content, (std::vector<unsigned char>{0, 1, 2}));
    WriteFile(folder.Path() / "empty", "");
    // Keeps its 7 through both failures. An empty file gives false just like a missing one, so the
    // result does not tell them apart.
    std::vector<unsigned char> untouched{7};
    EXPECT_FALSE(FileSystemHelper::File::ReadAll(StringHelper::ToWide((folder.Path() / "empty").string()), untouched));
    EXPECT_FALSE(FileSystemHelper::File::ReadAll(L"/nonexistent", untouched));
    EXPECT_EQ(untouched, std::vector<unsigned char>{7});

    WriteFile(folder.Path() / "src" / "one.txt", "1");
    WriteFile(folder.Path() / "src" / "sub" / "two.txt", "2");
    // Links are left out of the copy; followed, this one would bring in all of /etc.
    boost::filesystem::create_directory_symlink("/etc", folder.Path() / "src" / "link");
    // The contents of src go straight into dst, without a folder called src in between.
    boost::filesystem::create_directories(folder.Path() / "dst");
    FileSystemHelper::File::CopyDirectoryRecursively(folder.Path() / "src", folder.Path() / "dst");
    EXPECT_EQ(ReadFile(folder.Path() / "dst" / "one.txt"), "1");
    EXPECT_EQ(ReadFile(folder.Path() / "dst" / "sub" / "two.txt"), "2");
    EXPECT_FALSE(boost::filesystem::exists(folder.Path() / "dst" / "link"));
    // A second copy meets the files it made.
    EXPECT_THROW(FileSystemHelper::File::CopyDirectoryRecursively(folder.Path() / "src", folder.Path() / "dst"),
                 ExceptionHelper::Exception);
    try {
        FileSystemHelper::File::CopyDirectoryRecursively(folder.Path() / "nope", folder.Path() / "dst");
        FAIL();
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Source directory doesn't exist. Path : " + (folder.Path() / "nope").string());
    }
    const auto first = FileSystemHelper::UniqueTemporaryPath();
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, FileSystemHelper::UniqueTemporaryPath());
}

TEST(File, SizeByPathOpensAndClosesTheFile) {
    TemporaryFolder folder;
    const auto file = folder.Path() / "a.bin";
    WriteFile(file, std::string(12345, 'x'));
    EXPECT_EQ(FileSystemHelper::File::GetSize(file), 12345);
    WriteFile(folder.Path() / "empty", "");
    // An empty file is a valid answer of 0 here, while ReadAll returns false for it.
    EXPECT_EQ(FileSystemHelper::File::GetSize(folder.Path() / "empty"), 0);
    const auto missing = folder.Path() / "missing";
    try {
        FileSystemHelper::File::GetSize(missing);
        FAIL();
    } catch (const ExceptionHelper::Windows& e) {
        EXPECT_EQ(std::string(e.what()), "Couldn't open file. Path - " + missing.string());
        // The exception carries the system's error number beside its text, so a caller can tell a
        // missing file from another failure.
        EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(e), static_cast<std::uint32_t>(ENOENT));
    }
}

TEST(Shortcut, SetsTheIconOnlyWhenItExists) {
    TemporaryFolder folder;
    const auto entry = folder.Path() / "corvane.desktop";
    // Two sections with an Icon line each: only the one under [Desktop Entry] may change.
    const std::string original = "[Desktop Entry]\nName=Corvane\nIcon=old\nExec=x\n[Desktop Action scan]\nIcon=keep\n";
    WriteFile(entry, original);
    EXPECT_FALSE(ShellHelper::Shortcut::SetIcon(entry, folder.Path() / "missing.png", 0));
    EXPECT_EQ(ReadFile(entry), original);

    WriteFile(folder.Path() / "icon.png", "png");
    // The index 3 leaves no trace: the expected entry has only the icon's path.
    EXPECT_TRUE(ShellHelper::Shortcut::SetIcon(entry, folder.Path() / "icon.png", 3));
    EXPECT_EQ(ReadFile(entry), "[Desktop Entry]\nName=Corvane\nIcon=" + (folder.Path() / "icon.png").string() +
                                   "\nExec=x\n[Desktop Action scan]\nIcon=keep\n");

    // The icon exists this time, so the refusal is due to the file that is no desktop entry.
    WriteFile(folder.Path() / "not-a-shortcut", "hello\n");
    EXPECT_FALSE(ShellHelper::Shortcut::SetIcon(folder.Path() / "not-a-shortcut", folder.Path() / "icon.png", 0));
}

TEST(CoInitializeGuard, OneApartmentKindPerThread) {
    // An apartment belongs to a thread, so the test takes a thread of its own and leaves the main
    // one as it was.
    boost::thread worker([] {
        COMHelper::Detail::MultiThreaded::Init();
        EXPECT_THROW(COMHelper::CoInitializeGuard guard, ExceptionHelper::Com);
        // Balances the one Init that succeeded. Had the failed guard been counted too, the thread
        // would not be free for the next line.
        COMHelper::Detail::Uninitialize();
        COMHelper::CoInitializeGuard guard;   // free again
        COMHelper::CoInitializeGuard nested;  // the same kind nests
        EXPECT_THROW(COMHelper::Detail::MultiThreaded::Init(), ExceptionHelper::Com);
    });
    worker.join();
}

// A shortcut change on a thread in the other apartment kind cannot enter its own: false, the entry untouched.
TEST(CoInitializeGuard, AShortcutChangeInTheOtherApartmentKindFails) {
    TemporaryFolder folder;
    const auto entry = folder.Path() / "corvane.desktop";
    const std::string original = "[Desktop Entry]\nName=Corvane\nIcon=old\n";
    WriteFile(entry, original);
    WriteFile(folder.Path() / "icon.png", "png");
    boost::thread worker([&] {
        COMHelper::Detail::MultiThreaded::Init();
        EXPECT_FALSE(ShellHelper::Shortcut::SetIcon(entry, folder.Path() / "icon.png", 0));
        EXPECT_EQ(ReadFile(entry), original);
        COMHelper::Detail::Uninitialize();
        // The same call that failed before, with nothing changed but the apartment, so the
        // apartment alone made the difference.
        EXPECT_TRUE(ShellHelper::Shortcut::SetIcon(entry, folder.Path() / "icon.png", 0));
    });
    worker.join();
    EXPECT_NE(ReadFile(entry), original);
}

}  // namespace
