// The security center: registration through the registrar once per installation, the status reports and
// their retries, and the switch-off at shut-down.

#include "KernelTestSupport.h"
#include "RecordedState/StateFile.h"
#include "sqlitepp/sqlitepp.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace KernelTests {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Each test sets up engines, registrar or environment first, then calls Start(), waits for a log
// message or for the clock's sleeps, and only then checks. Destroying the kernel is the shut-down,
// so what is read after the kernel's block or after kernel.reset() includes what the shut-down
// did. The evidence comes from four places: the kernel's log, the registrar's journal, the
// database of registrations, and the bridge's journal or recorded state.
class SecurityCenter : public KernelFixture {
  protected:
    SecurityCenter() : registrarJournal_(folder_.Path() / "registrar.journal") {}

    // A registrar that notes its arguments.
    void InstallRegistrar() {
        const fs::path registrar = install_ / "CorvaneWscRegistrar";
        // "$*" joins a run's arguments into one line and >> appends it, so the journal holds one
        // line for each run, such as "--install --av".
        CorvaneTestSupport::WriteFile(registrar, "#!/bin/sh\necho \"$*\" >> '" + registrarJournal_.string() + "'\n");
        ::chmod(registrar.c_str(), 0755);
    }

    // Waits for at least the expected number of lines but returns whatever was read last. The
    // result of the wait is dropped on purpose: a shortfall shows in the caller's matcher, with
    // the lines that did arrive. An expected count of 0 doesn't wait, and lines found then are
    // still returned.
    std::vector<std::string> RegistrarRuns(std::size_t expected) const {
        std::vector<std::string> runs;
        WaitUntil([&] {
            // The predicate can run several times and reads the whole journal each time. Without
            // clearing, a look at one line followed by a look at three would add up to four.
            runs.clear();
            if (!fs::exists(registrarJournal_)) return expected == 0;
            std::istringstream lines(CorvaneTestSupport::ReadFile(registrarJournal_));
            for (std::string line; std::getline(lines, line);) runs.push_back(line);
            return runs.size() >= expected;
        });
        return runs;
    }

    static std::vector<std::string> RegisteredProducts() {
        sqlitepp::session session((CorvaneCommon::DataFolder() / "Options" / "WscStatus.db").string());
        std::string product;
        sqlitepp::statement statement(session);
        // Each exec() below fetches one row into product, which is copied out before the next
        // overwrites it. Ordering by rowid gives the callers' ElementsAre a fixed order to compare
        // with.
        statement << "select registered_product from WscStatus order by rowid", sqlitepp::into(product);
        std::vector<std::string> products;
        while (statement.exec()) products.push_back(product);
        return products;
    }

    std::vector<std::wstring> RegisterAV() const {
        return Messages("CorvaneServiceKernel::WindowsSentrivoWrapper::RegisterAV");
    }
    std::vector<std::wstring> RegisterFW() const {
        return Messages("CorvaneServiceKernel::WindowsSentrivoWrapper::RegisterFW");
    }

    // What the bridge's products were told, in order.
    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        // ".Switch" matches both the SwitchOn lines, which end in true or false, and the SwitchOff
        // lines; other journal lines are left out.
        for (const std::string& line : JournalOf("Wsc"))
            if (line.find(".Switch") != std::string::npos) reports.push_back(line);
        return reports;
    }

    // The bridge's record of the products ("Antivirus", "Antispyware", "Firewall").
    static nlohmann::json Recorded() { return RecordedState::StateFile(L"test", "SecurityCenter.json").Read(); }

    const fs::path registrarJournal_;
};

// Two kernels run one after the other over the same data folder, so the second can know of the
// registration only from what the first one stored.
TEST_F(SecurityCenter, RegistersEachProductKindOnceThroughTheRegistrarAndRemembersIt) {
    InstallProducts({{"AntimalwareEngine", true}, {"FirewallEngine", false}});
    InstallRegistrar();
    {
        auto kernel = Start();
        // Antivirus and firewall each log this message once, hence two.
        ASSERT_TRUE(WaitForMessage(L"registration saved.", 2));
    }
    EXPECT_THAT(RegisterAV(),
                ElementsAre(L"antivirus isn't registered. registering.",
                            L"antivirus registered. saving registration into db.", L"registration saved."));
    EXPECT_THAT(RegisterFW(),
                ElementsAre(L"firewall isn't registered. registering.",
                            L"firewall registered. saving registration into db.", L"registration saved."));
    // Two stored products take three runs, because the antivirus registration starts the registrar
    // for --av and for --as. The runs are compared without regard to order.
    EXPECT_THAT(RegistrarRuns(3), UnorderedElementsAre("--install --av", "--install --as", "--install --fw"));
    EXPECT_THAT(RegisteredProducts(), ElementsAre("Antivirus", "Firewall"));

    // Drops the first start's messages. Otherwise RegisterAV() below would return its three lines
    // as well as the one expected from the second start.
    modules_.ForgetLog();
    {
        auto kernel = Start();
        ASSERT_TRUE(WaitForMessage(L"firewall already registered."));
    }
    EXPECT_THAT(RegisterAV(), ElementsAre(L"antivirus already registered."));
    EXPECT_THAT(RegisterFW(), ElementsAre(L"firewall already registered."));
    // The journal is kept across both starts, so a count that is still 3 means that the second
    // start added no line.
    EXPECT_EQ(RegistrarRuns(3).size(), 3u) << "nothing is started for a registered kind";
    EXPECT_THAT(RegisteredProducts(), ElementsAre("Antivirus", "Firewall"));
}

TEST_F(SecurityCenter, RegistrationIsSkippedForWhatIsNotThere) {
    struct Case {
        const char* name;
        std::vector<Product> products;
        bool registrar;
        // The exact messages of each registration, in order; the number of firewall messages also
        // tells the loop below when to stop waiting.
        std::vector<std::wstring> antivirus;
        std::vector<std::wstring> firewall;
        std::vector<std::string> runs;
    };
    const std::wstring registrarPath = StringHelper::ToWide((install_ / "CorvaneWscRegistrar").string());
    const Case cases[] = {
        {"no registrar",
         {{"AntimalwareEngine", true}, {"FirewallEngine", false}},
         false,
         {L"registrator not found. path=\"" + registrarPath + L"\""},
         {L"registrator not found."},
         {}},
        // An engine without its real-time protection feature registers no antivirus.
        {"no real-time protection",
         {{"AntimalwareEngine", false}, {"FirewallEngine", false}},
         true,
         {L"realtime is not installed. registration skipped."},
         {L"firewall isn't registered. registering.", L"firewall registered. saving registration into db.",
          L"registration saved."},
         {"--install --fw"}},
        {"no firewall",
         {},
         true,
         {L"realtime is not installed. registration skipped."},
         {L"firewall is not installed. registration skipped."},
         {}},
    };
    // All cases share one fixture, so each begins by removing what the one before left: log,
    // journal, registrar and database. Removing a file that isn't there is no error, which the
    // first case relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modules_.ForgetLog();
        fs::remove(registrarJournal_);
        // Only a case that wants a registrar installs it again below; a leftover script would turn
        // "no registrar" into an ordinary registration if the cases were reordered.
        fs::remove(install_ / "CorvaneWscRegistrar");
        // The second case registers the firewall. If the database stayed, a later case with a
        // firewall would log "already registered" instead of its expected lines.
        fs::remove(CorvaneCommon::DataFolder() / "Options" / "WscStatus.db");
        InstallProducts(c.products);
        if (c.registrar) InstallRegistrar();
        {
            auto kernel = Start();
            // The comparison is for equality, so the wait also fails if more firewall messages
            // than expected are there from the first look on. The antivirus lines are checked
            // after the kernel is gone.
            ASSERT_TRUE(WaitUntil([&] { return RegisterFW().size() == c.firewall.size(); }));
        }
        EXPECT_THAT(RegisterAV(), ElementsAreArray(c.antivirus));
        EXPECT_THAT(RegisterFW(), ElementsAreArray(c.firewall));
        EXPECT_THAT(RegistrarRuns(c.runs.size()), ElementsAreArray(c.runs));
    }
}

TEST_F(SecurityCenter, ReportsTheProtectionsThroughTheBridgeAndSwitchesThemOffAtShutDown) {
    UseSentrivoStandIn();
    auto kernel = Start();
    ASSERT_TRUE(WaitForMessage(L"Wsc successfuly updated"));
    // Recorded() returns a copy of the file's content, so it has to be read again after each event
    // below.
    nlohmann::json recorded = Recorded();
    EXPECT_EQ(recorded["Antivirus"]["State"], "on");
    EXPECT_EQ(recorded["Antivirus"]["UpToDate"], true);
    EXPECT_EQ(recorded["Antivirus"]["DisplayName"], "Corvane Antivirus");
    EXPECT_EQ(recorded["Antispyware"]["State"], "on");
    EXPECT_EQ(recorded["Firewall"]["State"], "on");
    EXPECT_EQ(recorded["Firewall"]["DisplayName"], "Corvane Firewall");

    // A client switches real-time protection off: the module's signal reports it at once.
    {
        // The variable has to read 0 while the signal is handled, and goes back to its former
        // value at the end of the block, before the second signal reports the protection as on
        // again.
        CorvaneTestSupport::ScopedEnvironment off("CORVANE_FAKE_REALTIME_ENABLED", "0");
        Fire(kernel->ModulesForTesting()->RealTimeProtection(), "Enabled", 0);
    }
    // Read without any wait: the report has to be complete when Fire() returns.
    recorded = Recorded();
    EXPECT_EQ(recorded["Antivirus"]["State"], "off");
    EXPECT_EQ(recorded["Antispyware"]["State"], "off");
    EXPECT_EQ(recorded["Firewall"]["State"], "on");

    Fire(kernel->ModulesForTesting()->RealTimeProtection(), "Enabled", 1);
    EXPECT_EQ(Recorded()["Antivirus"]["State"], "on");
    // All three entries were on just before this, so the three "off" states below can only come
    // from the shut-down.
    kernel.reset();
    recorded = Recorded();
    EXPECT_EQ(recorded["Antivirus"]["State"], "off");
    EXPECT_EQ(recorded["Antispyware"]["State"], "off");
    EXPECT_EQ(recorded["Firewall"]["State"], "off");
}

TEST_F(SecurityCenter, ReportsFollowTheModulesState) {
    struct Case {
        const char* name;
        // Names and values of environment variables, set before the kernel starts and kept until
        // after it has shut down.
        std::vector<std::pair<std::string, std::string>> settings;
        std::vector<std::string> reports;
    };
    // The word after SwitchOn tells whether the definitions are up to date. A missing module
    // counts as its bad state: without real-time protection or firewall the entry is switched off,
    // while without the scanner the entries stay on but with false.
    const Case cases[] = {
        {"everything on", {}, {"Antispyware.SwitchOn true", "Antivirus.SwitchOn true", "Firewall.SwitchOn true"}},
        {"real-time protection off",
         {{"CORVANE_FAKE_REALTIME_ENABLED", "0"}},
         {"Antispyware.SwitchOff", "Antivirus.SwitchOff", "Firewall.SwitchOn true"}},
        {"real-time protection missing",
         {{"CORVANE_FAKE_FAIL_RealTimeProtection", "boost"}},
         {"Antispyware.SwitchOff", "Antivirus.SwitchOff", "Firewall.SwitchOn true"}},
        {"definitions out of date",
         {{"CORVANE_FAKE_UP_TO_DATE", "0"}},
         {"Antispyware.SwitchOn false", "Antivirus.SwitchOn false", "Firewall.SwitchOn true"}},
        {"scanner missing counts as out of date",
         {{"CORVANE_FAKE_FAIL_Scanner", "boost"}},
         {"Antispyware.SwitchOn false", "Antivirus.SwitchOn false", "Firewall.SwitchOn true"}},
        {"firewall off",
         {{"CORVANE_FAKE_FIREWALL_ENABLED", "0"}},
         {"Antispyware.SwitchOn true", "Antivirus.SwitchOn true", "Firewall.SwitchOff"}},
        {"firewall missing",
         {{"CORVANE_FAKE_FAIL_NetworkProtection", "boost"}},
         {"Antispyware.SwitchOn true", "Antivirus.SwitchOn true", "Firewall.SwitchOff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the kernel's block, so the settings outlive the kernel and its
        // shut-down, and are undone before the next case.
        std::vector<std::unique_ptr<CorvaneTestSupport::ScopedEnvironment>> settings;
        for (const auto& setting : c.settings)
            settings.push_back(std::make_unique<CorvaneTestSupport::ScopedEnvironment>(setting.first, setting.second));
        // Neither journal nor log is emptied between cases, so both are measured from here. In the
        // third case, two updates are already logged and the wait is for the third.
        const std::size_t before = JournalOf("Wsc").size();
        const std::size_t updated = Count(L"Wsc successfuly updated");
        {
            auto kernel = Start();
            ASSERT_TRUE(WaitForMessage(L"Wsc successfuly updated", updated + 1));
        }
        const auto wsc = JournalOf("Wsc");
        std::vector<std::string> reports;
        for (auto line = wsc.begin() + static_cast<std::ptrdiff_t>(before); line != wsc.end(); ++line)
            if (line->find(".Switch") != std::string::npos) reports.push_back(*line);
        // The status thread's one attempt, then the three entries off at shut-down.
        ASSERT_EQ(reports.size(), c.reports.size() + 3) << ::testing::PrintToString(reports);
        // The size check above guarantees six lines, so taking the first three is within range;
        // the other three belong to the shut-down.
        EXPECT_THAT(std::vector<std::string>(reports.begin(), reports.begin() + 3), ElementsAreArray(c.reports));
    }
}

TEST_F(SecurityCenter, ARefusingEntryIsRetriedEveryFiveSecondsSixHundredTimesThenLeftAlone) {
    CorvaneTestSupport::ScopedEnvironment refuse("CORVANE_FAKE_WSC_REFUSE", "Antispyware");
    auto kernel = Start();
    // The pauses and the messages are counted separately, so both are waited for before the kernel
    // is stopped.
    ASSERT_TRUE(clock_->WaitForSleeps(600));
    ASSERT_TRUE(WaitForMessage(L"Couldn't update wsc", 600));
    kernel.reset();

    EXPECT_EQ(Count(L"Couldn't update wsc"), 600u);
    EXPECT_EQ(Count(L"Wsc successfuly updated"), 0u);
    EXPECT_EQ(clock_->Sleeps(), 600u);
    // 600 pauses of 5 seconds make 3000 seconds by the test's clock. There are as many pauses as
    // failures, so the last failed attempt is followed by one too.
    EXPECT_EQ(clock_->Slept(), pt::seconds(600 * 5));
    EXPECT_THAT(Messages("StartUpdatingWsc").front(), L"Retries count: 600");
    const auto wsc = Reports();
    // The antivirus entry is never touched while the antispyware one refuses; the firewall is in every attempt.
    EXPECT_EQ(std::count(wsc.begin(), wsc.end(), "Antispyware.SwitchOn true"), 600);
    EXPECT_EQ(std::count(wsc.begin(), wsc.end(), "Antivirus.SwitchOn true"), 0);
    EXPECT_EQ(std::count(wsc.begin(), wsc.end(), "Firewall.SwitchOn true"), 600);
    // At shut-down every entry is switched off, whatever the one before answered.
    EXPECT_THAT(std::vector<std::string>(wsc.end() - 3, wsc.end()),
                ElementsAre("Antispyware.SwitchOff", "Antivirus.SwitchOff", "Firewall.SwitchOff"));
}

TEST_F(SecurityCenter, ShutDownEndsTheRetryPauseAtOnce) {
    CorvaneTestSupport::ScopedEnvironment refuse("CORVANE_FAKE_WSC_REFUSE", "Antispyware");
    // Has to come before Start(), or the first pause could end by itself and a second attempt
    // would be logged.
    clock_->Hold();
    auto kernel = Start();
    // Makes sure that the status thread has reached its pause before the shut-down begins.
    ASSERT_TRUE(clock_->WaitForSleeps(1));
    // The pause would last until interrupted: the shut-down only returns because it interrupts it.
    kernel.reset();
    EXPECT_EQ(Count(L"Couldn't update wsc"), 1u);
    const auto wsc = Reports();
    EXPECT_THAT(std::vector<std::string>(wsc.end() - 3, wsc.end()),
                ElementsAre("Antispyware.SwitchOff", "Antivirus.SwitchOff", "Firewall.SwitchOff"));
}

TEST_F(SecurityCenter, ASecurityCenterThatDoesNotRunIsNeitherRegisteredWithNorReportedTo) {
    CorvaneTestSupport::ScopedEnvironment stopped("CORVANE_FAKE_WSC_STOPPED", "1");
    // Engines and registrar are all in place, so the stopped security center is the only thing
    // left to prevent the registration.
    InstallProducts({{"AntimalwareEngine", true}, {"FirewallEngine", false}});
    InstallRegistrar();
    auto kernel = Start();
    ASSERT_TRUE(clock_->WaitForSleeps(600));
    ASSERT_TRUE(WaitForMessage(L"Couldn't update wsc", 600));
    kernel.reset();

    const auto registration = modules_.LinesOf("CorvaneServiceKernel::RpcManager::RegisterInWsc");
    ASSERT_EQ(registration.size(), 2u);
    EXPECT_EQ(registration[1].message, L"Registration in WSC failed. WSC service didn't started");
    EXPECT_EQ(registration[1].level, 4000u);
    EXPECT_THAT(RegisterAV(), IsEmpty());
    EXPECT_THAT(Messages("UpdateWscRealTimeProtection"),
                Each(::testing::AnyOf(L"update wsc reattime protection.", L"Wsc is not running")));
    // Two for each of the 600 attempts.
    EXPECT_EQ(Count(L"Wsc is not running"), 1200u);
    EXPECT_EQ(Count(L"Couldn't update wsc"), 600u);
    // The kernel is already gone here, so this covers the shut-down as well: it sends no SwitchOff
    // to a security center that isn't running.
    for (const std::string& line : JournalOf("Wsc")) EXPECT_EQ(line.find(".Switch"), std::string::npos) << line;
    EXPECT_EQ(RegistrarRuns(0).size(), 0u);
}

}  // namespace
}  // namespace KernelTests
