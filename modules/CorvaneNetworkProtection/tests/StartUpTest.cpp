// The start and the library's callbacks over a recording firewall library that fails on demand: the order of the
// calls into the library, the bounded wait for the first adapter report, the failures that end the start, the
// tear-down, the pending rules, and callbacks that must not let anything reach the library.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "Logger/LoggerHolder.h"
#include "ObjectModel.h"
#include "Options.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

using namespace CorvaneNetworkProtection;
using Detail::Options;
using ::testing::HasSubstr;

// The recording library, held by the test so that its journal and settings outlive every director.
class RecordingFirewall {
  public:
    // The library's statics can outlast a single test, so each fixture begins by clearing the
    // journal, the requests and the counts. Later lookups go through this handle, which is why the
    // library has to stay loaded as long as the object.
    RecordingFirewall() : library_(boost::make_shared<DllHelper::Dll>("BdFirewallSDK.dll")) {
        Call<void()>("RecordingFirewallReset")();
    }
    // Signature is a plain function type such as void(int). The symbol carries no type
    // information, so it has to match the C definition exactly; the compiler cannot notice a
    // mismatch.
    template <class Signature>
    Signature* Call(const char* name) const {
        auto* entry = reinterpret_cast<Signature*>(::dlsym(library_->Handle(), name));
        // Throws the missing name, so a misspelt function fails the test with its name and is not
        // called through null.
        if (!entry) throw std::runtime_error(name);
        return entry;
    }
    std::string Journal() const {
        // As large as the library's own journal, so the copy is never cut.
        std::vector<char> buffer(1 << 16);
        Call<void(char*, int)>("RecordingFirewallJournal")(buffer.data(), static_cast<int>(buffer.size()));
        return buffer.data();
    }
    // The journal from the first entry named `from` on.
    std::string JournalFrom(const std::string& from) const {
        const std::string journal = Journal();
        // Searches for text, not whole entries, so `from` may hold several names with spaces
        // between them to pick out a particular run of calls.
        const auto at = journal.find(from);
        return at == std::string::npos ? std::string() : journal.substr(at);
    }
    // By default no late report is asked for, as the library takes a negative time to mean none.
    void Adapters(int count, int reports, int lateMilliseconds = -1) const {
        Call<void(int, int, int)>("RecordingFirewallAdapters")(count, reports, lateMilliseconds);
    }

  private:
    boost::shared_ptr<DllHelper::Dll> library_;
};

// Each test gets a new fixture with an empty store, a reset library and its own log. Settings of
// the fake and stored rows go in before Start, because the director reads them while it is being
// created.
class FirewallStartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        // Removes the database of an earlier test, so rows and defaults depend only on what this
        // test stores.
        boost::filesystem::remove_all(CorvaneCommon::DataFolder());
        Logger::LoggerHolder::Instance().Set(log);
        // A minute is far more than a reported adapter needs, so a slow machine does not turn a
        // wait into a timeout. Tests of the timeout itself lower it.
        Detail::SetAdapterWaitLimitForTesting(boost::chrono::milliseconds(60000));
    }
    void TearDown() override {
        // The director goes first, while the recording logger is still set, so that messages from
        // its tear-down have somewhere to go.
        director.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }
    void Start() {
        // The new director is made before the assignment lets go of an old one. A test that starts
        // twice therefore resets director in between, or two would exist at once.
        director = DllHelper::Create<Detail::DirectorImpl<IDirector>>(DllHelper::Create<Detail::ParametersImpl>());
    }
    // The text of the exception the start ends with.
    std::string FailedStart() {
        // If creation throws, the assignment in Start is not reached and director keeps its former
        // value. A start that succeeds is reported as a failure without ending the test.
        try {
            Start();
        } catch (const std::exception& error) {
            return error.what();
        }
        ADD_FAILURE() << "the start did not fail";
        return std::string();
    }
    void Store(const std::string& statements) {
        { Options options; }
        // The Options object in the scope above creates the database with its tables and is gone
        // again before this session opens the file.
        sqlitepp::session(Options::DatabasePath().string()).exec(statements);
    }
    // Reads a query of one column and joins the rows with semicolons, so two rows give a text like
    // fake0|1|1;fake1|7|1. No rows give an empty string and a null value reads NULL. Tests join
    // several columns in the SQL itself.
    std::string Rows(const std::string& query) {
        sqlitepp::session session(Options::DatabasePath().string());
        std::optional<std::string> value;
        std::string all;
        sqlitepp::statement statement(session);
        statement << query, sqlitepp::into(value);
        while (statement.exec()) all += (all.empty() ? "" : ";") + value.value_or("NULL");
        return all;
    }
    void ReportUnmatched(const std::string& path, int withContext = 1) {
        // The converted text is a local; that is enough because the callback runs inside the call
        // below.
        const std::u16string text = StringHelper::ToUtf16(StringHelper::ToWide(path));
        fake.Call<void(int, const char16_t*)>("RecordingFirewallReportUnmatched")(withContext, text.c_str());
    }

    boost::shared_ptr<LoggerTests::RecordingLogger> log = boost::make_shared<LoggerTests::RecordingLogger>();
    // Declared before director, so it is destroyed after it: members go in reverse order, and the
    // director's tear-down still calls into the library.
    RecordingFirewall fake;
    boost::intrusive_ptr<IDirector> director;
};

TEST_F(FirewallStartUp, CallsTheLibraryInItsOrder) {
    // One stored rule with a remote port range and no remote networks, so the journal must show
    // the port call and no call for networks.
    Store(
        "insert into rules values(1, 1, 6, 3, 3, null, null);"
        "insert into remote_ports_ranges values(null, 1, 8000, 8000);");
    fake.Adapters(1, 1);
    Start();
    // Compared exactly up to the first property set on the rule. The lock and unlock pairs are
    // part of the text, so moving a call out of its lock fails here.
    EXPECT_EQ(
        "FwCreate2 FwCore_Initialize report:AdapterChanged "
        "FwCore_LockAdapters FwCore_getAdapterList FwIContainer_FwIAdapter_GetCount FwCore_UnlockAdapters "
        "FwCore_LockSettings FwCore_setEnabled FwCore_setDefaultAction FwCore_setMonitorProcessChanges "
        "FwCore_setIcsEnabled FwCore_setBlockPortScans FwCore_UnlockSettings "
        "FwCore_LockRules FwCore_getRuleList FwCore_CreateRule",
        fake.Journal().substr(0, fake.Journal().find(" FwIRule_setAction")));
    // A rule without remote networks never asks for the core's list of them.
    const std::string rule = fake.JournalFrom("FwCore_CreateRule");
    // The rule is added before its own object is destroyed, and the core is updated only after the
    // rules are unlocked.
    EXPECT_THAT(rule, HasSubstr("FwIContainer_FwPortRange_Add FwIRule_getProcess FwIContainer_FwIRule_Add "
                                "FwIRule_Destroy FwCore_UnlockRules FwCore_Update"));
    EXPECT_EQ(std::string::npos, rule.find("FwIRule_getRemoteNetworks"));
    // No settings row was stored, so this is the default switch of a new database.
    EXPECT_EQ(1, fake.Call<int()>("RecordingFirewallEnabled")());
    EXPECT_EQ(1, fake.Call<int()>("RecordingFirewallRuleCount")());
    EXPECT_EQ(1u, log->Count(Logger::LevelInfo, L"Waiting for adapter changed event done"));
}

TEST_F(FirewallStartUp, WaitsForTheFirstAdapterReportAtMostTheLimit) {
    const struct {
        const char* what;
        int adapters, reports, lateMilliseconds;
        std::uint32_t level;
        const wchar_t* logged;
    } cases[] = {
        {"no adapters: no wait", 0, 0, -1, Logger::LevelInfo, L"Adapters count: 0"},
        {"a report before the wait", 1, 1, -1, Logger::LevelInfo, L"Waiting for adapter changed event done"},
        {"two reports before the wait", 1, 2, -1, Logger::LevelInfo, L"Waiting for adapter changed event done"},
        {"a report during the wait", 1, 0, 50, Logger::LevelInfo, L"Waiting for adapter changed event done"},
        {"a library that never reports", 1, 0, -1, Logger::LevelWarning,
         L"Waiting for adapter changed event timed out"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        log->Clear();
        // Cases with a report get the long limit and the others 200 ms. Since each start must end
        // within 20 seconds, a lost report shows as a wait of 60 seconds and fails, while the
        // silent library still times out quickly.
        Detail::SetAdapterWaitLimitForTesting(
            boost::chrono::milliseconds(test.reports || test.lateMilliseconds >= 0 ? 60000 : 200));
        fake.Adapters(test.adapters, test.reports, test.lateMilliseconds);
        const auto started = std::chrono::steady_clock::now();
        Start();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(1u, log->Count(test.level, test.logged));
        // Without adapters there is nothing to wait for, so neither outcome of a wait may be
        // logged.
        if (!test.adapters) {
            EXPECT_EQ(0u, log->Count(Logger::LevelInfo, L"Waiting for adapter changed event"));
        }
        // Ends this case's core, which also joins the late reporter, before the next case changes
        // the fake's settings.
        director.reset();
    }
}

TEST_F(FirewallStartUp, FailuresEndTheStartWithTheLibrarysErrorName) {
    // A known code is shown by its name, while 5 below has none and is shown as the number.
    fake.Call<void(int)>("RecordingFirewallFailCreate")(static_cast<int>(0x80000004u));
    EXPECT_THAT(FailedStart(), HasSubstr("Couldn't create firewall. Error: CORE_ALREADY_CREATED"));
    fake.Call<void(int)>("RecordingFirewallFailCreate")(5);
    EXPECT_THAT(FailedStart(), HasSubstr("Couldn't create firewall. Error: 5"));
    fake.Call<void(int)>("RecordingFirewallFailCreate")(0);

    // Empties the journal as well, so the exact comparison below covers this start alone.
    fake.Call<void()>("RecordingFirewallReset")();
    fake.Call<void(int)>("RecordingFirewallFailInitialize")(static_cast<int>(0x80000009u));
    EXPECT_THAT(FailedStart(), HasSubstr("Couldn't initialize firewall core. Error: CORE_NOT_INITIALIZED"));
    // The error is fetched before the core is destroyed, and a core that was created but not
    // initialised is still destroyed.
    EXPECT_EQ("FwCreate2 FwCore_Initialize FwGetLastError FwCore_Destroy", fake.Journal());
}

TEST_F(FirewallStartUp, SafeModeRefusesAfterTheStoreIsOpenWithoutTheLibrary) {
    CorvaneTestSupport::ScopedEnvironment safeMode("CORVANE_SAFE_MODE", "1");
    EXPECT_THAT(FailedStart(), HasSubstr("CorvaneNetworkProtection can't be loaded in safe mode."));
    // The database exists although the start failed, and the journal below is empty: together they
    // place the refusal after opening the store and before the first library call.
    EXPECT_TRUE(boost::filesystem::exists(Options::DatabasePath()));
    EXPECT_EQ("", fake.Journal());
}

TEST_F(FirewallStartUp, MissingListsAndRefusedObjectsAreLoggedAndTheStartGoesOn) {
    Store("insert into rules values(1, 1, 6, 3, 3, null, null); insert into rules values(2, 0, 6, 3, 3, null, null);");
    fake.Adapters(1, 1);
    // Both stored rules are refused one by one, hence two errors below. The failed update is
    // logged once and does not end the start either.
    fake.Call<void(int, int)>("RecordingFirewallNullObjects")(1, 1);
    fake.Call<void(int)>("RecordingFirewallFailUpdate")(1);
    Start();
    EXPECT_EQ(2u, log->Count(Logger::LevelError, L"Couldn't create rule"));
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't update core"));
    // Updates work again from here, so the refused profile object is the only possible cause of
    // the next error.
    fake.Call<void(int)>("RecordingFirewallFailUpdate")(0);
    fake.Call<void(int, int)>("RecordingFirewallReportAdapterCreated")(1, 0);
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't create profile"));
    EXPECT_EQ("", Rows("select adapter_name from profiles"));
    director.reset();

    // Clearing the log lets the second start be counted from zero. It runs with objects allowed
    // and lists missing, so each list has its own error.
    log->Clear();
    fake.Call<void(int, int)>("RecordingFirewallNullObjects")(0, 0);
    fake.Call<void(int)>("RecordingFirewallMissingLists")(1);
    Start();
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't get adapters list"));
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't get rules"));
    // Without the adapter list the number of adapters is unknown, so the wait is skipped even
    // though the fake has an adapter.
    EXPECT_EQ(0u, log->Count(Logger::LevelInfo, L"Waiting for adapter changed event"));
}

TEST_F(FirewallStartUp, NewAdaptersGetTheirStoredOrADefaultProfile) {
    // Only fake1 has a stored profile, with flags 7 that differ from the default 1, so the rows
    // below show which profile each adapter was given.
    Store("insert into profiles values('fake1', 7, 1); insert into zones values(null, 'fake1', '10.0.0.1', 1);");
    fake.Adapters(2, 1);
    Start();
    fake.Call<void(int, int)>("RecordingFirewallReportAdapterCreated")(1, 0);
    // The profile is added and the core updated before the local profile is destroyed, all of it
    // inside the profile and adapter locks.
    EXPECT_THAT(fake.JournalFrom("FwCore_LockAdapters FwCore_LockProfiles"),
                HasSubstr("FwIContainer_FwIProfile_Add FwCore_Update FwIProfile_Destroy FwCore_UnlockProfiles "
                          "FwCore_UnlockAdapters"));
    fake.Call<void(int, int)>("RecordingFirewallReportAdapterCreated")(1, 1);
    EXPECT_EQ("fake0|1|1;fake1|7|1", Rows("select adapter_name || '|' || flags || '|' || stealth from profiles order "
                                          "by adapter_name"));
    EXPECT_EQ("10.0.0.1", Rows("select ip from zones")) << "a stored profile is not written again";
    EXPECT_EQ(2, fake.Call<int()>("RecordingFirewallProfileCount")());

    // Reported again: the core has its profile, nothing is made or stored.
    const std::string before = fake.Journal();
    // The search starts at the journal's former length, so only calls caused by this repeated
    // report are looked at.
    fake.Call<void(int, int)>("RecordingFirewallReportAdapterCreated")(1, 0);
    EXPECT_EQ(std::string::npos, fake.Journal().find("FwCore_CreateProfile", before.size()));
    EXPECT_EQ(2, fake.Call<int()>("RecordingFirewallProfileCount")());
    // The event is logged for each report, the repeated one included, while the profile count
    // stays at 2.
    EXPECT_EQ(3u, log->Count(Logger::LevelInfo, L"Adapter created"));
}

TEST_F(FirewallStartUp, AnAdapterWhoseNameCannotBeReadIsListedWithoutOne) {
    fake.Adapters(2, 1);
    Start();
    // Turned on after the start, so only the query below meets it. The friendly name comes through
    // another getter, which this setting does not affect.
    fake.Call<void(int)>("RecordingFirewallFailNames")(1);
    std::vector<boost::intrusive_ptr<IAdapter>> adapters;
    director->QueryAdapters(0, 0, adapters);
    ASSERT_EQ(2u, adapters.size());
    EXPECT_EQ("", adapters[0]->Name());
    EXPECT_EQ(L"fake0", adapters[0]->FriendlyName());
    // One error for each of the two adapters: the first failure does not stop the listing.
    EXPECT_EQ(2u, log->Count(Logger::LevelError, L"Couldn't get adapter name. Error: INTERNAL_ERROR"));
}

TEST_F(FirewallStartUp, SwitchesFollowTheCoreUpdate) {
    Store("insert into settings values(0, 1, 0, 1, 1, 1);");
    Start();
    std::vector<bool> signalled;
    director->Signals()->IscEnabled([&](bool value) { signalled.push_back(value); });
    // Set after the start, so the switch change is the first update to be refused.
    fake.Call<void(int)>("RecordingFirewallFailUpdate")(1);
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director->EnableIsc(false); }), "the firewall did not take the change");
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't update core"));
    EXPECT_TRUE(signalled.empty());
    // The refused value reached neither the store nor the signal; the order is core first, then
    // store, then signal.
    EXPECT_EQ("1", Rows("select enabled_isc from settings"));
    EXPECT_TRUE(director->EnabledIsc()) << "the core goes back to the stored switch";

    // Any nonzero number from the core means enabled; a comparison with 1 would fail here.
    fake.Call<void(int)>("RecordingFirewallSetEnabledValue")(2);
    EXPECT_TRUE(director->Enabled());
}

TEST_F(FirewallStartUp, ChangesTheCoreRefusesAreNeitherStoredNorSignalled) {
    fake.Adapters(1, 1);
    Start();
    // Gives fake0 its default profile in the core and in the store, which the refused changes
    // below must leave alone.
    fake.Call<void(int, int)>("RecordingFirewallReportAdapterCreated")(1, 0);
    int rulesChanged = 0;
    int profilesChanged = 0;
    director->Signals()->RulesChanged([&] { ++rulesChanged; });
    director->Signals()->ProfileChanged([&](const std::string&) { ++profilesChanged; });

    fake.Call<void(int)>("RecordingFirewallFailUpdate")(1);
    EXPECT_THROW(director->AddRule(director->NewRule()), std::runtime_error);
    auto profile = director->NewProfile("fake0");
    // Differs from the stored 1, so a write made in spite of the refusal would show in the rows.
    profile->Flags(9);
    EXPECT_THROW(director->Profile(profile), std::runtime_error);
    EXPECT_EQ(0, rulesChanged);
    EXPECT_EQ(0, profilesChanged);
    EXPECT_EQ("", Rows("select id from rules"));
    EXPECT_EQ("1", Rows("select flags from profiles"));

    // A profile the core cannot make leaves the adapter without one: the old one is gone, nothing is stored.
    fake.Call<void(int)>("RecordingFirewallFailUpdate")(0);
    fake.Call<void(int, int)>("RecordingFirewallNullObjects")(1, 0);
    // Taken just before the call, so the check is on the change and not on an absolute count.
    const int profiles = fake.Call<int()>("RecordingFirewallProfileCount")();
    EXPECT_THROW(director->Profile(profile), std::runtime_error);
    EXPECT_EQ(profiles - 1, fake.Call<int()>("RecordingFirewallProfileCount")());
    EXPECT_EQ(0, profilesChanged);
    EXPECT_EQ("1", Rows("select flags from profiles"));
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't create profile"));
}

TEST_F(FirewallStartUp, TearDownEmptiesAndDisablesTheCoreAndLeavesTheStore) {
    Store("insert into rules values(1, 1, 6, 3, 3, null, null); insert into settings values(0, 1, 1, 1, 1, 1);");
    fake.Adapters(1, 1);
    Start();
    fake.Call<void(int, int)>("RecordingFirewallReportAdapterCreated")(1, 0);
    director.reset();
    // Rules are locked before profiles and unlocked in reverse. Both lists are emptied and the
    // core disabled ahead of a single update, and since the text runs to the journal's end,
    // nothing may follow the destroy.
    EXPECT_EQ(
        "FwCore_LockRules FwCore_LockProfiles FwCore_getRuleList FwIContainer_FwIRule_Clear "
        "FwCore_getProfileList FwIContainer_FwIProfile_Clear FwCore_setEnabled FwCore_Update "
        "FwCore_UnlockProfiles FwCore_UnlockRules FwCore_Destroy",
        fake.JournalFrom("FwCore_LockRules FwCore_LockProfiles"));
    EXPECT_EQ(0, fake.Call<int()>("RecordingFirewallRuleCount")());
    EXPECT_EQ(0, fake.Call<int()>("RecordingFirewallProfileCount")());
    EXPECT_EQ(0, fake.Call<int()>("RecordingFirewallEnabled")());
    EXPECT_EQ("1", Rows("select id from rules"));
    // The stored switch is still 1 although the core was set to 0: tear-down changes the running
    // core only, so the next start finds the user's settings.
    EXPECT_EQ("1", Rows("select enabled from settings"));
    EXPECT_EQ("fake0", Rows("select adapter_name from profiles"));
}

TEST_F(FirewallStartUp, UnmatchedTrafficWaitsForAVerdict) {
    Start();
    int available = 0;
    int rulesChanged = 0;
    director->Signals()->PendingVerdictRuleAvailable([&] { ++available; });
    director->Signals()->RulesChanged([&] { ++rulesChanged; });
    std::wstring path;
    // With nothing waiting the call returns false.
    EXPECT_FALSE(director->GetPendingRule(path));

    ReportUnmatched("/usr/bin/first");
    ReportUnmatched("/usr/bin/first");
    ReportUnmatched("/usr/bin/second");
    ReportUnmatched("");
    EXPECT_EQ(3, available) << "a program already waiting is announced again; one without a path is not";
    // The arguments are part of the journal entry: action 0 and scope 2.
    EXPECT_THAT(fake.Journal(), HasSubstr("FwCreateRuleFromTrafficInfo2:0,2"));
    ASSERT_TRUE(director->GetPendingRule(path));
    EXPECT_EQ(L"/usr/bin/first", path);

    // Neither call may change anything: the path is compared with its case, and the second program
    // is not waiting at all.
    director->SetPendingRuleAction(L"/USR/BIN/FIRST", true);
    director->SetPendingRuleAction(L"/usr/bin/other", true);
    EXPECT_EQ(0, rulesChanged);
    // The verdict stores the rule, signals once and takes the program off the list, so the next
    // one in order of arrival comes up.
    director->SetPendingRuleAction(L"/usr/bin/first", false);
    EXPECT_EQ(1, rulesChanged);
    EXPECT_EQ("1|/usr/bin/first", Rows("select action || '|' || process_path from rules"));
    ASSERT_TRUE(director->GetPendingRule(path));
    EXPECT_EQ(L"/usr/bin/second", path);
    director->SetPendingRuleAction(L"/usr/bin/second", true);
    // The second report of the first program added no second entry, or one would still be waiting
    // here.
    EXPECT_FALSE(director->GetPendingRule(path));
}

TEST_F(FirewallStartUp, PendingRulesStopAtTheLimit) {
    Start();
    int available = 0;
    director->Signals()->PendingVerdictRuleAvailable([&] { ++available; });
    for (std::size_t index = 0; index < Detail::PendingRules::Limit; ++index)
        ReportUnmatched("/tmp/program" + std::to_string(index));
    // Written as a number on purpose of the check: changing the limit has to be noticed here too.
    EXPECT_EQ(1000, available);
    ReportUnmatched("/tmp/one-too-many");
    ReportUnmatched("/tmp/two-too-many");
    EXPECT_EQ(1000, available) << "a dropped program is not announced";
    // Two programs were dropped but the warning comes once, so a flood of traffic does not fill
    // the log.
    EXPECT_EQ(1u, log->Count(Logger::LevelWarning, L"Too many rules wait for a verdict"));
    // A program already on the full list needs no new place, so it is announced again and the
    // count goes to 1001.
    ReportUnmatched("/tmp/program0");
    EXPECT_EQ(1001, available);
    // A dropped program left nothing to decide on, so a verdict for it stores no rule.
    director->SetPendingRuleAction(L"/tmp/one-too-many", true);
    EXPECT_EQ("", Rows("select id from rules"));
}

TEST_F(FirewallStartUp, CallbacksLetNothingReachTheLibrary) {
    fake.Adapters(1, 1);
    Start();
    // Each of the three callbacks gets a null context once, which accounts for the three errors
    // below.
    fake.Call<void(int)>("RecordingFirewallReportAdapterChanged")(0);
    fake.Call<void(int, int)>("RecordingFirewallReportAdapterCreated")(0, 0);
    ReportUnmatched("/usr/bin/program", 0);
    EXPECT_EQ(3u, log->Count(Logger::LevelError, L"No self"));

    // Handlers run inside the library's callback, so their exceptions must be caught and logged
    // before they reach C code. If one left the thread function below, std::terminate would end
    // the whole test program.
    director->Signals()->AdapterChanged([] { throw std::runtime_error("handler failed on adapters"); });
    director->Signals()->PendingVerdictRuleAvailable([] { throw std::runtime_error("handler failed on traffic"); });
    // On a thread of the library's, which goes on after each callback.
    bool wentOn = false;
    std::thread library([&] {
        fake.Call<void(int)>("RecordingFirewallReportAdapterChanged")(1);
        ReportUnmatched("/usr/bin/program");
        wentOn = true;
    });
    // The join comes before wentOn is read, so the plain bool needs no further synchronisation.
    library.join();
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"handler failed on adapters"));
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"handler failed on traffic"));
}

}  // namespace
