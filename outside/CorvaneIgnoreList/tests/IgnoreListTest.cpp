// The ignore list's stand-in: its entries persist in the data folder's Options, every change is announced with
// the entries it touched, and what scans read of it (the whole list, membership) answers from what is stored.

#include "CorvaneIgnoreList/IParameters.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "sqlitepp/sqlitepp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneIgnoreList {
// Readable failure messages and comparisons for the entries.
inline bool operator==(const ExcludePath& a, const ExcludePath& b) { return a.Id == b.Id && a.Path == b.Path; }
// Lives in the entries' own namespace so that the matchers find it by argument-dependent lookup.
inline bool operator==(const ExcludeExtension& a, const ExcludeExtension& b) {
    return a.Id == b.Id && a.Extension == b.Extension;
}
// Narrows the text one character at a time, which reads right for ASCII only; that is enough for a
// failure message and has no part in the comparison.
inline void PrintTo(const ExcludePath& entry, std::ostream* out) {
    *out << '{' << entry.Id << ", \"" << std::string(entry.Path.begin(), entry.Path.end()) << "\"}";
}
inline void PrintTo(const ExcludeExtension& entry, std::ostream* out) {
    *out << '{' << entry.Id << ", \"" << std::string(entry.Extension.begin(), entry.Extension.end()) << "\"}";
}
}  // namespace CorvaneIgnoreList

namespace IgnoreListTests {
namespace {

using CorvaneIgnoreList::ExcludeExtension;
using CorvaneIgnoreList::ExcludePath;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every event of the list, as the kernel's relay would receive them.
struct Events {
    // The slots capture `this`, so an `Events` object must stay where it was built for as long as
    // it is connected.
    explicit Events(CorvaneIgnoreList::ISignals& signals) {
        connections.emplace_back(signals.ExcludeExtensionsAdded(
            [this](const std::vector<ExcludeExtension>& entries) { extensionsAdded.push_back(entries); }));
        connections.emplace_back(signals.ExcludeExtensionsDeleted(
            [this](const std::vector<ExcludeExtension>& entries) { extensionsDeleted.push_back(entries); }));
        connections.emplace_back(signals.ExcludeExtensionsCleared([this] { ++extensionsCleared; }));
        connections.emplace_back(signals.ExcludePathsAdded(
            [this](const std::vector<ExcludePath>& entries) { pathsAdded.push_back(entries); }));
        connections.emplace_back(signals.ExcludePathsDeleted(
            [this](const std::vector<ExcludePath>& entries) { pathsDeleted.push_back(entries); }));
        connections.emplace_back(signals.ExcludePathsCleared([this] { ++pathsCleared; }));
    }

    // One inner vector for each announcement, so a test can check both how many times a signal was
    // raised and what each raise carried.
    std::vector<std::vector<ExcludeExtension>> extensionsAdded;
    std::vector<std::vector<ExcludeExtension>> extensionsDeleted;
    int extensionsCleared = 0;
    std::vector<std::vector<ExcludePath>> pathsAdded;
    std::vector<std::vector<ExcludePath>> pathsDeleted;
    int pathsCleared = 0;
    // Declared last and so destroyed first: the slots are disconnected before the vectors they
    // write to are gone.
    std::vector<boost::signals2::scoped_connection> connections;
};

// Each test gets a data folder of its own.
class PrivateDataFolder {
  protected:
    // The variable is set before the folder tree is created, so the tree lands in the temporary
    // folder.
    PrivateDataFolder() : environment_("CORVANE_COMMON_APPDATA", folder_.Path().string()) {
        CorvaneCommon::CreateDataFolderTree();
    }

  private:
    // Must stay declared before `environment_`, which is initialised from its path and is undone
    // before the folder goes.
    CorvaneTestSupport::TemporaryFolder folder_;
    CorvaneTestSupport::ScopedEnvironment environment_;
};

// As a base class, `PrivateDataFolder` is built before the members and destroyed after them, so
// the director opens and closes its database while the test's own folder is in place.
class IgnoreListTest : public ::testing::Test, private PrivateDataFolder {
  protected:
    IgnoreListTest() : logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
        // Set before `Open`, so that whatever opening the database logs already goes to the
        // recording logger.
        Logger::LoggerHolder::Instance().Set(logger_);
        director_ = Open();
    }
    // The holder is shared by the whole process, so the logger is taken out again before the next
    // test.
    ~IgnoreListTest() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // Uses the default path, so a second call after `director_.reset()` opens the same file again.
    static boost::intrusive_ptr<CorvaneIgnoreList::IDirector> Open() {
        return DllHelper::Create<CorvaneIgnoreList::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneIgnoreList::Detail::ParametersImpl>());
    }

    // Reads the whole list by asking for as many entries as `Count` gives; an empty list asks for
    // 0, which `Query` answers at once without touching `entries`.
    std::vector<ExcludePath> Paths() {
        std::vector<ExcludePath> entries;
        director_->ExcludePaths()->Query(0, director_->ExcludePaths()->Count(), entries);
        return entries;
    }
    std::vector<ExcludeExtension> Extensions() {
        std::vector<ExcludeExtension> entries;
        director_->ExcludeExtensions()->Query(0, director_->ExcludeExtensions()->Count(), entries);
        return entries;
    }

    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> director_;
};

// Follows entries from the announcement through a closed and reopened database, expecting the same
// ids and texts. Each table numbers its own entries, so both lists start at 1.
TEST_F(IgnoreListTest, AddedEntriesAreAnnouncedWithTheirIdsAndOutliveTheModule) {
    {
        Events events(*director_->Signals());
        director_->ExcludePaths()->Add({L"/home/ann/VMs", L"/srv/backup"});
        director_->ExcludeExtensions()->Add({L"iso", L".vmdk"});
        ASSERT_EQ(events.pathsAdded.size(), 1u);
        EXPECT_THAT(events.pathsAdded[0],
                    ElementsAre(ExcludePath{1, L"/home/ann/VMs"}, ExcludePath{2, L"/srv/backup"}));
        ASSERT_EQ(events.extensionsAdded.size(), 1u);
        EXPECT_THAT(events.extensionsAdded[0], ElementsAre(ExcludeExtension{1, L"iso"}, ExcludeExtension{2, L"vmdk"}))
            << "an extension is kept without its dot";
    }
    // Drops the last holder of the lists and so closes the database; what is read after the next
    // `Open` can only come from the file.
    director_.reset();

    director_ = Open();
    EXPECT_THAT(Paths(), ElementsAre(ExcludePath{1, L"/home/ann/VMs"}, ExcludePath{2, L"/srv/backup"}));
    EXPECT_THAT(Extensions(), ElementsAre(ExcludeExtension{1, L"iso"}, ExcludeExtension{2, L"vmdk"}));
    EXPECT_TRUE(boost::filesystem::exists(CorvaneCommon::DataFolder() / "Options" / "IgnoreList.db"));
}

TEST_F(IgnoreListTest, AnEntryIsListedOnceAndEmptyTextIsRefused) {
    Events events(*director_->Signals());
    // Only two rows result: "EXE" and ".Exe" match "exe" once the dot is gone and case is folded,
    // and "" and "." are refused. Skipped texts use up no id, so "dll" gets 2.
    director_->ExcludeExtensions()->Add({L"exe", L"EXE", L".Exe", L"", L".", L"dll"});
    // "/data/../data" and "/srv/../data/." both reduce to "/data", which is listed by then;
    // "/Data" differs in case and becomes entry 2.
    director_->ExcludePaths()->Add({L"/data", L"/data", L"/Data", L"", L"/data/../data", L"/srv/../data/."});
    EXPECT_THAT(Extensions(), ElementsAre(ExcludeExtension{1, L"exe"}, ExcludeExtension{2, L"dll"}));
    EXPECT_THAT(Paths(), ElementsAre(ExcludePath{1, L"/data"}, ExcludePath{2, L"/Data"}))
        << "paths compare exactly, as they read without their detours: file names are case-sensitive";

    // Adding only what is listed already changes nothing and announces nothing.
    director_->ExcludePaths()->Add({L"/data"});
    // The one announcement is that of the first `Add`; a batch that stores nothing raises no
    // signal.
    EXPECT_EQ(events.pathsAdded.size(), 1u);
    EXPECT_EQ(director_->ExcludePaths()->Count(), 2u);

    // `extension` picks the list to ask, and `expected` is the answer for `text` after it is
    // brought to its stored form. "/data/.." must fail because it reduces to the root, and "/dat_"
    // because an underscore is no wildcard.
    struct Case {
        std::wstring text;
        bool extension;
        bool expected;
    };
    const Case cases[] = {
        {L"exe", true, true},
        {L".EXE", true, true},
        {L"ex", true, false},
        {L"", true, false},
        {L".", true, false},
        {L"/data", false, true},
        {L"/DATA", false, false},
        {L"/data/", false, true},
        {L"", false, false},
        {L"/dat_", false, false},
        {L"/srv/./../data", false, true},
        {L"/data/x/..", false, true},
        {L"/data/..", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(
            c.extension ? director_->ExcludeExtensions()->Exists(c.text) : director_->ExcludePaths()->Exists(c.text),
            c.expected);
    }
    // A path is kept as it reads plainly, and announced so.
    director_->ExcludePaths()->Add({L"/srv/excl/../excl/"});
    // The call that added nothing left no trace, so this is the second announcement, and the new
    // entry takes id 3.
    ASSERT_EQ(events.pathsAdded.size(), 2u);
    EXPECT_THAT(events.pathsAdded[1], ElementsAre(ExcludePath{3, L"/srv/excl"}));
}

TEST_F(IgnoreListTest, DeletingAnnouncesTheEntriesThatWereThereAndIdsAreNeverReused) {
    // The entries get ids 1 to 7. `Events` connects afterwards, so this addition isn't among what
    // it records.
    director_->ExcludeExtensions()->Add({L"a", L"b", L"c", L"d", L"e", L"f", L"g"});
    Events events(*director_->Signals());

    // Ids 7 and 5 exist, 99 does not, and the second 5 finds its entry already taken, so one
    // announcement carries 7 and then 5.
    director_->ExcludeExtensions()->Delete({7, 5, 99, 5});
    ASSERT_EQ(events.extensionsDeleted.size(), 1u);
    EXPECT_THAT(events.extensionsDeleted[0], ElementsAre(ExcludeExtension{7, L"g"}, ExcludeExtension{5, L"e"}))
        << "in the order asked, with their texts, unknown and repeated ids left out";

    director_->ExcludeExtensions()->Delete({99});
    director_->ExcludeExtensions()->Delete({});
    EXPECT_EQ(events.extensionsDeleted.size(), 1u) << "nothing deleted, nothing announced";

    // With 7 and 5 gone the largest id left is 6, so a plain integer key would give out 7 again;
    // `autoincrement` remembers 7 and gives 8.
    director_->ExcludeExtensions()->Add({L"g"});
    ASSERT_EQ(events.extensionsAdded.size(), 1u);
    EXPECT_THAT(events.extensionsAdded[0], ElementsAre(ExcludeExtension{8, L"g"}))
        << "a program still showing the deleted entry 7 cannot delete the new one by it";
}

// Both lists are filled so that clearing one shows whether the other's rows or signal are touched.
TEST_F(IgnoreListTest, ClearEmptiesOneListAndAnnouncesIt) {
    director_->ExcludePaths()->Add({L"/a", L"/b"});
    director_->ExcludeExtensions()->Add({L"iso"});
    Events events(*director_->Signals());

    director_->ExcludePaths()->Clear();
    EXPECT_EQ(events.pathsCleared, 1);
    EXPECT_EQ(events.extensionsCleared, 0);
    EXPECT_EQ(director_->ExcludePaths()->Count(), 0u);
    EXPECT_EQ(director_->ExcludeExtensions()->Count(), 1u);
}

TEST_F(IgnoreListTest, QueryPagesTheListInTheOrderItWasAddedAndAppends) {
    director_->ExcludePaths()->Add({L"/1", L"/2", L"/3", L"/4", L"/5"});
    // Typed as the interface and held for the whole loop, so all cases query the same unchanged
    // list.
    const auto paths = director_->ExcludePaths();
    struct Case {
        std::uint64_t first;
        std::uint64_t count;
        std::vector<std::uint64_t> ids;
    };
    constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
    // Covers a full page, a last page cut short, a start just past the end and a count of 0. A
    // count of `Most` asks for everything from `first` on. A start of 2^63 is the smallest one
    // beyond SQLite's signed range, so it must give nothing rather than wrap to a negative offset.
    const Case cases[] = {
        {0, 2, {1, 2}},    {2, 2, {3, 4}}, {4, 2, {5}},
        {5, 2, {}},        {0, 0, {}},     {0, Most, {1, 2, 3, 4, 5}},
        {3, Most, {4, 5}}, {Most, 1, {}},  {std::uint64_t(1) << 63, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.count));
        // The vector starts with an entry that isn't in the list, to show that `Query` appends and
        // does not clear or overwrite.
        std::vector<ExcludePath> entries = {ExcludePath{42, L"the caller's"}};
        paths->Query(c.first, c.count, entries);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().Id, 42u) << "the caller's entries stay in front";
        std::vector<std::uint64_t> ids;
        // Starts at 1 to leave out the caller's own entry.
        for (std::size_t i = 1; i < entries.size(); ++i) ids.push_back(entries[i].Id);
        EXPECT_EQ(ids, c.ids);
    }
}

// Values are bound to the statements and not pasted into them, so SQL, wildcard characters and
// unusual code points must come back unchanged.
TEST_F(IgnoreListTest, TextsAreStoredAsGivenWhateverTheyHold) {
    // The third text holds an unpaired surrogate, which has no valid UTF-8 form of its own; it
    // must survive the conversion to the database and back.
    const std::vector<std::wstring> texts = {L"/tmp/x'); delete from exclude_paths; --", L"/tmp/%_\\",
                                             std::wstring(L"/tmp/\xDCFF-not-utf8"), L"/tmp/caf\u00e9"};
    director_->ExcludePaths()->Add(texts);
    std::vector<std::wstring> stored;
    for (const ExcludePath& entry : Paths()) stored.push_back(entry.Path);
    EXPECT_EQ(stored, texts);
    for (const std::wstring& text : texts) EXPECT_TRUE(director_->ExcludePaths()->Exists(text));
    // Read as a wildcard pattern, the `%_` of the second text would match the "ab" here; an exact
    // comparison does not.
    EXPECT_FALSE(director_->ExcludePaths()->Exists(L"/tmp/ab\\")) << "no wildcard is read into a text";
}

TEST_F(IgnoreListTest, AFileThatIsNoDatabaseFailsTheModuleAndIsLeftAsItWas) {
    // Closes the database before its file is removed and replaced.
    director_.reset();
    const boost::filesystem::path path = CorvaneCommon::DataFolder() / "Options" / "IgnoreList.db";
    boost::filesystem::remove(path);
    // SQLite checks the file header only when it first has to read the file, so the failure may
    // come from a later statement and not from the opening itself. The constructor's try block
    // covers both.
    CorvaneTestSupport::WriteFile(path, std::string(4096, 'x'));
    try {
        Open();
        ADD_FAILURE() << "the module was created";
    } catch (const boost::exception&) {
        // The path must be in the exception, since that is what tells an administrator which file
        // to look at.
        EXPECT_THAT(boost::current_exception_diagnostic_information(), ::testing::HasSubstr("IgnoreList.db"));
    }
    // Neither the failed opening nor the table creation may have written to the file.
    EXPECT_EQ(CorvaneTestSupport::ReadFile(path), std::string(4096, 'x'));
}

// Each excluded path keeps the identity of what it named when it was added, whatever takes its path later; a
// path that named nothing, an unknown id and an entry of a list from before identities were kept have none.
TEST_F(IgnoreListTest, AnExcludedPathKeepsTheIdentityOfWhatItNamedWhenAdded) {
    const boost::filesystem::path folder = CorvaneCommon::DataFolder() / "excluded";
    boost::filesystem::create_directories(folder);
    struct stat status {};
    // Taken before the path is added and then renamed, so it is the identity the entry has to
    // keep.
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The second path doesn't exist: its `stat` fails, yet it is still listed, as entry 2 without
    // an identity.
    director_->ExcludePaths()->Add({folder.wstring(), L"/no/such/place"});
    // A rename keeps the inode, and the old folder still exists, so the new folder made at the
    // same path must have a different one. Looking the path up again at query time would give the
    // wrong answer here.
    boost::filesystem::rename(folder, folder.string() + "-aside");
    boost::filesystem::create_directories(folder);
    std::uint64_t device = 0, inode = 0;
    ASSERT_TRUE(director_->ExcludePaths()->RecordedIdentity(1, device, inode));
    EXPECT_EQ(device, static_cast<std::uint64_t>(status.st_dev));
    EXPECT_EQ(inode, static_cast<std::uint64_t>(status.st_ino));
    EXPECT_FALSE(director_->ExcludePaths()->RecordedIdentity(2, device, inode)) << "it named nothing";
    EXPECT_FALSE(director_->ExcludePaths()->RecordedIdentity(99, device, inode)) << "no such entry";

    // A list written before identities were kept opens with its entries, none of them with an identity.
    director_.reset();
    const boost::filesystem::path path = CorvaneCommon::DataFolder() / "Options" / "IgnoreList.db";
    boost::filesystem::remove(path);
    {
        // The inner block closes this connection before the list opens the same file.
        sqlitepp::session old(path.string());
        // The path table lacks `device` and `inode`, and there is no extension table. Opening must
        // add both columns with 0 for the old row and create the missing table.
        old.exec(
            "create table exclude_paths(id integer primary key autoincrement, path text not null);"
            "insert into exclude_paths(path) values('/srv/old')");
    }
    director_ = Open();
    EXPECT_THAT(Paths(), ElementsAre(ExcludePath{1, L"/srv/old"}));
    EXPECT_FALSE(director_->ExcludePaths()->RecordedIdentity(1, device, inode));
    // The upgraded table takes identities for new entries, and numbering goes on after the old
    // row, hence id 2.
    director_->ExcludePaths()->Add({folder.wstring()});
    EXPECT_TRUE(director_->ExcludePaths()->RecordedIdentity(2, device, inode));
}

// With the data folder's disk full, a change throws with what happened and changes nothing, and no program hears of
// it as made. Root-only: the data folder lies on a small file system of the test's own.
TEST(IgnoreListOnAFullDisk, AChangeThatCannotBeStoredIsThrownWithItsReasonAndAnnouncedNowhere) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "small", 512 * 1024);
    // Without the mount there is no disk to fill, so the test is skipped with the reason and does
    // not fail.
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        // The environment, the director and `Events` are all local to this callback, so the
        // database is closed before `Run` is done with the file system.
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        CorvaneCommon::CreateDataFolderTree();
        const auto director = DllHelper::Create<CorvaneIgnoreList::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneIgnoreList::Detail::ParametersImpl>());
        // Both lists get an entry while there is still room, so that the later delete and clear
        // have something they could wrongly remove.
        director->ExcludePaths()->Add({L"/srv/kept"});
        director->ExcludeExtensions()->Add({L"iso"});
        Events events(*director->Signals());
        // Comes after the setup, because the database and its first entries need the space that is
        // taken here.
        CorvaneTestSupport::SmallFileSystem::FillWholly(root / "filler", root);

        const std::string full = ": the service's data disk is full";
        // Each case gives a name, the change to try and the full message expected: the prefix that
        // `Add`, `Delete` or `Clear` puts in front, followed by the database error.
        CorvaneTestSupport::ExpectEachRefused({
            {"add a path", [&] { director->ExcludePaths()->Add({L"/srv/new"}); },
             "the exclusions could not be stored" + full},
            {"add an extension", [&] { director->ExcludeExtensions()->Add({L"vmdk"}); },
             "the exclusions could not be stored" + full},
            {"delete", [&] { director->ExcludePaths()->Delete({1}); }, "the exclusions could not be deleted" + full},
            {"clear", [&] { director->ExcludeExtensions()->Clear(); }, "the exclusions could not be cleared" + full},
        });
        // Reads must still work on the full disk and show both lists as they were before the
        // refused changes.
        std::vector<ExcludePath> paths;
        director->ExcludePaths()->Query(0, 10, paths);
        EXPECT_THAT(paths, ElementsAre(ExcludePath{1, L"/srv/kept"}));
        EXPECT_EQ(director->ExcludeExtensions()->Count(), 1u);
        // The signals are raised only after a change succeeds, so the refused ones must leave
        // these records empty.
        EXPECT_THAT(events.pathsAdded, IsEmpty());
        EXPECT_THAT(events.extensionsAdded, IsEmpty());
        EXPECT_THAT(events.pathsDeleted, IsEmpty());
        EXPECT_EQ(events.extensionsCleared, 0);
    });
}

// Has no director of its own, because the test creates one from the built library.
class IgnoreListModule : public ::testing::Test, private PrivateDataFolder {};

TEST_F(IgnoreListModule, TheLibraryGivesTheKernelAWorkingList) {
    // Held outside the inner block, so the library stays loaded until the director, whose code
    // lies in it, has been released.
    const auto library = boost::make_shared<DllHelper::Detail::Dll<DllHelper::DllTag>>(CORVANE_IGNORE_LIST_LIBRARY);
    {
        const auto director = DllHelper::CreateModule<CorvaneIgnoreList::IParameters, CorvaneIgnoreList::IDirector>(
            library, [](CorvaneIgnoreList::IParameters& parameters) { parameters.Logger(nullptr); });
        ASSERT_TRUE(director);
        ASSERT_TRUE(director->Signals());
        // ".TMP" matches "tmp" after its dot is dropped and case is folded, which shows that the
        // call reaches a real database; the path list has its own table and stays at 0.
        director->ExcludeExtensions()->Add({L"tmp"});
        EXPECT_TRUE(director->ExcludeExtensions()->Exists(L".TMP"));
        EXPECT_EQ(director->ExcludePaths()->Count(), 0u);
    }
}

}  // namespace
}  // namespace IgnoreListTests
