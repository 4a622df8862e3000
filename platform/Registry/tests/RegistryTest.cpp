/*
 * Checks the store through its public interface on real files in temporary folders: value bytes,
 * name comparison, error answers, file ownership and modes, and the default paths. RegistryTest
 * starts with an open store, while RegistryFileTest leaves its path empty so that a test can plant
 * something there first. Tests that need another user fork a child, which gives up root and
 * reports through its exit status. Much of this needs root and is skipped otherwise.
 */
#include "PlatformRegistry/Registry.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using Platform::Registry::Store;
using Platform::Registry::Value;
using Platform::Registry::ValueType;
using Bytes = std::vector<std::uint8_t>;

// A macro, because GTEST_SKIP returns from the function it stands in. Used in SetUp, it keeps the
// test body from running.
#define SKIP_UNLESS_ROOT() \
    if (::geteuid() != 0) GTEST_SKIP() << "the store is root's only"

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_UNLESS_ROOT();
        ASSERT_EQ(store_.Open(file_), 0);
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    // The "data" folder does not exist yet, so Open has to create it. folder_ must stay declared
    // first, as this path is built from it, and store_ last, so that it is closed before the
    // folder goes.
    const fs::path file_ = folder_.Path() / "data" / "Registry.db";
    Store store_;
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndTheirBytes) {
    // The expected bytes are written out by hand, so a mistake in the builders cannot hide behind
    // itself. "320820" takes six units and a NUL, 14 bytes; the list takes two units for each text
    // and one to close, 10 bytes.
    const struct {
        const wchar_t* name;
        Value value;
        ValueType type;
        Bytes bytes;
    } cases[] = {
        {L"Altitude",
         Value::String(L"320820"),
         ValueType::String,
         {'3', 0, '2', 0, '0', 0, '8', 0, '2', 0, '0', 0, 0, 0}},
        {L"Empty", Value::String(L""), ValueType::String, {0, 0}},
        {L"Flags", Value::Dword(0), ValueType::Dword, {0, 0, 0, 0}},
        {L"Start", Value::Dword(0x01020304), ValueType::Dword, {4, 3, 2, 1}},
        {L"ESProc", Value::MultiString({}), ValueType::MultiString, {0, 0}},
        {L"List", Value::MultiString({L"a", L"\u00e9"}), ValueType::MultiString, {'a', 0, 0, 0, 0xe9, 0, 0, 0, 0, 0}},
        {L"Raw", Value::Binary({0, 0xff, 0}), ValueType::Binary, {0, 0xff, 0}},
    };
    ASSERT_EQ(store_.CreateKey(L"SYSTEM\\Test"), 0);
    for (const auto& c : cases) ASSERT_EQ(store_.SetValue(L"SYSTEM\\Test", c.name, c.value), 0) << c.name;

    // Read back through a second opening: nothing lives only in memory.
    Store again;
    // store_ is still open here, so two connections share the file.
    ASSERT_EQ(again.Open(file_), 0);
    for (const auto& c : cases) {
        Value read;
        ASSERT_EQ(again.GetValue(L"SYSTEM\\Test", c.name, read), 0) << c.name;
        EXPECT_EQ(read.type, c.type) << c.name;
        EXPECT_EQ(read.data, c.bytes) << c.name;
    }
    Value list;
    ASSERT_EQ(again.GetValue(L"SYSTEM\\Test", L"List", list), 0);
    EXPECT_EQ(list.Texts(), (std::vector<std::wstring>{L"a", L"\u00e9"}));
    // An empty list and an empty String have the same two bytes. The type decides: the list has no
    // texts, the String has one empty text.
    EXPECT_TRUE(Value::MultiString({}).Texts().empty());
    EXPECT_EQ(Value::String(L"").Texts(), std::vector<std::wstring>{L""});
}

TEST_F(RegistryTest, KeysAndValueNamesAreComparedWithoutRegardToAsciiCase) {
    ASSERT_EQ(store_.CreateKey(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances"), 0);
    ASSERT_EQ(store_.SetValue(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances", L"DefaultInstance",
                              Value::String(L"gzflt Instance")),
              0);
    // The other spelling, as the service's other keys use it, and stray separators.
    ASSERT_EQ(store_.CreateKey(L"SYSTEM\\CurrentControlSet\\Services\\GZFLT\\Instances\\"), 0);
    Value read;
    // A leading separator and a third mix of cases still lead to the value written first.
    ASSERT_EQ(store_.GetValue(L"\\system\\currentcontrolset\\Services\\gzflt\\INSTANCES", L"defaultinstance", read), 0);
    EXPECT_EQ(read.Texts(), std::vector<std::wstring>{L"gzflt Instance"});
    // The new value has another type as well as another spelling of the name. The list below must
    // still show one name, spelled as first written.
    ASSERT_EQ(
        store_.SetValue(L"SYSTEM\\CurrentControlSet\\Services\\gzflt\\Instances", L"DEFAULTINSTANCE", Value::Dword(1)),
        0);
    std::vector<std::wstring> names;
    ASSERT_EQ(store_.ListValues(L"system\\currentcontrolset\\services\\gzflt\\instances", names), 0);
    EXPECT_EQ(names, std::vector<std::wstring>{L"DefaultInstance"});
    // Only ASCII letters fold.
    ASSERT_EQ(store_.CreateKey(L"SYSTEM\\\u00c9"), 0);
    EXPECT_EQ(store_.OpenKey(L"SYSTEM\\\u00e9"), ENOENT);
    // The keys above a created key exist.
    EXPECT_EQ(store_.OpenKey(L"system\\CurrentControlSet"), 0);
}

TEST_F(RegistryTest, MissingKeysAndValuesAndBadPathsAnswerTheirErrors) {
    Value read;
    std::vector<std::wstring> names;
    EXPECT_EQ(store_.OpenKey(L"SYSTEM\\gzflt"), ENOENT);
    // Setting a value does not create its key.
    EXPECT_EQ(store_.SetValue(L"SYSTEM\\gzflt", L"x", Value::Dword(1)), ENOENT);
    EXPECT_EQ(store_.GetValue(L"SYSTEM\\gzflt", L"x", read), ENOENT);
    EXPECT_EQ(store_.ListValues(L"SYSTEM\\gzflt", names), ENOENT);
    // Two separators hold no name, so nothing is left after normalising.
    EXPECT_EQ(store_.CreateKey(L"\\\\"), EINVAL);
    ASSERT_EQ(store_.CreateKey(L"SYSTEM\\gzflt"), 0);
    // The key exists now, so this ENOENT stands for the value alone.
    EXPECT_EQ(store_.GetValue(L"SYSTEM\\gzflt", L"x", read), ENOENT);
    // "b" is written before "a", so an alphabetical list would fail the check below.
    ASSERT_EQ(store_.SetValue(L"SYSTEM\\gzflt", L"b", Value::Dword(1)), 0);
    ASSERT_EQ(store_.SetValue(L"SYSTEM\\gzflt", L"a", Value::Dword(2)), 0);
    ASSERT_EQ(store_.ListValues(L"SYSTEM\\gzflt", names), 0);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"a"}));
    // The capital letter finds "b", and the second call proves that the row is gone.
    EXPECT_EQ(store_.DeleteValue(L"SYSTEM\\gzflt", L"B"), 0);
    EXPECT_EQ(store_.DeleteValue(L"SYSTEM\\gzflt", L"b"), ENOENT);
    Store closed;
    // "SYSTEM" is a well-formed key, which matters: a key without names would answer EINVAL before
    // the closed store is noticed.
    EXPECT_EQ(closed.CreateKey(L"SYSTEM"), EBADF);
    EXPECT_EQ(closed.GetValue(L"SYSTEM", L"a", read), EBADF);
}

// ---- The file's rules -------------------------------------------------------------------------------------------

TEST_F(RegistryTest, TheFileIsRootsAndOnlyRootsToRead) {
    struct stat status {};
    // lstat would show a link as a link, where stat would describe its target.
    ASSERT_EQ(::lstat(file_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The mask takes in the set-id and sticky bits, so none of them may be set either.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, 0u);
}

// The store is not opened in SetUp, so each test decides what lies at the path when Open meets it.
class RegistryFileTest : public ::testing::Test {
  protected:
    void SetUp() override { SKIP_UNLESS_ROOT(); }
    CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path file_ = folder_.Path() / "Registry.db";
};

TEST_F(RegistryFileTest, APlantedLinkIsNotFollowedAndItsTargetStaysAsItWas) {
    const fs::path target = folder_.Path() / "elsewhere";
    CorvaneTestSupport::WriteFile(target, "not a store");
    fs::create_symlink(target, file_);
    Store store;
    // The creating open fails because the name is taken, and the second open refuses to follow the
    // link.
    EXPECT_EQ(store.Open(file_), ELOOP);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(CorvaneTestSupport::ReadFile(target), "not a store");
    // A link to nothing is no way to make the file somewhere else either.
    fs::remove(target);
    EXPECT_EQ(store.Open(file_), ELOOP);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(RegistryFileTest, AFileOfAnotherUserOrWritableByOthersIsNotUsed) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    {
        // A real store with a key in it, closed at the end of the block before its owner and mode
        // are changed. The key shows later that the content came through.
        Store first;
        ASSERT_EQ(first.Open(file_), 0);
        ASSERT_EQ(first.CreateKey(L"SYSTEM"), 0);
    }
    ASSERT_EQ(::chown(file_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    Store store;
    // Root could read and write this file all the same; the refusal comes from comparing the
    // owner.
    EXPECT_EQ(store.Open(file_), EPERM);
    // A refused Open leaves nothing to work on.
    EXPECT_EQ(store.OpenKey(L"SYSTEM"), EBADF);
    // The owner is put back first, so that the mode is the one reason left for the next refusal.
    ASSERT_EQ(::chown(file_.c_str(), 0, 0), 0);
    // 0602 lets others write without reading, and the write bit is what counts.
    ASSERT_EQ(::chmod(file_.c_str(), 0602), 0);
    EXPECT_EQ(store.Open(file_), EPERM);
    // Others may read but not write: the file is accepted, and its mode is narrowed to 0600 on the
    // way.
    ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
    ASSERT_EQ(store.Open(file_), 0);
    EXPECT_EQ(store.OpenKey(L"SYSTEM"), 0);
    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // The pipe has the right owner and mode, so its type alone rules it out. The test also shows
    // that opening it does not hang.
    ASSERT_EQ(::mkfifo((folder_.Path() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(store.Open(folder_.Path() / "fifo"), EINVAL);
}

TEST_F(RegistryFileTest, OnlyRootMayOpenTheStore) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Giving up root cannot be undone by the process that does it, so a child does it and the test
    // itself stays root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. The
        // status 100 keeps a failed set-up apart from the errno expected below.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(100);
        // The errno value becomes the exit status. _exit skips the destructors, so the child does
        // not clean up the fixture that the parent still uses.
        Store store;
        ::_exit(store.Open(file_));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EACCES);
    // The root check comes before any folder or file is made, so the refusal leaves no trace.
    EXPECT_FALSE(fs::exists(file_));
}

}  // namespace

namespace {

// The machine's store lies in the data folder every other part of the suite uses, though the layer finds that
// folder on its own.
TEST(MachineRegistryTest, TheStoreLiesInTheSuitesDataFolder) {
    {
        // Held in a block of its own, so this setting ends before the next one begins.
        CorvaneTestSupport::ScopedEnvironment appData("CORVANE_COMMON_APPDATA", "/somewhere/appdata");
        EXPECT_EQ(Store::DefaultPath(), fs::path("/somewhere/appdata/Tallomir/Corvane 11/Registry.db"));
        // The written-out path pins the layout, and this comparison pins the agreement with the
        // helper that other code uses.
        EXPECT_EQ(Store::DefaultPath(), CorvaneCommon::DataFolder() / "Registry.db");
    }
    CorvaneTestSupport::ScopedEnvironment appData("CORVANE_COMMON_APPDATA", std::nullopt);
    EXPECT_EQ(Store::DefaultPath(), fs::path("/var/lib/Tallomir/Corvane 11/Registry.db"));
    EXPECT_EQ(Store::DefaultPath(), CorvaneCommon::DataFolder() / "Registry.db");
}

// The per-user store: any user's own, refused when another user owns it or others may write it.
TEST(UserRegistryTest, TheUserStoreLiesUnderTheConfigurationFolder) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv calls below may invalidate the pointer getenv gave.
    const std::string kept = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(Store::UserPath(), fs::path("/somewhere/config/Tallomir/Corvane 11/Registry.db"));
    // A relative folder is no configuration folder: the home's ".config" is used.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    const char* home = std::getenv("HOME");
    // Without an absolute HOME the password entry decides, so there is no expected path to compare
    // with.
    if (home && home[0] == '/') {
        EXPECT_EQ(Store::UserPath(), fs::path(home) / ".config" / "Tallomir" / "Corvane 11" / "Registry.db");
    }
    // An unset variable is restored as unset, not as an empty text.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(UserRegistryTest, AnyUserKeepsValuesInAStoreOfItsOwnThatOthersCannotUse) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to act as nobody";
    CorvaneTestSupport::TemporaryFolder folder;
    // The child runs as nobody and must be able to create "config" in a folder made by root.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const fs::path file = folder.Path() / "config" / "Tallomir" / "Corvane 11" / "Registry.db";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Each step has its own exit status, so a failure names the step: 101 for opening, 102 for the
    // key, 103 for the value.
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(100);
        Store store;
        if (store.OpenUser(file) != 0) ::_exit(101);
        if (store.CreateKey(L"Software\\AppDataLow\\Software\\corvanebp\\na") != 0) ::_exit(102);
        if (store.SetValue(L"Software\\AppDataLow\\Software\\corvanebp\\na", L"ne", Value::Dword(1)) != 0) ::_exit(103);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat created {};
    ASSERT_EQ(::stat(file.c_str(), &created), 0);
    EXPECT_EQ(created.st_uid, nobody->pw_uid);
    EXPECT_EQ(created.st_mode & 07777, 0600u);
    // The folder that holds the file is closed to others too, unlike root's store, whose folders
    // are created with 0755.
    ASSERT_EQ(::stat(file.parent_path().c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 07777, 0700u);
    // Root, for whom that store is another user's, does not use it.
    Store store;
    // The owner must be the effective user exactly; being root is no exception.
    EXPECT_EQ(store.OpenUser(file), EPERM);
    EXPECT_EQ(store.OpenUser(fs::path()), ENOENT);
}

// Runs as any user, since the caller owns what it creates here.
TEST(UserRegistryTest, AStoreOthersMayWriteOrALinkIsRefused) {
    CorvaneTestSupport::TemporaryFolder folder;
    const fs::path file = folder.Path() / "Registry.db";
    {
        Store first;
        ASSERT_EQ(first.OpenUser(file), 0);
    }
    // 0666 gives write access to the group and to others.
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    Store store;
    EXPECT_EQ(store.OpenUser(file), EPERM);
    const fs::path link = folder.Path() / "Linked.db";
    fs::create_symlink(file, link);
    // The target still has mode 0666 and would give EPERM if it were reached, so ELOOP shows that
    // the link itself was refused.
    EXPECT_EQ(store.OpenUser(link), ELOOP);
}

}  // namespace
