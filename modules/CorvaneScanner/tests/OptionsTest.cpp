// The option sets and scan paths of the four scan types, stored in Options/Scanner.db.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Thrown.h"
#include "ExceptionHelper/Exception.h"
#include "OptionsFactory.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "ScannerTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ScannerTests {
namespace {

using CorvaneCommon::ScanType;
using CorvaneScanner::IOptions;
using CorvaneScanner::ScanPath;

typedef CorvaneScanner::Detail::ScannerSignalsImpl<CorvaneScanner::IScannerSignals> Signals;

struct Switch {
    const char* column;
    std::function<bool(IOptions&)> get;
    std::function<void(IOptions&, bool)> set;
};

const std::vector<Switch>& Switches() {
    static const std::vector<Switch> switches = {
        {"scan_archives", [](IOptions& o) { return o.ScanArchives(); }, [](IOptions& o, bool v) { o.ScanArchives(v); }},
        {"scan_email", [](IOptions& o) { return o.ScanEmail(); }, [](IOptions& o, bool v) { o.ScanEmail(v); }},
        {"deep_scan", [](IOptions& o) { return o.DeepScan(); }, [](IOptions& o, bool v) { o.DeepScan(v); }},
        {"scan_processes", [](IOptions& o) { return o.ScanProcesses(); },
         [](IOptions& o, bool v) { o.ScanProcesses(v); }},
        {"scan_cookies", [](IOptions& o) { return o.ScanCookies(); }, [](IOptions& o, bool v) { o.ScanCookies(v); }},
        {"scan_registry", [](IOptions& o) { return o.ScanRegistry(); }, [](IOptions& o, bool v) { o.ScanRegistry(v); }},
        {"scan_rootkits", [](IOptions& o) { return o.ScanRootkits(); }, [](IOptions& o, bool v) { o.ScanRootkits(v); }},
        {"smart_scan", [](IOptions& o) { return o.SmartScan(); }, [](IOptions& o, bool v) { o.SmartScan(v); }},
        {"scan_boot_sectors", [](IOptions& o) { return o.ScanBootSectors(); },
         [](IOptions& o, bool v) { o.ScanBootSectors(v); }},
    };
    return switches;
}

class OptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        appdata_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
        signals_ = DllHelper::Create<Signals>();
        connections_.emplace_back(
            signals_->ConfigurationChanged([this](ScanType::Enum type) { changed_.push_back(type); }));
        connections_.emplace_back(
            signals_->ScanPathsAdded([this](ScanType::Enum type, const std::vector<ScanPath>& paths) {
                added_.push_back({type, paths});
            }));
        connections_.emplace_back(
            signals_->ScanPathsDeleted([this](ScanType::Enum type, const std::vector<std::uint64_t>& ids) {
                deleted_.push_back({type, ids});
            }));
        connections_.emplace_back(
            signals_->ScanPathsCleared([this](ScanType::Enum type) { cleared_.push_back(type); }));
        // The custom and context-menu lists and the custom switches are each user's: their events name the user.
        connections_.emplace_back(signals_->UserConfigurationChanged([this](ScanType::Enum type, std::uint32_t user) {
            changed_.push_back(type);
            users_.push_back(user);
        }));
        connections_.emplace_back(signals_->UserScanPathsAdded(
            [this](ScanType::Enum type, std::uint32_t user, const std::vector<ScanPath>& paths) {
                added_.push_back({type, paths});
                users_.push_back(user);
            }));
        connections_.emplace_back(signals_->UserScanPathsDeleted(
            [this](ScanType::Enum type, std::uint32_t user, const std::vector<std::uint64_t>& ids) {
                deleted_.push_back({type, ids});
                users_.push_back(user);
            }));
        connections_.emplace_back(signals_->UserScanPathsCleared([this](ScanType::Enum type, std::uint32_t user) {
            cleared_.push_back(type);
            users_.push_back(user);
        }));
        factory_ = std::make_unique<CorvaneScanner::Detail::OptionsFactory>(signals_);
    }

    std::vector<std::wstring> Stored(ScanType::Enum type, std::uint32_t user = 0) {
        std::vector<ScanPath> paths;
        const auto list = factory_->Query(type, user)->ScanPaths();
        list->Query(0, list->Count(), paths);
        std::vector<std::wstring> texts;
        for (const auto& path : paths) texts.push_back(path.Path);
        return texts;
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> appdata_;
    boost::intrusive_ptr<Signals> signals_;
    std::vector<boost::signals2::scoped_connection> connections_;
    std::vector<ScanType::Enum> changed_;
    std::vector<std::pair<ScanType::Enum, std::vector<ScanPath>>> added_;
    std::vector<std::pair<ScanType::Enum, std::vector<std::uint64_t>>> deleted_;
    std::vector<ScanType::Enum> cleared_;
    // The user each per-user event named, in order.
    std::vector<std::uint32_t> users_;
    std::unique_ptr<CorvaneScanner::Detail::OptionsFactory> factory_;
};

TEST_F(OptionsTest, FixedSetsAnswerTheirValuesAndRefuseEveryChange) {
    struct Case {
        ScanType::Enum type;
        std::vector<bool> values;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {ScanType::Quick,
         {true, false, false, true, true, true, false, true, false},
         "Quick scan options couldn't be changed"},
        {ScanType::Full,
         {true, false, false, true, true, true, true, true, true},
         "Full scan options couldn't be changed"},
        {ScanType::ContextMenu,
         {true, false, true, false, false, false, false, true, false},
         "Context menu scan options couldn't be changed"},
    };
    for (const Case& test : cases) {
        const auto options = factory_->Query(test.type);
        for (std::size_t i = 0; i < Switches().size(); ++i) {
            const Switch& option = Switches()[i];
            EXPECT_EQ(option.get(*options), test.values[i]) << test.refusal << " " << option.column;
            try {
                option.set(*options, !test.values[i]);
                ADD_FAILURE() << option.column << " was changed";
            } catch (const ExceptionHelper::Exception& error) {
                EXPECT_EQ(error.what(), test.refusal);
            }
            EXPECT_EQ(option.get(*options), test.values[i]);
        }
    }
    EXPECT_TRUE(changed_.empty());
}

TEST_F(OptionsTest, CustomSetStoresEachSwitchAloneAndSignalsEveryWrite) {
    const auto custom = factory_->Query(ScanType::Custom);
    for (const Switch& option : Switches()) EXPECT_FALSE(option.get(*custom)) << option.column;

    for (std::size_t i = 0; i < Switches().size(); ++i) {
        Switches()[i].set(*custom, true);
        for (std::size_t j = 0; j < Switches().size(); ++j)
            EXPECT_EQ(Switches()[j].get(*custom), j <= i) << "after setting " << Switches()[i].column;
    }
    Switches()[2].set(*custom, false);
    Switches()[2].set(*custom, false);  // an unchanged value is written and signalled again
    EXPECT_FALSE(custom->DeepScan());
    EXPECT_TRUE(custom->ScanEmail());
    EXPECT_EQ(changed_, std::vector<ScanType::Enum>(11, ScanType::Custom));

    // What a new factory finds is what was stored, in row 2 only.
    factory_.reset();
    factory_ = std::make_unique<CorvaneScanner::Detail::OptionsFactory>(signals_);
    EXPECT_TRUE(factory_->Query(ScanType::Custom)->ScanBootSectors());
    EXPECT_FALSE(factory_->Query(ScanType::Custom)->DeepScan());
    sqlitepp::session session(CorvaneScanner::Detail::OptionsFactory::DatabasePath().string());
    std::int64_t rows = 0, row = 0;
    sqlitepp::statement count(session);
    count << "select count(*), max(scan_type) from options", sqlitepp::into(rows), sqlitepp::into(row);
    ASSERT_TRUE(count.exec());
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(row, 2);
}

TEST_F(OptionsTest, UnknownScanTypeIsRefused) {
    try {
        factory_->Query(static_cast<ScanType::Enum>(4));
        FAIL();
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_STREQ(error.what(), "Unknown scan type. Scan Type: ");
    }
}

TEST_F(OptionsTest, PathsAreStoredOncePerTypeAndSignalledWithTheirIds) {
    const auto custom = factory_->Query(ScanType::Custom)->ScanPaths();
    EXPECT_EQ(custom->Count(), 0u);  // no table yet: logged, 0

    custom->Add({});
    EXPECT_TRUE(added_.empty());
    custom->Add({L"/data/a", L"/data/b", L"/data/a", L"/DATA/a"});
    ASSERT_EQ(added_.size(), 1u);
    EXPECT_EQ(added_[0].first, ScanType::Custom);
    ASSERT_EQ(added_[0].second.size(), 3u);
    EXPECT_LT(added_[0].second[0].Id, added_[0].second[1].Id);
    EXPECT_LT(added_[0].second[1].Id, added_[0].second[2].Id);
    EXPECT_EQ(added_[0].second[2].Path, L"/DATA/a");

    // Nothing new, nothing signalled: a path is kept and compared as it reads without its detours.
    custom->Add({L"/data/b", L"/data/a/../b/", L"/data/./a"});
    EXPECT_EQ(added_.size(), 1u);
    factory_->Query(ScanType::ContextMenu)->ScanPaths()->Add({L"/data/x/../b"});
    EXPECT_EQ(added_.size(), 2u);
    ASSERT_EQ(added_[1].second.size(), 1u);
    EXPECT_EQ(added_[1].second[0].Path, L"/data/b");
    EXPECT_EQ(Stored(ScanType::Custom), (std::vector<std::wstring>{L"/data/a", L"/data/b", L"/DATA/a"}));
    EXPECT_EQ(Stored(ScanType::ContextMenu), std::vector<std::wstring>{L"/data/b"});

    // Paging appends to what the caller holds.
    std::vector<ScanPath> page{ScanPath{99, L"kept"}};
    custom->Query(1, 10, page);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].Path, L"kept");
    EXPECT_EQ(page[1].Path, L"/data/b");
    custom->Query(0, 0, page);
    EXPECT_EQ(page.size(), 3u);

    // Deleting reports the ids that were there, once each, in id order; other types keep their rows, and a list of
    // nothing stored signals nothing.
    custom->Delete({12345, added_[0].second[0].Id, added_[0].second[0].Id, 18446744073709551615ull});
    ASSERT_EQ(deleted_.size(), 1u);
    EXPECT_EQ(deleted_[0].second, (std::vector<std::uint64_t>{added_[0].second[0].Id}));
    custom->Delete({});
    custom->Delete({12345, added_[0].second[0].Id});
    factory_->Query(ScanType::ContextMenu)->ScanPaths()->Delete({added_[0].second[1].Id});
    EXPECT_EQ(deleted_.size(), 1u);
    EXPECT_EQ(Stored(ScanType::Custom), (std::vector<std::wstring>{L"/data/b", L"/DATA/a"}));

    factory_->Query(ScanType::ContextMenu)->ScanPaths()->Clear();
    factory_->Query(ScanType::ContextMenu)->ScanPaths()->Clear();
    EXPECT_EQ(cleared_, std::vector<ScanType::Enum>(2, ScanType::ContextMenu));
    EXPECT_EQ(custom->Count(), 2u);
}

TEST_F(OptionsTest, PathTextsAreBoundNotInterpreted) {
    const std::wstring hostile = L"/data/x'; drop table scan_paths; --";
    const auto custom = factory_->Query(ScanType::Custom)->ScanPaths();
    custom->Add({hostile, L"/data/\xDCFF-not-utf8"});
    EXPECT_EQ(Stored(ScanType::Custom), (std::vector<std::wstring>{hostile, L"/data/\xDCFF-not-utf8"}));
}

// A list is added whole or not at all: a path the store refuses in the middle of a list leaves none of the list
// stored and no program told of it, and the caller hears of the refusal. Another list's change made meanwhile keeps
// its own commit.
TEST_F(OptionsTest, AListIsAddedWholeOrNotAtAll) {
    const auto custom = factory_->Query(ScanType::Custom)->ScanPaths();
    custom->Add({L"/data/before"});
    ASSERT_EQ(added_.size(), 1u);
    {
        sqlitepp::session store(CorvaneScanner::Detail::OptionsFactory::DatabasePath().string());
        store.exec(
            "create trigger refuse before insert on scan_paths when new.path = '/data/refused' "
            "begin select raise(abort, 'refused by the store'); end");
    }
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] {
                  custom->Add({L"/data/a", L"/data/b", L"/data/refused", L"/data/c"});
              }),
              "the scan paths could not be stored: refused by the store");
    EXPECT_EQ(added_.size(), 1u) << "no program is told of paths that are not stored";
    EXPECT_EQ(Stored(ScanType::Custom), std::vector<std::wstring>{L"/data/before"});

    factory_->Query(ScanType::ContextMenu)->ScanPaths()->Add({L"/data/menu"});
    custom->Add({L"/data/a", L"/data/b"});
    EXPECT_EQ(Stored(ScanType::Custom), (std::vector<std::wstring>{L"/data/before", L"/data/a", L"/data/b"}));
    EXPECT_EQ(Stored(ScanType::ContextMenu), std::vector<std::wstring>{L"/data/menu"});
}

// Two users' custom and context-menu lists and custom switches never meet: each reads and changes its own, each
// event names its user, an id of another user's path deletes nothing, and the quick list is the machine's.
TEST_F(OptionsTest, CustomAndContextMenuSetsAreEachUsersOwn) {
    constexpr std::uint32_t Nobody = 65534;
    const auto roots = factory_->Query(ScanType::Custom, 0);
    const auto nobodys = factory_->Query(ScanType::Custom, Nobody);
    EXPECT_EQ(roots, factory_->Query(ScanType::Custom)) << "root's is the set of the plain query";
    EXPECT_EQ(nobodys, factory_->Query(ScanType::Custom, Nobody)) << "one object per user";
    EXPECT_EQ(factory_->Query(ScanType::Quick, Nobody), factory_->Query(ScanType::Quick));

    roots->ScanPaths()->Add({L"/root/work"});
    nobodys->ScanPaths()->Add({L"/tmp/decoy", L"/root/work"});
    factory_->Query(ScanType::ContextMenu, Nobody)->ScanPaths()->Add({L"/tmp/menu"});
    EXPECT_EQ(Stored(ScanType::Custom), std::vector<std::wstring>{L"/root/work"});
    EXPECT_EQ(Stored(ScanType::Custom, Nobody), (std::vector<std::wstring>{L"/tmp/decoy", L"/root/work"}));
    EXPECT_TRUE(Stored(ScanType::ContextMenu).empty());
    EXPECT_EQ(nobodys->ScanPaths()->Count(), 2u);
    EXPECT_EQ(users_, (std::vector<std::uint32_t>{0, Nobody, Nobody}));

    nobodys->ScanArchives(true);
    roots->DeepScan(true);
    EXPECT_TRUE(nobodys->ScanArchives());
    EXPECT_FALSE(nobodys->DeepScan());
    EXPECT_FALSE(roots->ScanArchives());
    EXPECT_TRUE(roots->DeepScan());
    EXPECT_EQ(std::vector<std::uint32_t>(users_.end() - 2, users_.end()), (std::vector<std::uint32_t>{Nobody, 0}));

    // Nobody deleting root's path by its id, and clearing its own list, leave root's list as it was.
    nobodys->ScanPaths()->Delete({added_[0].second[0].Id});
    nobodys->ScanPaths()->Clear();
    EXPECT_EQ(Stored(ScanType::Custom), std::vector<std::wstring>{L"/root/work"});
    EXPECT_TRUE(Stored(ScanType::Custom, Nobody).empty());
    EXPECT_EQ(cleared_, std::vector<ScanType::Enum>{ScanType::Custom});
    EXPECT_EQ(users_.back(), Nobody);

    // What a new factory finds is what each user stored.
    factory_.reset();
    factory_ = std::make_unique<CorvaneScanner::Detail::OptionsFactory>(signals_);
    EXPECT_TRUE(factory_->Query(ScanType::Custom, Nobody)->ScanArchives());
    EXPECT_FALSE(factory_->Query(ScanType::Custom)->ScanArchives());
    EXPECT_EQ(Stored(ScanType::ContextMenu, Nobody), std::vector<std::wstring>{L"/tmp/menu"});
}

// A store written before the sets had owners: its rows become root's, nothing is lost, and the store then keeps
// every user's.
TEST(OptionsMigrationTest, RowsOfAStoreWithoutOwnersBecomeRoots) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (folder.Path() / "appdata").string());
    const boost::filesystem::path path = CorvaneScanner::Detail::OptionsFactory::DatabasePath();
    boost::filesystem::create_directories(path.parent_path());
    {
        sqlitepp::session old(path.string());
        old.exec("create table scan_paths(id integer primary key, scan_type integer, path text)");
        old.exec("insert into scan_paths values(null, 2, '/srv/old-custom')");
        old.exec("insert into scan_paths values(null, 3, '/srv/old-menu')");
        old.exec("insert into scan_paths values(null, 0, '/srv/old-quick')");
        old.exec(
            "create table options(scan_type integer primary key, scan_archives integer, scan_email integer, "
            "deep_scan integer, scan_processes integer, scan_cookies integer, scan_registry integer, scan_rootkits "
            "integer, smart_scan integer, scan_boot_sectors integer)");
        old.exec("insert into options values(2, 1, 0, 1, 0, 0, 0, 0, 1, 0)");
    }
    const auto signals = DllHelper::Create<Signals>();
    CorvaneScanner::Detail::OptionsFactory factory(signals);
    const auto paths = [&](ScanType::Enum type, std::uint32_t user) {
        std::vector<ScanPath> rows;
        factory.Query(type, user)->ScanPaths()->Query(0, 100, rows);
        std::vector<std::wstring> texts;
        for (const ScanPath& row : rows) texts.push_back(row.Path);
        return texts;
    };
    EXPECT_EQ(paths(ScanType::Custom, 0), std::vector<std::wstring>{L"/srv/old-custom"});
    EXPECT_EQ(paths(ScanType::ContextMenu, 0), std::vector<std::wstring>{L"/srv/old-menu"});
    EXPECT_EQ(paths(ScanType::Quick, 65534), std::vector<std::wstring>{L"/srv/old-quick"});
    EXPECT_TRUE(paths(ScanType::Custom, 65534).empty());
    const auto roots = factory.Query(ScanType::Custom);
    EXPECT_TRUE(roots->ScanArchives());
    EXPECT_TRUE(roots->DeepScan());
    EXPECT_TRUE(roots->SmartScan());
    EXPECT_FALSE(roots->ScanEmail());
    EXPECT_FALSE(factory.Query(ScanType::Custom, 65534)->ScanArchives());
    factory.Query(ScanType::Custom, 65534)->ScanEmail(true);
    EXPECT_TRUE(factory.Query(ScanType::Custom, 65534)->ScanEmail());
    EXPECT_FALSE(roots->ScanEmail());
    factory.Query(ScanType::Custom, 65534)->ScanPaths()->Add({L"/srv/old-custom"});
    EXPECT_EQ(paths(ScanType::Custom, 65534), std::vector<std::wstring>{L"/srv/old-custom"});

    // The store now gives a path's id once: the newest path's, deleted, is never another path's.
    const auto nobodys = factory.Query(ScanType::Custom, 65534)->ScanPaths();
    std::vector<ScanPath> rows;
    nobodys->Query(0, 10, rows);
    ASSERT_EQ(rows.size(), 1u);
    nobodys->Delete({rows[0].Id});
    factory.Query(ScanType::Custom)->ScanPaths()->Add({L"/srv/roots-next"});
    std::vector<ScanPath> rootsPaths;
    factory.Query(ScanType::Custom)->ScanPaths()->Query(0, 10, rootsPaths);
    ASSERT_EQ(rootsPaths.size(), 2u);
    EXPECT_GT(rootsPaths[1].Id, rows[0].Id);
}

// A store written before the sets had owners, as the test writes it: root's custom path and options, with the
// options table's columns as given.
void WriteStoreWithoutOwners(const boost::filesystem::path& path, const std::string& optionColumns,
                             const std::string& optionValues, const std::string& more = std::string()) {
    boost::filesystem::create_directories(path.parent_path());
    sqlitepp::session old(path.string());
    old.exec("create table scan_paths(id integer primary key, scan_type integer, path text)");
    old.exec("insert into scan_paths values(null, 2, '/srv/old-custom')");
    old.exec("create table options(scan_type integer primary key, " + optionColumns + ")");
    old.exec("insert into options values(2, " + optionValues + ")");
    if (!more.empty()) old.exec(more);
}

// The store's tables and columns, and its rows as text, read beside the module.
std::vector<std::string> StoreContent(const boost::filesystem::path& path) {
    sqlitepp::session store(path.string(), sqlitepp::open_flags::read_only);
    std::vector<std::string> content;
    std::string name;
    std::string text;
    sqlitepp::statement tables(store);
    tables << "select name, sql from sqlite_master where type='table' order by name", sqlitepp::into(name),
        sqlitepp::into(text);
    while (tables.exec()) content.push_back(name + ": " + text);
    sqlitepp::statement paths(store);
    paths << "select path from scan_paths", sqlitepp::into(text);
    while (paths.exec()) content.push_back("path " + text);
    std::int64_t archives = 0;
    sqlitepp::statement options(store);
    options << "select scan_archives from options where scan_type=2", sqlitepp::into(archives);
    if (options.exec()) content.push_back("scan_archives " + std::to_string(archives));
    return content;
}

// A migration that cannot be made loses nothing: the store stays as it was (the transaction took back the steps
// made before the one that failed), the module still answers, and a path the store cannot take is refused to its
// caller, not answered as added. Made when what stopped it is gone, at the next start.
TEST(OptionsMigrationTest, AMigrationThatFailsLeavesTheStoreAsItWasAndTheNextStartMakesIt) {
    const std::string columns =
        "scan_archives integer, scan_email integer, deep_scan integer, scan_processes integer, scan_cookies integer, "
        "scan_registry integer, scan_rootkits integer, smart_scan integer, scan_boot_sectors integer";
    const struct {
        const char* name;
        std::string more;
        bool heldByAnotherProgram;
    } cases[] = {
        // Its rename of the options table meets the table an earlier step would make: it fails after the scan paths'
        // step changed the store.
        {"a store with the options table's old copy left in it",
         "create table options_without_owner(scan_type integer primary key)", false},
        // It cannot begin while another program holds the store.
        {"a store another program holds", "", true},
    };
    for (const auto& sample : cases) {
        const CorvaneTestSupport::TemporaryFolder folder;
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA",
                                                            (folder.Path() / "appdata").string());
        const boost::filesystem::path path = CorvaneScanner::Detail::OptionsFactory::DatabasePath();
        WriteStoreWithoutOwners(path, columns, "1, 0, 1, 0, 0, 0, 0, 1, 0", sample.more);
        const std::vector<std::string> before = StoreContent(path);
        ASSERT_EQ(before.size(), sample.more.empty() ? 4u : 5u) << sample.name;
        {
            std::optional<sqlitepp::session> holder;
            if (sample.heldByAnotherProgram) {
                holder.emplace(path.string());
                holder->exec("begin exclusive");
            }
            const auto signals = DllHelper::Create<Signals>();
            CorvaneScanner::Detail::OptionsFactory factory(signals);
            holder.reset();
            EXPECT_EQ(StoreContent(path), before) << sample.name;
            const auto custom = factory.Query(ScanType::Custom);
            EXPECT_EQ(custom->ScanPaths()->Count(), 0u) << sample.name;
            EXPECT_THROW(custom->ScanPaths()->Add({L"/srv/new"}), std::runtime_error) << sample.name;
            EXPECT_TRUE(factory.Query(ScanType::Full)->ScanBootSectors()) << sample.name;
            EXPECT_EQ(StoreContent(path), before) << sample.name;
        }
        if (!sample.heldByAnotherProgram) continue;
        const auto signals = DllHelper::Create<Signals>();
        CorvaneScanner::Detail::OptionsFactory factory(signals);
        std::vector<ScanPath> rows;
        factory.Query(ScanType::Custom)->ScanPaths()->Query(0, 100, rows);
        ASSERT_EQ(rows.size(), 1u) << sample.name;
        EXPECT_EQ(rows[0].Path, L"/srv/old-custom") << sample.name;
        EXPECT_TRUE(factory.Query(ScanType::Custom)->DeepScan()) << sample.name;
    }
}

// A store of a version before an option (here the boot-sector scan, whose column it lacks) gains the option's
// column, off until set, and keeps the options it had: the migration is the table's, whatever option is new.
TEST(OptionsMigrationTest, AStoreFromBeforeAnOptionGainsItsColumnAndKeepsTheRest) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (folder.Path() / "appdata").string());
    const boost::filesystem::path path = CorvaneScanner::Detail::OptionsFactory::DatabasePath();
    WriteStoreWithoutOwners(path,
                            "scan_archives integer, scan_email integer, deep_scan integer, scan_processes integer, "
                            "scan_cookies integer, scan_registry integer, scan_rootkits integer, smart_scan integer",
                            "1, 0, 1, 0, 0, 0, 0, 1");
    const auto signals = DllHelper::Create<Signals>();
    CorvaneScanner::Detail::OptionsFactory factory(signals);
    const auto custom = factory.Query(ScanType::Custom);
    EXPECT_TRUE(custom->ScanArchives());
    EXPECT_TRUE(custom->DeepScan());
    EXPECT_FALSE(custom->ScanBootSectors());
    custom->ScanBootSectors(true);
    EXPECT_TRUE(custom->ScanBootSectors());
    EXPECT_TRUE(custom->SmartScan());
    std::vector<ScanPath> rows;
    custom->ScanPaths()->Query(0, 100, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Path, L"/srv/old-custom");
}

// Without a store the reads answer their defaults and every change is refused with the reason, announcing nothing.
TEST(OptionsWithoutDatabaseTest, EveryReadAnswersItsDefaultAndEveryChangeIsRefused) {
    // The data folder is a file: the options folder cannot be made, and the database cannot be opened.
    const CorvaneTestSupport::TemporaryFolder folder;
    CorvaneTestSupport::WriteFile(folder.Path() / "appdata", "not a folder");
    const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (folder.Path() / "appdata").string());
    const auto signals = DllHelper::Create<Signals>();
    int signalled = 0;
    const boost::signals2::scoped_connection connections[] = {
        signals->ScanPathsCleared([&](ScanType::Enum) { ++signalled; }),
        signals->UserScanPathsCleared([&](ScanType::Enum, std::uint32_t) { ++signalled; }),
        signals->UserConfigurationChanged([&](ScanType::Enum, std::uint32_t) { ++signalled; })};
    const CorvaneScanner::Detail::OptionsFactory factory(signals);

    const auto custom = factory.Query(ScanType::Custom);
    const std::string closed = ": the scanner's store could not be opened";
    CorvaneTestSupport::ExpectEachRefused({
        {"a switch", [&] { custom->DeepScan(true); }, "the scan options could not be stored" + closed},
        {"an add", [&] { custom->ScanPaths()->Add({L"/data"}); }, "the scan paths could not be stored" + closed},
        {"a delete", [&] { custom->ScanPaths()->Delete({1}); }, "the scan paths could not be removed" + closed},
        {"a clear", [&] { custom->ScanPaths()->Clear(); }, "the scan paths could not be removed" + closed},
    });
    EXPECT_FALSE(custom->DeepScan());
    EXPECT_TRUE(factory.Query(ScanType::Full)->ScanBootSectors());
    EXPECT_EQ(custom->ScanPaths()->Count(), 0u);
    EXPECT_EQ(signalled, 0);
}

// With the store's disk full, a switch, an add, a delete and a clear of a user's set are refused with the full disk:
// the set stays as stored and no program is told of a change. Root-only: the data folder lies on a small file
// system of the test's own.
TEST(OptionsOnAFullDiskTest, EveryChangeIsRefusedWithTheFullDiskAndTheSetStaysAsStored) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "small", 512 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        const auto signals = DllHelper::Create<Signals>();
        int signalled = 0;
        const boost::signals2::scoped_connection connections[] = {
            signals->UserScanPathsAdded(
                [&](ScanType::Enum, std::uint32_t, const std::vector<ScanPath>&) { ++signalled; }),
            signals->UserScanPathsDeleted(
                [&](ScanType::Enum, std::uint32_t, const std::vector<std::uint64_t>&) { ++signalled; }),
            signals->UserScanPathsCleared([&](ScanType::Enum, std::uint32_t) { ++signalled; }),
            signals->UserConfigurationChanged([&](ScanType::Enum, std::uint32_t) { ++signalled; })};
        CorvaneScanner::Detail::OptionsFactory factory(signals);
        const auto custom = factory.Query(ScanType::Custom, 65534);
        custom->ScanPaths()->Add({L"/srv/kept"});
        custom->ScanArchives(true);
        signalled = 0;
        CorvaneTestSupport::SmallFileSystem::FillWholly(root / "filler", root);

        std::vector<ScanPath> kept;
        custom->ScanPaths()->Query(0, 10, kept);
        ASSERT_EQ(kept.size(), 1u);
        const std::string full = ": the service's data disk is full";
        CorvaneTestSupport::ExpectEachRefused({
            {"a switch", [&] { custom->ScanArchives(false); }, "the scan options could not be stored" + full},
            {"an add", [&] { custom->ScanPaths()->Add({L"/srv/new"}); }, "the scan paths could not be stored" + full},
            {"a delete", [&] { custom->ScanPaths()->Delete({kept[0].Id}); },
             "the scan paths could not be removed" + full},
            {"a clear", [&] { custom->ScanPaths()->Clear(); }, "the scan paths could not be removed" + full},
        });
        EXPECT_EQ(signalled, 0);
        EXPECT_TRUE(custom->ScanArchives());
        EXPECT_EQ(custom->ScanPaths()->Count(), 1u);
    });
}

}  // namespace
}  // namespace ScannerTests
