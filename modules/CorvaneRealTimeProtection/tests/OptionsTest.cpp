// The settings database and its pushes into the minifilter, against the injector build of the minifilter library
// (one library per test) and a database in the test's own data folder.

#include "AdvancedSettings.h"
#include "CorvaneTestSupport/Thrown.h"
#include "FakeIgnoreList.h"
#include "InjectorTable.h"
#include "OptionsImpl.h"
#include "RealTimeProtectionTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace RealTimeProtectionTests {
namespace {

using CorvaneRealTimeProtection::Detail::OptionsImpl;
using CorvaneRealTimeProtection::Detail::SignalsImpl;
using Strings = std::vector<std::string>;
using CorvaneIgnoreList::ExcludeExtension;
using CorvaneIgnoreList::ExcludePath;

class OptionsTest : public ModuleTest {
  protected:
    OptionsTest() {
        const auto flag = [this](const std::string& name) {
            return [this, name](bool value) { heard_.push_back(name + "=" + std::to_string(value)); };
        };
        signals_->Enabled(flag("Enabled"));
        signals_->ScanNetworkFiles(flag("ScanNetworkFiles"));
        signals_->FileSizeLimit(flag("FileSizeLimit"));
        signals_->MaxFileSize([this](std::uint64_t size) { heard_.push_back("MaxFileSize=" + std::to_string(size)); });
    }

    // The options object as the director makes it; the calls of its start are left for the test to read.
    OptionsImpl& Make(bool withIgnoreList = true) {
        options_ = OptionsImpl::Create(functions_, signals_, withIgnoreList ? ignoreList_ : nullptr);
        return *options_;
    }
    // What the test saw since it last looked.
    Strings Calls() {
        const Strings calls = injector_.Calls();
        injector_.ClearCalls();
        return calls;
    }
    Strings Heard() { return std::exchange(heard_, {}); }

    // Row 1 of a table as text, "none" when it is missing.
    std::string Row(const std::string& select) {
        sqlitepp::session session(OptionsImpl::DatabasePath().string());
        std::int64_t first = 0, second = 0, third = 0;
        sqlitepp::statement statement(session);
        statement << select, sqlitepp::into(first), sqlitepp::into(second), sqlitepp::into(third);
        if (!statement.exec()) return "none";
        return std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(third);
    }
    std::string OptionsRow() { return Row("select enabled, scan_files, scan_network_files from options where id=1"); }
    std::string ScanOptionsRow() { return Row("select size_limit_enabled, max_file_size, id from scan_options"); }

    InjectorTable injector_;
    CorvaneRealTimeProtection::Detail::GzfltFunctionsPtr functions_ = injector_.Shared();
    const boost::intrusive_ptr<SignalsImpl> signals_ = DllHelper::Create<SignalsImpl>();
    const boost::intrusive_ptr<FakeIgnoreList> ignoreList_ = DllHelper::Create<FakeIgnoreList>();
    boost::intrusive_ptr<OptionsImpl> options_;
    Strings heard_;
};

TEST_F(OptionsTest, AnEmptyDatabaseAnswersItsPresetsAndTheStartSwitchesScanningOnWithoutALimit) {
    Make(false);
    EXPECT_EQ(Calls(), (Strings{"14=1", "15=1", "70=0"}));
    EXPECT_TRUE(options_->Enabled());
    EXPECT_TRUE(options_->ScanNetworkFiles());
    EXPECT_FALSE(options_->FileSizeLimitEnabled());
    EXPECT_EQ(options_->MaxFileSize(), 0u);
    // Every reading of the missing row says so.
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Couldn't load option. Option: enabled"), 4u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Max file size = 0 bytes"), 1u);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(OptionsRow(), "none");
}

TEST_F(OptionsTest, SwitchingOffKeepsTheNetworkSwitchThatSwitchingOnBringsBack) {
    Make(false);
    Calls();
    options_->Enable(false);
    EXPECT_EQ(Calls(), (Strings{"14=0", "4=0", "34=0", "15=0"}));
    EXPECT_EQ(Heard(), (Strings{"Enabled=0", "ScanNetworkFiles=0"}));
    EXPECT_EQ(OptionsRow(), "0 1 1");
    EXPECT_FALSE(options_->Enabled());
    EXPECT_FALSE(options_->ScanNetworkFiles());

    // Network scanning switched off while protection is off is applied at once, and switching on keeps it off.
    options_->ScanNetworkFiles(false);
    EXPECT_EQ(Calls(), (Strings{"15=0"}));
    EXPECT_EQ(OptionsRow(), "0 1 0");
    options_->Enable(true);
    EXPECT_EQ(Calls(), (Strings{"14=1", "4=1", "34=1", "15=0"}));
    EXPECT_EQ(Heard(), (Strings{"ScanNetworkFiles=0", "Enabled=1", "ScanNetworkFiles=0"}));
    EXPECT_EQ(OptionsRow(), "1 1 0");
}

TEST_F(OptionsTest, NetworkScanningSwitchedOnWhileProtectionIsOffIsSentAndStoredButNotReported) {
    Make(false);
    options_->Enable(false);
    Calls();
    Heard();
    options_->ScanNetworkFiles(true);
    EXPECT_EQ(Calls(), (Strings{"15=1"}));
    EXPECT_EQ(Heard(), (Strings{"ScanNetworkFiles=1"}));
    EXPECT_EQ(OptionsRow(), "0 1 1");
    EXPECT_FALSE(options_->ScanNetworkFiles());
    options_->Enable(true);
    EXPECT_EQ(Calls(), (Strings{"14=1", "4=1", "34=1", "15=1"}));
}

TEST_F(OptionsTest, TheMaximumFileSizeDecidesTheLimitAndReadsCappedAt9999Mebibytes) {
    const struct {
        std::uint64_t size;
        Strings calls;
        Strings heard;
        std::string row;
        std::uint64_t read;
        bool limited;
    } cases[] = {
        {0, {"70=0"}, {"MaxFileSize=0", "FileSizeLimit=0"}, "0 0 1", 0, false},
        {1048576, {"70=1048576"}, {"MaxFileSize=1048576", "FileSizeLimit=1"}, "1 1048576 1", 1048576, true},
        {20000000000ull,
         {"70=10484711424"},
         {"MaxFileSize=20000000000", "FileSizeLimit=1"},
         "1 20000000000 1",
         10484711424ull,
         true},
    };
    Make(false);
    for (const auto& c : cases) {
        Calls();
        logger_->Clear();
        options_->MaxFileSize(c.size);
        EXPECT_EQ(Calls(), c.calls) << c.size;
        EXPECT_EQ(Heard(), c.heard) << c.size;
        EXPECT_EQ(ScanOptionsRow(), c.row) << c.size;
        EXPECT_EQ(options_->MaxFileSize(), c.read) << c.size;
        EXPECT_EQ(options_->FileSizeLimitEnabled(), c.limited) << c.size;
        EXPECT_EQ(Logged(Logger::LevelInfo, L"Setting max file size = " + std::to_wstring(c.size)), 1u);
        EXPECT_EQ(Logged(Logger::LevelInfo, L"File size filter enabled = " + std::to_wstring(c.limited)), 1u);
    }
    // The start pushes what is stored, capped.
    options_.reset();
    Make(false);
    EXPECT_EQ(Calls(), (Strings{"14=1", "15=1", "70=10484711424"}));
}

TEST_F(OptionsTest, ALimitSwitchedOnWithoutAMaximumStaysOff) {
    Make(false);
    Calls();
    options_->EnableFileSizeLimit(true);
    EXPECT_EQ(Calls(), (Strings{"70=0"}));
    EXPECT_EQ(Heard(), (Strings{"FileSizeLimit=0"}));
    EXPECT_EQ(ScanOptionsRow(), "0 0 1");
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Setting file size limit enable = 1 max_file_size = 0"), 1u);
}

TEST_F(OptionsTest, ALimitTheMinifilterRefusesIsReportedAsTheOppositeOfTheRequest) {
    Make(false);
    options_->MaxFileSize(1048576);
    options_->EnableFileSizeLimit(false);
    Heard();
    logger_->Clear();
    injector_.FailNext(8, -EIO);
    options_->EnableFileSizeLimit(true);
    EXPECT_EQ(Heard(), (Strings{"FileSizeLimit=0"}));
    EXPECT_EQ(ScanOptionsRow(), "1 1048576 1");
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't set option. Option: 70. Value: 1048576. Error: -5"), 1u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"File size filter enabled = 0"), 1u);
}

TEST_F(OptionsTest, TheIgnoreListsEntriesGoToTheMinifilterAtStartAndWithEachOfItsEvents) {
    ignoreList_->extensions->entries = {{1, L".iso"}};
    ignoreList_->paths->entries = {{2, L"/srv/backup"}};
    Make();
    EXPECT_EQ(Calls(), (Strings{"14=1", "15=1", "70=0", "62=1", "54=1", "58=1", "55 .iso (10)", "59 .iso (10)",
                                "63 /srv/backup (24)"}));
    EXPECT_EQ(injector_.List(GZFLT_OPTION_ADD_EXCLUDE_PATH), Strings{"/srv/backup"});

    const auto& signals = ignoreList_->signals;
    const std::vector<ExcludeExtension> extensions = {{3, L".tmp"}, {4, L".log"}};
    const std::vector<ExcludePath> paths = {{5, L"/var/cache/x"}};
    const std::tuple<const char*, std::function<void()>, Strings> events[] = {
        {"extensions added",
         [&] { signals->extensionsAdded(extensions); },
         {"55 .tmp (10)", "55 .log (10)", "59 .tmp (10)", "59 .log (10)"}},
        {"extensions deleted",
         [&] { signals->extensionsDeleted(extensions); },
         {"56 .tmp (10)", "56 .log (10)", "60 .tmp (10)", "60 .log (10)"}},
        {"extensions cleared", [&] { signals->extensionsCleared(); }, {"57=1", "61=1"}},
        {"paths added", [&] { signals->pathsAdded(paths); }, {"63 /var/cache/x (26)"}},
        {"paths deleted", [&] { signals->pathsDeleted(paths); }, {"64 /var/cache/x (26)"}},
        {"paths cleared", [&] { signals->pathsCleared(); }, {"65=1"}},
    };
    for (const auto& [name, fire, expected] : events) {
        fire();
        EXPECT_EQ(Calls(), expected) << name;
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u);

    // The connections go with the object.
    EXPECT_EQ(signals->Connected(), 6u);
    options_.reset();
    EXPECT_EQ(signals->Connected(), 0u);
    signals->pathsCleared();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(OptionsTest, WithoutAnIgnoreListNoExclusionIsSent) {
    Make(false);
    EXPECT_EQ(Calls(), (Strings{"14=1", "15=1", "70=0"}));
    EXPECT_EQ(ignoreList_->signals->Connected(), 0u);
}

TEST_F(OptionsTest, AfterTheTableIsGoneEveryPushFailsWhileSavesAndSignalsStillHappen) {
    Make();
    Calls();
    functions_.reset();
    logger_->Clear();
    options_->Enable(false);
    options_->AddExcludePaths({L"/a", L"/b"});
    options_->ClearExcludeExtensionsNet();
    options_->MaxFileSize(4096);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't get gzfl functions from weak ptr"), 8u);
    EXPECT_EQ(OptionsRow(), "0 1 1");
    EXPECT_EQ(ScanOptionsRow(), "1 4096 1");
    // The limit was not applied, so it is reported off.
    EXPECT_EQ(Heard(), (Strings{"Enabled=0", "ScanNetworkFiles=0", "MaxFileSize=4096", "FileSizeLimit=0"}));
}

// A database that cannot be opened answers the reads' failure values, and refuses every change with the reason:
// nothing reaches the minifilter and no program hears of it.
TEST_F(OptionsTest, ADatabaseThatCannotBeOpenedAnswersTheFailureValuesAndRefusesEveryChange) {
    // A file where the Options folder belongs.
    CorvaneTestSupport::WriteFile(OptionsImpl::DatabasePath().parent_path(), "not a folder");
    Make(false);
    EXPECT_GE(logger_->Count(Logger::LevelError, L""), 1u);
    EXPECT_EQ(Calls(), (Strings{"14=1", "15=1", "70=0"}));
    const std::string closed = "real-time protection's settings could not be stored: the database session is not open";
    CorvaneTestSupport::ExpectEachRefused({
        {"the switch", [&] { options_->Enable(false); }, closed},
        {"network files", [&] { options_->ScanNetworkFiles(false); }, closed},
        {"the size limit", [&] { options_->MaxFileSize(1048576); }, closed},
    });
    EXPECT_TRUE(options_->Enabled());
    EXPECT_TRUE(options_->ScanNetworkFiles());
    EXPECT_FALSE(options_->FileSizeLimitEnabled());
    EXPECT_EQ(options_->MaxFileSize(), 0u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Heard().empty());
    bool smartScan = true;
    EXPECT_FALSE(options_->LoadAdvancedOption(3, smartScan));
    EXPECT_TRUE(smartScan);
    EXPECT_EQ(options_->ScanAction(), CorvaneAntiMalwareEngine::ScanAction::QuarMove);
}

// The store as earlier versions wrote it: the four tables with these columns, in this order.
const char* const EarlierTables[] = {
    "create table options(id integer primary key, enabled integer, scan_files integer, scan_network_files integer)",
    "create table advanced_options(option integer primary key, enabled integer)",
    "create table default_action(id integer primary key, action integer)",
    "create table scan_options(id integer primary key, size_limit_enabled integer, max_file_size integer)",
};

class StoreLayoutTest : public OptionsTest {
  protected:
    void Store(const std::vector<std::string>& statements) {
        boost::filesystem::create_directories(OptionsImpl::DatabasePath().parent_path());
        sqlitepp::session session(OptionsImpl::DatabasePath().string());
        for (const std::string& statement : statements) session.exec(statement);
    }
    // Each table's columns in order, "table: a,b; ...".
    std::string Layout() {
        sqlitepp::session session(OptionsImpl::DatabasePath().string());
        std::string all;
        for (const char* table : {"options", "advanced_options", "default_action", "scan_options"}) {
            std::string name, columns;
            sqlitepp::statement statement(session);
            statement << "select name from pragma_table_info(:table) order by cid", sqlitepp::into(name),
                sqlitepp::use(std::string(table));
            while (statement.exec()) columns += (columns.empty() ? "" : ",") + name;
            all += std::string(all.empty() ? "" : "; ") + table + ": " + columns;
        }
        return all;
    }
    const std::string layout_ =
        "options: id,enabled,scan_files,scan_network_files; advanced_options: option,enabled; default_action: "
        "id,action; scan_options: id,size_limit_enabled,max_file_size";
};

// Every setting away from its default in a store an earlier version wrote: each reads back as stored, through the
// options object and the director's advanced settings, a change lands in its own place, and a new store has the
// same tables and columns.
TEST_F(StoreLayoutTest, AStoreEarlierVersionsWroteReadsBackTheSameAndKeepsItsLayout) {
    std::vector<std::string> statements(std::begin(EarlierTables), std::end(EarlierTables));
    for (const char* row : {"insert into options values(1, 1, 0, 0)",
                            "insert into advanced_options values(0, 1), (1, 1), (2, 1), (3, 0), (4, 1)",
                            "insert into default_action values(1, 7)", "insert into scan_options values(1, 1, 4096)"})
        statements.emplace_back(row);
    Store(statements);
    Make(false);
    CorvaneRealTimeProtection::Detail::AdvancedSettings advanced;
    advanced.Load(options_);
    EXPECT_TRUE(options_->Enabled());
    EXPECT_FALSE(options_->ScanNetworkFiles());
    EXPECT_TRUE(options_->FileSizeLimitEnabled());
    EXPECT_EQ(options_->MaxFileSize(), 4096u);
    EXPECT_EQ(advanced.ScanAction(), CorvaneAntiMalwareEngine::ScanAction::QuarMove);
    EXPECT_TRUE(advanced.ScanArchivedFiles());
    EXPECT_TRUE(advanced.ScanEmails());
    EXPECT_TRUE(advanced.DeepScan());
    EXPECT_FALSE(advanced.SmartScan());
    EXPECT_TRUE(advanced.ScanBootSectors());

    options_->ScanNetworkFiles(true);
    EXPECT_EQ(OptionsRow(), "1 0 1") << "scan_files kept, network files in its own column";
    advanced.SmartScan(true);
    EXPECT_EQ(Row("select option, enabled, 0 from advanced_options where option=3"), "3 1 0");
    EXPECT_EQ(Layout(), layout_);

    options_.reset();
    boost::filesystem::remove(OptionsImpl::DatabasePath());
    Make(false);
    EXPECT_EQ(Layout(), layout_);
}

// A store of a version without a later setting's column: the column is added, the setting reads as its default
// (not as the off its NULL would read as), and the writes of the row's other settings leave it so.
TEST_F(StoreLayoutTest, AStoreWithoutALaterSettingsColumnReadsItAsItsDefault) {
    Store({"create table options(id integer primary key, enabled integer, scan_files integer)",
           "insert into options values(1, 1, 1)", "create table default_action(id integer primary key)",
           "insert into default_action values(1)"});
    Make(false);
    EXPECT_EQ(Layout(), layout_) << "the missing columns added at the ends of their tables";
    EXPECT_TRUE(options_->ScanNetworkFiles());
    EXPECT_TRUE(options_->Enabled());
    CorvaneRealTimeProtection::Detail::AdvancedSettings advanced;
    advanced.Load(options_);
    EXPECT_EQ(advanced.ScanAction(), CorvaneAntiMalwareEngine::ScanAction::Disinfect);

    options_->Enable(false);
    options_->Enable(true);
    EXPECT_TRUE(options_->ScanNetworkFiles()) << "switching protection off and on brings the default back";
    EXPECT_EQ(OptionsRow(), "1 1 1");
}

TEST_F(OptionsTest, OnlyTheTwoSwitchesOfTheOptionsRowCanBeLoadedByName) {
    Make(false);
    options_->Enable(false);
    logger_->Clear();
    EXPECT_FALSE(options_->LoadOption(L"enabled"));
    for (const wchar_t* column : {L"scan_files", L"enabled from options; drop table options; --", L"ENABLED"}) {
        EXPECT_TRUE(options_->LoadOption(column));
        EXPECT_EQ(Logged(Logger::LevelError, std::wstring(L"Couldn't load option. Unknown option: ") + column), 1u);
    }
    EXPECT_EQ(OptionsRow(), "0 1 1");
}

}  // namespace
}  // namespace RealTimeProtectionTests
