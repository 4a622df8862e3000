// The advanced scan options and the scan action: the director's pairs over the settings database, the copies the
// scan paths read, and what reaches the engine's scanners.

#include "AdvancedSettings.h"
#include "CorvaneEngineFakes/FakeScanner.h"
#include "CorvaneEngineFakes/RecordingOptions.h"
#include "CorvaneTestSupport/Thrown.h"
#include "InjectorTable.h"
#include "RealTimeProtectionTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace RealTimeProtectionTests {
namespace {

using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneRealTimeProtection::Detail::AdvancedSettings;
using CorvaneRealTimeProtection::Detail::OptionsImpl;
using CorvaneRealTimeProtection::Detail::SignalsImpl;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Pair;
using Strings = std::vector<std::string>;

// The base is a parameter so that one recorder and one set of settings serve both ModuleTest and
// RealEngineTest, the latter adding the engine_ that the last test needs.
template <typename Base>
class AdvancedFixture : public Base {
  protected:
    // The slots are connected before a test calls Load, so a signal fired while loading would be
    // recorded too. The empty-database test relies on this when it expects heard_ to be empty.
    void SetUp() override {
        Base::SetUp();
        // The returned slot holds its own copy of the name, because the parameter is gone once
        // flag returns. A bool is written as a number, so DeepScan(true) is heard as "DeepScan=1".
        const auto flag = [this](const std::string& name) {
            return [this, name](bool value) { heard_.push_back(name + "=" + std::to_string(value)); };
        };
        signals_->ScanArchivedFiles(flag("ScanArchivedFiles"));
        signals_->ScanEmails(flag("ScanEmails"));
        signals_->DeepScan(flag("DeepScan"));
        signals_->SmartScan(flag("SmartScan"));
        signals_->ScanBootSectors(flag("ScanBootSectors"));
        signals_->ScanActionChanged(
            [this](ScanAction::Enum action) { heard_.push_back("ScanActionChanged=" + std::to_string(action)); });
    }
    // The settings as the director makes them at its start.
    void Load() {
        // Kept out of SetUp so that a test can first prepare what lies on disk. Until this runs
        // options_ is null, so a test calls it before it uses options_ or settings_.
        options_ = OptionsImpl::Create(functions_, signals_, nullptr);
        settings_.Load(options_);
    }
    // Writes past options_ and settings_ through a session of its own: no setter runs, no signal
    // fires, and a copy that settings_ already holds is not refreshed.
    void Store(const std::string& statement) {
        sqlitepp::session session(OptionsImpl::DatabasePath().string());
        session.exec(statement);
    }

    // Members are initialised in the order they are declared, so injector_ must stay above
    // functions_, which is made from it. Destruction runs the other way, and settings_ and
    // options_ go before the table.
    InjectorTable injector_;
    CorvaneRealTimeProtection::Detail::GzfltFunctionsPtr functions_ = injector_.Shared();
    const boost::intrusive_ptr<SignalsImpl> signals_ = DllHelper::Create<SignalsImpl>();
    boost::intrusive_ptr<OptionsImpl> options_;
    AdvancedSettings settings_;
    Strings heard_;
};

using AdvancedSettingsTest = AdvancedFixture<ModuleTest>;

TEST_F(AdvancedSettingsTest, AnEmptyDatabaseAnswersSmartScanOnTheRestOffAndDisinfect) {
    Load();
    EXPECT_FALSE(settings_.ScanArchivedFiles());
    EXPECT_FALSE(settings_.ScanEmails());
    EXPECT_FALSE(settings_.DeepScan());
    EXPECT_TRUE(settings_.SmartScan());
    EXPECT_FALSE(settings_.ScanBootSectors());
    EXPECT_EQ(settings_.ScanAction(), ScanAction::Disinfect);
    // The stored action and the copy the scans use are asked separately, since a default could
    // reach one and not the other.
    EXPECT_EQ(settings_.CurrentScanAction(), ScanAction::Disinfect);
    EXPECT_FALSE(settings_.CurrentScanBootSectors());
    EXPECT_TRUE(heard_.empty());
}

TEST_F(AdvancedSettingsTest, TheGetterAnswersTheActionInForceAndAStoredNumberOfNoActionLoadsAsDisinfect) {
    Load();
    settings_.ScanAction(ScanAction::Delete);
    EXPECT_EQ(heard_, Strings{"ScanActionChanged=5"});
    EXPECT_EQ(settings_.CurrentScanAction(), ScanAction::Delete);
    EXPECT_EQ(settings_.ScanAction(), ScanAction::Delete);

    // A number that names no action reads as Disinfect: 12, 99 and -1 all do. Zero is not among
    // them, it stays Default, so a stored 0 must not be treated as a missing row.
    const struct {
        int stored;
        ScanAction::Enum read;
    } cases[] = {{5, ScanAction::Delete},     {7, ScanAction::QuarMove},     {0, ScanAction::Default},
                 {3, ScanAction::Disinfect},  {9, ScanAction::QuarMoveArch}, {11, ScanAction::Skip},
                 {12, ScanAction::Disinfect}, {99, ScanAction::Disinfect},   {-1, ScanAction::Disinfect}};
    for (const auto& c : cases) {
        // The action lives in the row with id 1, so each case replaces the one before it.
        Store("insert or replace into default_action(id, action) values(1, " + std::to_string(c.stored) + ")");
        // options_ was made before this row was written, so a match means the getter reads the
        // database and not a value kept from Load.
        EXPECT_EQ(options_->ScanAction(), c.read) << c.stored;
        // The module made again acts on what is stored, and says so.
        AdvancedSettings again;
        again.Load(options_);
        EXPECT_EQ(again.CurrentScanAction(), c.read) << c.stored;
        EXPECT_EQ(again.ScanAction(), c.read) << c.stored;
    }
}

TEST_F(AdvancedSettingsTest, EachSetterStoresItsOptionAndSignalsAfterTheOptionsLockIsReleased) {
    Load();
    // A slot that needs the settings lock from another thread: it would wait for ever while the setter held it.
    std::vector<bool> lockFree;
    // This slot runs beside the recorder from SetUp. The read is made on another thread because a
    // recursive lock would let the setter's own thread through and hide that it was still held.
    signals_->SmartScan([&](bool) {
        auto reader = std::async(std::launch::async, [&] { return options_->LoadOption(L"enabled"); });
        lockFree.push_back(reader.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    });
    signals_->ScanActionChanged([&](ScanAction::Enum) {
        auto reader = std::async(std::launch::async, [&] { return options_->LoadOption(L"enabled"); });
        lockFree.push_back(reader.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    });
    settings_.ScanArchivedFiles(true);
    settings_.ScanEmails(true);
    settings_.DeepScan(true);
    // Smart scan starts on and the other switches off, so every call here changes a value from its
    // default.
    settings_.SmartScan(false);
    settings_.ScanBootSectors(true);
    settings_.ScanAction(ScanAction::QuarMove);
    // Read without any wait: the signals have to run inside the setters, in the order of the
    // calls.
    EXPECT_EQ(heard_, (Strings{"ScanArchivedFiles=1", "ScanEmails=1", "DeepScan=1", "SmartScan=0", "ScanBootSectors=1",
                               "ScanActionChanged=7"}));
    // One entry from the SmartScan slot and one from the action's slot, so a slot that never ran
    // would show as a shorter list.
    EXPECT_EQ(lockFree, (std::vector<bool>{true, true}));
    EXPECT_TRUE(settings_.ScanArchivedFiles());
    EXPECT_TRUE(settings_.ScanEmails());
    EXPECT_TRUE(settings_.DeepScan());
    EXPECT_FALSE(settings_.SmartScan());
    EXPECT_TRUE(settings_.ScanBootSectors());
    EXPECT_TRUE(settings_.CurrentScanBootSectors());
    EXPECT_EQ(settings_.ScanAction(), ScanAction::QuarMove);
}

// A value that cannot be stored is thrown with the reason: it acts on no scan and no program hears of it.
TEST_F(AdvancedSettingsTest, AValueThatCannotBeStoredIsThrownAndActsNowhere) {
    // A file where the Options folder belongs: nothing can be stored.
    CorvaneTestSupport::WriteFile(OptionsImpl::DatabasePath().parent_path(), "not a folder");
    // Has to come after the file is put in the folder's place, as the database is opened from
    // here. Loading itself must not throw when that fails.
    Load();
    // Without a database the action is QuarMove, while an empty database gives Disinfect: the two
    // fallbacks differ and must not be merged.
    EXPECT_EQ(settings_.ScanAction(), ScanAction::QuarMove);
    const std::string closed = "real-time protection's settings could not be stored: the database session is not open";
    CorvaneTestSupport::ExpectEachRefused({
        {"smart scan", [&] { settings_.SmartScan(false); }, closed},
        {"boot sectors", [&] { settings_.ScanBootSectors(true); }, closed},
        {"the action", [&] { settings_.ScanAction(ScanAction::Delete); }, closed},
    });
    // Holds only if a setter stores first, then changes its copy and signals. With the order
    // reversed "SmartScan=0" would be heard although nothing was kept.
    EXPECT_TRUE(heard_.empty());
    EXPECT_FALSE(settings_.CurrentScanBootSectors());
    EXPECT_EQ(settings_.CurrentScanAction(), ScanAction::QuarMove);
}

TEST_F(AdvancedSettingsTest, AnUnknownOptionFiresNothingAndIsLogged) {
    Load();
    // Firing and saving are separate ways in, and each must turn down an unknown id by itself,
    // with one log line and no exception.
    options_->FireAdvancedOptionEnabledSignal(5, true);
    options_->SaveAdvancedOption(-1, true);
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(Logged(Logger::LevelError, L"Unknown advanced option. Option=5"), 1u);
    EXPECT_EQ(Logged(Logger::LevelError, L"Unknown advanced option. Option=-1"), 1u);
}

TEST_F(AdvancedSettingsTest, AnEngineSetterThatRefusesIsLoggedAndTheRestAreSkipped) {
    Load();
    const auto record = std::make_shared<CorvaneEngineFakes::OptionsRecord>();
    // The fake refuses the setter of this name, the second one the module calls.
    record->refused = "ScanEmail";
    settings_.SetAdvancedOptions(DllHelper::Create<CorvaneEngineFakes::FakeScanner>(
        DllHelper::Create<CorvaneEngineFakes::RecordingOptions>(record), nullptr, L"options-only"));
    // ScanArchives was set before the refusal and stays set; deep and smart scan are never tried.
    // The value does not matter here, only which setters got through.
    EXPECT_THAT(record->Set(), ElementsAre(Pair("ScanArchives", _)));
    EXPECT_EQ(Logged(Logger::LevelError, L"error. "), 1u);
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't set ScanEmail"), 1u);
    // The closing debug line tells of a complete set, so it must be missing after a refusal.
    EXPECT_EQ(Logged(Logger::LevelDebug, L"set advanced option."), 0u);
}

using AdvancedSettingsEngineTest = AdvancedFixture<RealEngineTest>;

TEST_F(AdvancedSettingsEngineTest, TheCopiesAreWrittenIntoARealEngineScanner) {
    Load();
    const auto scanner = engine_->Scanner();
    settings_.SetAdvancedOptions(scanner);
    auto options = scanner->Options();
    EXPECT_FALSE(options->ScanArchives());
    EXPECT_FALSE(options->ScanEmail());
    EXPECT_FALSE(options->DeepScan());
    EXPECT_TRUE(options->SmartScan());
    EXPECT_EQ(Logged(Logger::LevelDebug,
                     L"set advanced option. scan_archived_files_ = 0 scan_emails_ = 0 deep_scan_ = "
                     L"0 smart_scan_ = 1"),
              1u);

    // Each switch is turned from what the scanner was just given, so the second writing is seen to
    // clear a value (smart scan, 1 to 0) as well as to set one.
    settings_.ScanArchivedFiles(true);
    settings_.ScanEmails(true);
    settings_.DeepScan(true);
    settings_.SmartScan(false);
    settings_.SetAdvancedOptions(scanner);
    // Fetched again so that the checks do not depend on whether the object from the first call
    // follows later changes.
    options = scanner->Options();
    EXPECT_TRUE(options->ScanArchives());
    EXPECT_TRUE(options->ScanEmail());
    EXPECT_TRUE(options->DeepScan());
    EXPECT_FALSE(options->SmartScan());
}

}  // namespace
}  // namespace RealTimeProtectionTests
