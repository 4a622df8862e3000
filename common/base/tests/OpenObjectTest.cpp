// The one open function: what it opens, what it only looks at, and whose access it opens with.

#include "FileSystemHelper/AsUser.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/OpenObject.h"
#include "FileSystemHelper/OpensAsUser.h"
#include "FileSystemHelper/UserAccess.h"

#include "CorvaneTestSupport/BlockedWriter.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace FileSystemHelper;

constexpr std::uint32_t Nobody = 65534;

std::string Read(int descriptor) {
    char buffer[64] = {};
    const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// The names of the objects below a watched folder that were opened (inotify's IN_OPEN: an O_PATH look raises
// none), in the order they were.
std::vector<std::string> OpenedNames(int watch) {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0) return names;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) names.push_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// A link anywhere on the way fails the look (ELOOP), a missing name ENOENT; a FIFO, a folder where a file is asked
// are looked at and not opened (EINVAL); the regular file is opened and read.
TEST(OpenObjectTest, OnlyRegularFilesAreOpenedAndNeverThroughALink) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path root = folder.Path();
    CorvaneTestSupport::WriteFile(root / "real" / "file", "content");
    fs::create_symlink(root / "real" / "file", root / "file-link");
    fs::create_symlink(root / "real", root / "folder-link");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);

    const Descriptor file = OpenRegularFileForReading((root / "real" / "file").string());
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(Read(file.Get()), "content");
    struct Case {
        fs::path path;
        int error;
    };
    for (const Case& test :
         {Case{root / "file-link", ELOOP}, Case{root / "folder-link" / "file", ELOOP}, Case{root / "fifo", EINVAL},
          Case{root / "real", EINVAL}, Case{root / "missing", ENOENT}}) {
        errno = 0;
        EXPECT_FALSE(OpenRegularFileForReading(test.path.string()).Valid()) << test.path;
        EXPECT_EQ(errno, test.error) << test.path;
    }
    // Below a held folder too, and where a folder is asked for; ".." leads nowhere; a file where a folder is asked
    // for is no folder.
    const Descriptor held(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(OpenObjectBelow(held.Get(), "folder-link/file", Opening::File).error, ELOOP);
    EXPECT_EQ(OpenObjectBelow(held.Get(), "folder-link", Opening::Folder).error, ELOOP);
    errno = 0;
    EXPECT_FALSE(OpenWithoutLinks((root / "folder-link").string(), O_PATH | O_DIRECTORY).Valid());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(OpenWithoutLinks((root / "real" / "file").string(), O_PATH | O_DIRECTORY).Valid());
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(OpenObjectBelow(held.Get(), "real/../real/file", Opening::File).error, EINVAL);
    EXPECT_TRUE(OpenObjectBelow(held.Get(), "real/file", Opening::File).descriptor.Valid());
}

// A FIFO, a socket, a character device and a block device (on a memory file system of the test's own where devices
// may be opened) are looked at and never opened, by every road of the one open function and whatever it is asked to
// open (a block device but where one is asked for, which this test never asks): a writer blocked in its open of the
// FIFO stays blocked, and no open of any of them is seen; the regular file beside them is opened, and a folder entered
// where that is asked. The controls: the test's own open of the FIFO releases the writer and is seen.
TEST(OpenObjectTest, AFifoASocketOrADeviceIsLookedAtAndNeverOpened) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "nodes", 1 << 20, true);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const fs::path& root) {
        CorvaneTestSupport::WriteFile(root / "file", "content");
        fs::create_directory(root / "folder");
        ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0666), 0);
        ASSERT_EQ(::mknod((root / "device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
        // Never opened here: an open of a block device reaches its driver.
        ASSERT_EQ(::mknod((root / "disk").c_str(), S_IFBLK | 0600, ::makedev(7, 1048575)), 0);
        const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = (root / "socket").string();
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const Descriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        ASSERT_GE(::inotify_add_watch(watch.Get(), root.c_str(), IN_OPEN), 0);

        const CorvaneTestSupport::BlockedWriter writer(root / "fifo");
        const Descriptor rootFolder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const auto place = std::make_shared<const Descriptor>(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (const char* node : {"fifo", "device", "socket", "disk"}) {
            const std::string path = (root / node).string();
            for (const Opening opening : {Opening::LookOnly, Opening::File, Opening::Folder, Opening::FileOrFolder,
                                          Opening::BlockDevice, Opening::FileOrBlockDevice}) {
                const bool asksDisk = (static_cast<unsigned>(opening) & static_cast<unsigned>(Opening::BlockDevice));
                if (asksDisk && std::string(node) == "disk") continue;
                const std::string what = std::string(node) + " asked " + std::to_string(static_cast<int>(opening));
                const Descriptor held(::open(path.c_str(), O_PATH | O_CLOEXEC));
                for (const OpenedObject& object :
                     {OpenObject(path, opening), OpenObject(path, ObjectPlace{place, node}, opening),
                      OpenObjectBelow(rootFolder.Get(), node, opening), OpenHeldObject(held.Get(), opening)}) {
                    EXPECT_FALSE(object.descriptor.Valid()) << what;
                    EXPECT_TRUE(object.looked) << what;
                    EXPECT_EQ(object.kind, ObjectKind::Other) << what;
                    EXPECT_EQ(object.error, opening == Opening::LookOnly ? 0
                                            : opening == Opening::Folder ? ENOTDIR
                                                                         : EINVAL)
                        << what;
                }
            }
        }
        // Asked for a folder, a file is not opened, nor a folder where a file is asked; each where it is asked.
        EXPECT_FALSE(OpenObject((root / "file").string(), Opening::Folder).descriptor.Valid());
        EXPECT_FALSE(OpenObject((root / "folder").string(), Opening::File).descriptor.Valid());
        EXPECT_TRUE(OpenObject((root / "folder").string(), Opening::Folder).descriptor.Valid());
        const OpenedObject file = OpenObject((root / "file").string(), Opening::FileOrFolder);
        ASSERT_TRUE(file.descriptor.Valid());
        EXPECT_EQ(Read(file.descriptor.Get()), "content");

        // Long enough for a writer that was released to have said so.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(writer.Released()) << "the FIFO was opened for reading";
        EXPECT_EQ(OpenedNames(watch.Get()), (std::vector<std::string>{"folder", "file"}));

        const Descriptor reader(::open((root / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        EXPECT_TRUE(CorvaneTestSupport::PollUntil([&] { return writer.Released(); }, std::chrono::seconds(5)))
            << "the control: a reader's open releases the writer";
        EXPECT_EQ(OpenedNames(watch.Get()), std::vector<std::string>{"fifo"}) << "the control: an open is seen";
    });
}

// The file is swapped for a FIFO of the same name, and its folder for a link to a folder holding a FIFO of that name,
// after the look and before the open: the open is of the object looked at, whatever the name leads to now.
TEST(OpenObjectTest, WhatTakesTheNameBetweenTheLookAndTheOpenIsNeverOpened) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path root = folder.Path();
    CorvaneTestSupport::WriteFile(root / "d" / "x", "looked at");
    fs::create_directories(root / "fifos");
    ASSERT_EQ(::mkfifo((root / "fifos" / "x").c_str(), 0666), 0);
    const CorvaneTestSupport::BlockedWriter writer(root / "fifos" / "x");
    struct Swap {
        const char* what;
        void (*swap)(const fs::path& root);
    };
    const Swap swaps[] = {
        {"the file for a FIFO",
         [](const fs::path& at) {
             fs::rename(at / "d" / "x", at / "d" / "x.was");
             ASSERT_EQ(::mkfifo((at / "d" / "x").c_str(), 0666), 0);
         }},
        {"the folder for a link",
         [](const fs::path& at) {
             fs::rename(at / "d", at / "d.was");
             fs::create_directory_symlink(at / "fifos", at / "d");
         }},
    };
    for (const Swap& swap : swaps) {
        const Descriptor looked = OpenWithoutLinks((root / "d" / "x").string(), O_PATH);
        ASSERT_TRUE(looked.Valid()) << swap.what;
        swap.swap(root);
        const OpenedObject opened = OpenHeldObject(looked.Get(), Opening::File);
        ASSERT_TRUE(opened.descriptor.Valid()) << swap.what;
        EXPECT_EQ(Read(opened.descriptor.Get()), "looked at") << swap.what;
        // What the name leads to now is refused as it is.
        EXPECT_FALSE(OpenObject((root / "d" / "x").string(), Opening::File).descriptor.Valid()) << swap.what;
        boost::system::error_code ignored;
        fs::remove(root / "d", ignored);
        if (fs::exists(root / "d.was")) fs::rename(root / "d.was", root / "d");
        if (fs::exists(root / "d" / "x.was")) fs::rename(root / "d" / "x.was", root / "d" / "x");
    }
    // Nothing more happens within a while: a FIFO opened for reading would have released its writer by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(writer.Released());
}

// The raw opens give a look or a folder alone: flags that would open a file, write, create or truncate are refused
// before anything is opened.
TEST(OpenObjectTest, TheRawOpensGiveALookOrAFolderAlone) {
    const CorvaneTestSupport::TemporaryFolder folder;
    CorvaneTestSupport::WriteFile(folder.Path() / "file", "content");
    const std::string file = (folder.Path() / "file").string();
    const std::string here = folder.Path().string();
    const Descriptor held(::open(here.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct Case {
        const std::string* path;
        int flags;
        bool opens;
    };
    for (const Case& test :
         {Case{&file, O_PATH, true}, Case{&here, O_RDONLY | O_DIRECTORY, true}, Case{&here, O_PATH | O_DIRECTORY, true},
          Case{&file, O_RDONLY, false}, Case{&file, O_RDONLY | O_NONBLOCK, false},
          Case{&file, O_PATH | O_WRONLY, false}, Case{&here, O_RDONLY | O_DIRECTORY | O_CREAT, false},
          Case{&here, O_RDWR | O_TMPFILE, false}, Case{&file, O_PATH | O_TRUNC, false}}) {
        const std::string what = *test.path + " " + std::to_string(test.flags);
        errno = 0;
        EXPECT_EQ(OpenWithoutLinks(*test.path, test.flags).Valid(), test.opens) << what;
        if (!test.opens) {
            EXPECT_EQ(errno, EINVAL) << what;
        }
        const std::string name = test.path == &file ? "file" : ".";
        EXPECT_EQ(OpenBelow(held.Get(), name, test.flags).Valid(), test.opens) << what;
    }
    EXPECT_EQ(Read(OpenRegularFileForReading(file).Get()), "content");
    EXPECT_EQ(OpenObject(file, Opening::File).status.st_size, 7);
}

// Under a user's access every look and open is that user's: root's private file is refused (EACCES, told as the
// user's refusal), the user's own file and a file of a group the user is in open, and once the scope ends the
// thread opens as the service again. Without a user nothing changes.
TEST(OpenObjectTest, AUsersOpensAreMadeWithThatUsersAccessAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking another user's access needs root";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path root = folder.Path();
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    CorvaneTestSupport::WriteFile(root / "closed" / "secret", "root's");
    ASSERT_EQ(::chmod((root / "closed").c_str(), 0700), 0);
    CorvaneTestSupport::WriteFile(root / "own", "nobody's");
    ASSERT_EQ(::chown((root / "own").c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chmod((root / "own").c_str(), 0600), 0);
    constexpr std::uint32_t Group = 4242;
    CorvaneTestSupport::WriteFile(root / "shared", "the group's");
    ASSERT_EQ(::chown((root / "shared").c_str(), 0, Group), 0);
    ASSERT_EQ(::chmod((root / "shared").c_str(), 0640), 0);

    const UserAccess nobody{Nobody, Nobody, {Nobody}};
    UserAccess member = nobody;
    member.groups.push_back(Group);
    {
        const OpensAsUser asNobody(nobody);
        EXPECT_TRUE(OpensAsUser::Active());
        const OpenedObject secret = OpenObject((root / "closed" / "secret").string(), Opening::File);
        EXPECT_FALSE(secret.descriptor.Valid());
        EXPECT_EQ(secret.error, EACCES);
        EXPECT_TRUE(OpensAsUser::RefusedToUser(secret.error));
        EXPECT_EQ(Read(OpenRegularFileForReading((root / "own").string()).Get()), "nobody's");
        EXPECT_FALSE(OpenRegularFileForReading((root / "shared").string()).Valid());
        // One per thread: a second user changes nothing while the first lives.
        const OpensAsUser asMember(member);
        EXPECT_FALSE(OpenRegularFileForReading((root / "shared").string()).Valid());
        // Only the spans of the calls hold the identity: the thread itself is still the service's.
        const std::string closed = (root / "closed" / "secret").string();
        EXPECT_TRUE(Descriptor(::open(closed.c_str(), O_RDONLY | O_CLOEXEC)).Valid());
        {
            const AsUser span;
            EXPECT_FALSE(span.Refused());
            EXPECT_FALSE(Descriptor(::open(closed.c_str(), O_RDONLY | O_CLOEXEC)).Valid());
        }
    }
    {
        const OpensAsUser asMember(member);
        EXPECT_EQ(Read(OpenRegularFileForReading((root / "shared").string()).Get()), "the group's");
    }
    EXPECT_FALSE(OpensAsUser::Active());
    EXPECT_FALSE(OpensAsUser::RefusedToUser(EACCES));
    EXPECT_EQ(Read(OpenRegularFileForReading((root / "closed" / "secret").string()).Get()), "root's");
    const OpensAsUser none(std::nullopt);
    EXPECT_FALSE(OpensAsUser::Active());
    EXPECT_TRUE(OpenRegularFileForReading((root / "closed" / "secret").string()).Valid());
}

// A user's access is what the account databases give a process of the user's: the account's group and the groups
// that list it; a user they do not know gets the overflow group alone.
TEST(OpenObjectTest, AUsersAccessComesFromTheAccountDatabases) {
    const UserAccess root = AccessOfUser(0);
    EXPECT_EQ(root.uid, 0u);
    EXPECT_EQ(root.gid, 0u);
    ASSERT_FALSE(root.groups.empty());
    EXPECT_EQ(root.groups.front(), 0u);
    const UserAccess unknown = AccessOfUser(3999999999u);
    EXPECT_EQ(unknown.uid, 3999999999u);
    EXPECT_EQ(unknown.gid, 65534u);
    EXPECT_EQ(unknown.groups, std::vector<std::uint32_t>{65534u});
    EXPECT_EQ(AccountAccess(std::string(), 1234, 99).groups, std::vector<std::uint32_t>{99u});
}

}  // namespace
