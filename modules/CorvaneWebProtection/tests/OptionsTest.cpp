// The web protection switches in the data folder's WebProtection.db, their signals and the block page they hold.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "MalwareScannerOptions.h"
#include "OptionsImpl.h"
#include "WebProtectionTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace WebProtectionTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneWebProtection::Detail::Options;
using CorvaneWebProtection::Detail::Signals;

// Runs Options on a database below the test's own folder and writes down what its signals say.
// Each slot adds its signal's name and value to heard_, such as "Enabled 0", so a test can compare
// the order, the values and the number of announcements in one go. A start of the module is played
// by Create; options_.reset() followed by Create plays a restart on the same file.
class OptionsTest : public DatabaseTest {
  protected:
    void SetUp() override {
        // The base opens session_ on a first file in folder_. path_ is then moved to the options'
        // own database, and as the base's helpers open whatever path_ names when called,
        // StoredText, Exec and the others look at that one from here on.
        DatabaseTest::SetUp();
        // Set before DatabasePath is asked and before Options are made, so that both end up below
        // folder_.
        appData_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
        path_ = Options::DatabasePath().string();
        // The slots are connected before a test calls Create, because creation itself can
        // announce: carrying over an old table raises signals from within it.
        signals_ = DllHelper::Create<Signals>();
        const auto record = [this](const char* name) {
            return [this, name](bool value) { heard_.push_back(std::string(name) + (value ? " 1" : " 0")); };
        };
        connections_.emplace_back(signals_->Enabled(record("Enabled")));
        connections_.emplace_back(signals_->PhishingDetectionEnabled(record("PhishingDetectionEnabled")));
        connections_.emplace_back(signals_->AdultContentDetectionEnabled(record("AdultContentDetectionEnabled")));
        connections_.emplace_back(signals_->MalwareScannerEnabled(record("MalwareScannerEnabled")));
        connections_.emplace_back(signals_->MalwareUrlsDetectionEnabled(record("MalwareUrlsDetectionEnabled")));
    }
    void TearDown() override {
        // The options go first, while their environment and the logger are still in place; the
        // base takes the logger away last.
        options_.reset();
        appData_.reset();
        DatabaseTest::TearDown();
    }

    // options_ is assigned after creation has succeeded, so when creation throws it keeps what it
    // held before, which is nothing in a test that has not created any yet.
    void Create() { options_ = DllHelper::Create<Options>(signals_); }
    // The switches as the getters answer them: web, phishing, adult, adult whatever web says, URLs, scanner.
    std::vector<bool> Switches() const {
        // The third and fourth entries differ when web protection is off: a stored parental
        // control of 1 then reads false in the third and true in the fourth.
        return {options_->WebProtectionEnabled(),         options_->PhishingDetectionEnabled(),
                options_->AdultContentDetectionEnabled(), options_->AdultContentDetectionIgnoreWebProtectionEnabled(),
                options_->MalwareUrlsDetectionEnabled(),  options_->MalwareScannerEnabled()};
    }
    // The parent folder is made here because SQLite creates a missing file but not a missing
    // folder, and this may run before the first Create. rows is SQL appended as it is. Mind the
    // column order, which is not that of Switches: VALUES (1, 0, 1, 0) is id 1, phishing off,
    // adult content detection on, web protection off.
    void WriteOldTable(const std::string& rows) {
        fs::create_directories(fs::path(path_).parent_path());
        Exec(
            "CREATE TABLE http_interceptor (id INTEGER PRIMARY KEY, phishing_detection_enabled BOOL, "
            "adult_content_detection_enabled BOOL, web_protection_enabled BOOL);" +
            rows);
    }

    std::optional<CorvaneTestSupport::ScopedEnvironment> appData_;
    boost::intrusive_ptr<Signals> signals_;
    boost::intrusive_ptr<Options> options_;
    std::vector<std::string> heard_;
    // Declared last and so destroyed first: the slots write to heard_ through this, and are
    // disconnected before heard_ goes.
    std::vector<boost::signals2::scoped_connection> connections_;
};

TEST_F(OptionsTest, AFreshDatabaseAnswersTheDefaultsFromItsFiveTables) {
    Create();
    EXPECT_TRUE(fs::is_regular_file(path_));
    for (const char* table :
         {"web_protection", "phishing_detection", "parental_control", "malware_scanner", "malware_urls"})
        EXPECT_TRUE(TableExists(table)) << table;
    EXPECT_FALSE(TableExists("http_interceptor"));
    EXPECT_EQ(Switches(), (std::vector<bool>{true, true, false, false, true, true}));
    // Falling back on the defaults is not a change, so nothing is announced.
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Create tables"), 1u);
}

TEST_F(OptionsTest, WebProtectionOffHidesEveryFeatureWithoutChangingIt) {
    Create();
    options_->WebProtectionEnable(false);
    options_->AdultContentDetectionEnable(true);
    // Parental control was switched on while web protection was off: its plain getter answers
    // false, the one that ignores web protection answers true, and the table holds 1.
    EXPECT_EQ(Switches(), (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_EQ(StoredText("parental_control", "enabled"), "1");
    options_->WebProtectionEnable(true);
    // All six are true because the others kept their default of on and parental control kept the
    // value written while it was hidden.
    EXPECT_EQ(Switches(), (std::vector<bool>{true, true, true, true, true, true}));
}

TEST_F(OptionsTest, EveryWriteIsStoredAndAnnouncedEvenWhenTheValueIsTheSame) {
    Create();
    options_->PhishingDetectionEnable(false);
    // The repeated value is the point: two equal writes give two signals and two log lines, so
    // subscribers must cope with an announcement that changes nothing.
    options_->PhishingDetectionEnable(false);
    options_->MalwareScannerEnable(false);
    options_->MalwareUrlsDetectionEnable(false);
    EXPECT_EQ(heard_, (std::vector<std::string>{"PhishingDetectionEnabled 0", "PhishingDetectionEnabled 0",
                                                "MalwareScannerEnabled 0", "MalwareUrlsDetectionEnabled 0"}));
    EXPECT_EQ(StoredText("phishing_detection", "enabled"), "0");
    EXPECT_EQ(StoredText("malware_scanner", "enabled"), "0");
    EXPECT_EQ(StoredText("malware_urls", "enabled"), "0");
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Phishing filtering enable, value: 0"), 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"MalwareScanner. Enable : 0"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"MalwareUrls detection. Enable : 0"), 1u);
}

// A write the store refuses is thrown with the setting and the reason, and announces nothing.
TEST_F(OptionsTest, AFailingWriteIsThrownAndAnnouncesNothing) {
    Create();
    // The trigger makes SQLite abort an insert into this one table, and the text given to RAISE is
    // the reason expected at the end of the exception's message. It is made after Create, which
    // needs to set up the tables undisturbed.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON web_protection BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { options_->WebProtectionEnable(false); }),
              "the web protection setting could not be stored: refused");
    EXPECT_TRUE(heard_.empty());
    // The getter still answers the value from before the refused write, so memory and store agree.
    EXPECT_TRUE(options_->WebProtectionEnabled());
}

// With the disk of the settings full, parental control's switch and the others are thrown with the full disk; a
// start on it keeps an earlier version's table to carry over at a later start. Root-only: the settings' folder is
// a small file system of the test's own.
TEST_F(OptionsTest, OnAFullDiskEverySwitchIsThrownWithTheFullDiskAndAnOldTableIsKept) {
    // The folder has to exist before the small file system is put on it.
    fs::create_directories(fs::path(path_).parent_path());
    const CorvaneTestSupport::SmallFileSystem small(fs::path(path_).parent_path(), 256 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const fs::path& folder) {
        // The order matters: the first Create makes the tables while there is room, the old table
        // is written with the options closed, and the filler then takes the rest. The second
        // Create must get through on the full disk without throwing, although it cannot carry the
        // old table over.
        Create();
        options_.reset();
        WriteOldTable("INSERT INTO http_interceptor VALUES (1, 0, 1, 0);");
        CorvaneTestSupport::SmallFileSystem::Fill(folder / "filler");
        Create();
        EXPECT_TRUE(TableExists("http_interceptor")) << "what it holds could not be carried over yet";
        const std::string full = " could not be stored: the service's data disk is full";
        CorvaneTestSupport::ExpectEachRefused({
            {"parental control", [&] { options_->AdultContentDetectionEnable(true); },
             "the parental control setting" + full},
            {"web protection", [&] { options_->WebProtectionEnable(false); }, "the web protection setting" + full},
            {"phishing", [&] { options_->PhishingDetectionEnable(false); }, "the phishing filter setting" + full},
        });
        // This covers the failed carry-over of the second Create as well as the three refused
        // switches.
        EXPECT_TRUE(heard_.empty());
        // Closes the database before the file system below it is taken away.
        options_.reset();
    });
}

TEST_F(OptionsTest, TheEarlierSingleTableIsCarriedOverAndDropped) {
    // Row 1 says phishing 0, adult content 1, web protection 0, the opposite of each default, so a
    // value that was not carried over would show.
    WriteOldTable("INSERT INTO http_interceptor VALUES (1, 0, 1, 0);");
    Create();
    EXPECT_EQ(StoredText("web_protection", "enabled"), "0");
    EXPECT_EQ(StoredText("phishing_detection", "enabled"), "0");
    EXPECT_EQ(StoredText("parental_control", "enabled"), "1");
    EXPECT_FALSE(TableExists("http_interceptor"));
    // Carrying over announces each value like an ordinary write, web protection first.
    EXPECT_EQ(heard_,
              (std::vector<std::string>{"Enabled 0", "PhishingDetectionEnabled 0", "AdultContentDetectionEnabled 1"}));

    // The next start finds no old table: it logs the failed query and writes nothing.
    options_.reset();
    heard_.clear();
    logger_->Clear();
    Create();
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"no such table: http_interceptor"), 1u);
    // Web protection was carried over as off and hides the rest; the fourth entry shows that
    // parental control is still on.
    EXPECT_EQ(Switches(), (std::vector<bool>{false, false, false, true, false, false}));
}

TEST_F(OptionsTest, AnEarlierTableWithoutItsRowGivesThePresets) {
    // The row has id 2, and the settings are looked for under id 1. Its values would give 0, 0 and
    // 1, so the 1, 1 and 0 below can only be the presets. The table is dropped even so.
    WriteOldTable("INSERT INTO http_interceptor VALUES (2, 0, 1, 0);");
    Create();
    EXPECT_EQ(StoredText("web_protection", "enabled"), "1");
    EXPECT_EQ(StoredText("phishing_detection", "enabled"), "1");
    EXPECT_EQ(StoredText("parental_control", "enabled"), "0");
    EXPECT_FALSE(TableExists("http_interceptor"));
}

// The tables as earlier versions wrote them, every setting the module stores away from its default: the options and
// the scanner's options read each back, a change lands in its own table's row, and a fresh store makes the same tables.
TEST_F(OptionsTest, TheTablesEarlierVersionsWroteReadBackTheSameAndKeepTheirLayout) {
    const char* const tables[] = {"web_protection", "phishing_detection", "parental_control", "malware_scanner",
                                  "malware_urls"};
    // Reads the CREATE statement as SQLite keeps it, so the comparison below is on the exact text,
    // spacing included. A missing table leaves text empty and fails the comparison.
    const auto layout = [this](const std::string& table) {
        sqlitepp::session look(path_);
        std::string text;
        sqlitepp::statement st(look);
        st << "SELECT sql FROM sqlite_master WHERE name = :name", sqlitepp::into(text), sqlitepp::use(table);
        st.exec();
        return text;
    };
    Create();
    options_.reset();
    for (const std::string table : tables)
        EXPECT_EQ(layout(table), "CREATE TABLE " + table + "(option_name TEXT PRIMARY KEY, option_value TEXT)");
    // Removes the file, with the options closed, so that Exec below starts a new one holding
    // nothing but the hand-written tables.
    fs::remove(path_);

    std::string earlier;
    for (const std::string table : tables)
        earlier += "CREATE TABLE " + table + "(option_name TEXT PRIMARY KEY, option_value TEXT);";
    // Web protection stays on here, since off would make the other getters answer false whatever
    // their rows hold.
    Exec(earlier +
         "INSERT INTO web_protection VALUES ('enabled', '1'); INSERT INTO phishing_detection VALUES ('enabled', '0');"
         "INSERT INTO parental_control VALUES ('enabled', '1'); INSERT INTO malware_urls VALUES ('enabled', '0');"
         "INSERT INTO malware_scanner VALUES ('enabled', '0'), ('scan_archives', '1'), ('scan_packed', '0'), "
         "('smart_scan', '0'), ('deep_scan', '1');");
    Create();
    EXPECT_EQ(Switches(), (std::vector<bool>{true, false, true, true, false, false}));
    const auto scannerSignals = DllHelper::Create<CorvaneWebProtection::MalwareScannerSignals>();
    // The scanner's options work on the options' own session, and both keep rows in
    // malware_scanner: "enabled" belongs to the options, the other four to the scanner.
    const auto scanner =
        DllHelper::Create<CorvaneWebProtection::MalwareScannerOptions>(options_->Session(), scannerSignals);
    EXPECT_TRUE(scanner->ScanArchives());
    EXPECT_FALSE(scanner->ScanPacked());
    EXPECT_FALSE(scanner->SmartScan());
    EXPECT_TRUE(scanner->DeepScan());

    options_->PhishingDetectionEnable(true);
    scanner->ScanPacked(true);
    EXPECT_EQ(StoredText("phishing_detection", "enabled"), "1");
    EXPECT_EQ(StoredText("malware_scanner", "scan_packed"), "1");
    EXPECT_EQ(StoredText("malware_scanner", "enabled"), "0") << "the options' row beside the scanner's stays";
    // Still five, the number inserted above: the change replaced the scan_packed row and added
    // none.
    EXPECT_EQ(RowCount("malware_scanner"), 5);
    EXPECT_EQ(RowCount("phishing_detection"), 1);
}

TEST_F(OptionsTest, TheResetsTurnOnOnlyTheirOwnSwitches) {
    Create();
    // Every switch is moved away from its default first, so whatever a reset touches shows. heard_
    // is then cleared to leave just the reset's own signals.
    options_->WebProtectionEnable(false);
    options_->PhishingDetectionEnable(false);
    options_->AdultContentDetectionEnable(true);
    options_->MalwareScannerEnable(false);
    options_->MalwareUrlsDetectionEnable(false);
    heard_.clear();

    options_->ResetWebProtection();
    EXPECT_EQ(heard_, (std::vector<std::string>{"Enabled 1", "PhishingDetectionEnabled 1", "MalwareScannerEnabled 1",
                                                "MalwareUrlsDetectionEnabled 1"}));
    // Parental control reads true because it was on before and this reset leaves it alone.
    EXPECT_EQ(Switches(), (std::vector<bool>{true, true, true, true, true, true}));

    options_->WebProtectionEnable(false);
    options_->PhishingDetectionEnable(false);
    heard_.clear();
    // This reset also turns web protection back on, but sets parental control to its default,
    // which is off. Phishing detection was switched off just before and stays off, hence the false
    // in the second entry.
    options_->ResetAdultContentDetection();
    EXPECT_EQ(heard_, (std::vector<std::string>{"Enabled 1", "AdultContentDetectionEnabled 0"}));
    EXPECT_EQ(Switches(), (std::vector<bool>{true, false, false, false, true, true}));
}

TEST_F(OptionsTest, ADatabaseThatCannotBeOpenedFailsTheCreationWithAMessage) {
    // A folder where the database file belongs.
    fs::create_directories(path_);
    try {
        Create();
        FAIL() << "options made without a database";
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Couldn't open the web protection settings " + path_), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(options_);
    EXPECT_EQ(logger_->Lines().back().level, Logger::LevelError);
}

TEST_F(OptionsTest, TheBlockPageFollowsTheCurrentLocale) {
    Create();
    EXPECT_NE(options_->BlockPageFor(L"http://a.example/").find("is blocked on this network."), std::string::npos);
    options_->CurrentLocale(1);
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"Current locale = 1"), 1u);
    EXPECT_NE(options_->BlockPageFor(L"http://a.example/").find("ist in diesem Netzwerk gesperrt."), std::string::npos);
    // A locale with no page of its own falls back to the English text; starting from the German
    // one shows that the page really changes back.
    options_->CurrentLocale(-7);
    EXPECT_NE(options_->BlockPageFor(L"http://a.example/").find("is blocked on this network."), std::string::npos);
}

}  // namespace
}  // namespace WebProtectionTests
