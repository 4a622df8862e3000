// Engine reload and late module creation on the definitions updater's signals, and what the connected programs
// are told of the modules that came up.

#include "KernelTestSupport.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcAvcEngine.h"
#include "Rpc/RpcEmailProtection.h"
#include "Rpc/RpcHandles.h"
#include "Rpc/RpcNotificationCenter.h"
#include "Rpc/RpcRealTimeProtection.h"
#include "Rpc/RpcScanner.h"
#include "Rpc/RpcWebProtection.h"
#include "service/CorvaneServiceKernel/tests/HostingTestSupport.h"

#include <gmock/gmock.h>

#include <mutex>

namespace KernelTests {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A program of one interface that has identified and opened its callback connection, and notes every
// `Initialized` it receives (each signal interface has its own, under its own id).
template <class Data>
class Program {
  public:
    template <class Object>
    explicit Program(const boost::shared_ptr<Object>& object) {
        program_.receiver.template on<typename Data::Signal::Method::Initialized>([this](bool value) {
            std::lock_guard<std::mutex> lock(mutex_);
            values_.push_back(value);
        });
        program_.Identify();
        program_.OpenCallbackConnection();
        EXPECT_TRUE(WaitUntil([&] { return !object->RecordedProcessIdsForTesting().empty(); }));
    }

    std::vector<bool> WaitForValues(std::size_t count) {
        WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            return values_.size() >= count;
        });
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }

  private:
    HostingTests::ClientProgram<Data> program_;
    std::mutex mutex_;
    std::vector<bool> values_;
};

class EngineReload : public KernelFixture {
  protected:
    // The kernel once its start-up report reached the security center, so that nothing but the signal under
    // test writes to the journal afterwards.
    std::unique_ptr<Kernel::RpcManager> StartQuietly() {
        auto kernel = Start();
        EXPECT_TRUE(WaitForMessage(L"Wsc successfuly updated"));
        return kernel;
    }

    void MarkJournal() {
        mark_ = modules_.Journal().size();
        modules_.ForgetLog();
    }
    std::vector<std::string> JournalSinceMark() const {
        const auto journal = modules_.Journal();
        return std::vector<std::string>(journal.begin() + static_cast<std::ptrdiff_t>(mark_), journal.end());
    }
    bool JournaledSinceMark(const std::string& line) const {
        const auto journal = JournalSinceMark();
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }

    std::size_t mark_ = 0;
};

TEST_F(EngineReload, FirstDefinitionsCreateTheEngineAndEveryModuleThatWaitedForItAndTellThePrograms) {
    std::optional<CorvaneTestSupport::ScopedEnvironment> noDefinitions;
    noDefinitions.emplace("CORVANE_FAKE_FAIL_AntiMalwareEngine", "boost");
    auto kernel = StartQuietly();
    const auto modules = kernel->ModulesForTesting();
    ASSERT_FALSE(modules->AntiMalwareEngine());
    ASSERT_FALSE(modules->Scanner());
    ASSERT_FALSE(modules->RealTimeProtection());
    ASSERT_FALSE(modules->EmailProtection());
    ASSERT_TRUE(modules->WebProtection());

    const auto handles = kernel->RpcHandlesForTesting();
    Program<Kernel::RpcScannerData> scanner(handles->scannerRpc->Impl());
    Program<Kernel::RpcRealTimeProtectionData> realTimeProtection(handles->realTimeProtectionRpc->Impl());
    Program<Kernel::RpcEmailProtectionData> emailProtection(handles->emailProtectionRpc->Impl());

    noDefinitions.reset();
    MarkJournal();
    Fire(modules->DefinitionsUpdater(), "ComponentUpdated", 0, 1);

    EXPECT_THAT(Messages("OnComponentUpdated"), ElementsAre(L"reloading engine. component type=0location type=1"));
    EXPECT_TRUE(modules->AntiMalwareEngine());
    EXPECT_TRUE(modules->Scanner());
    EXPECT_TRUE(modules->RealTimeProtection());
    EXPECT_TRUE(modules->EmailProtection());
    EXPECT_TRUE(JournaledSinceMark("AntiMalwareEngine: DefinitionsLocation <- 1"));
    EXPECT_TRUE(JournaledSinceMark("Scanner: StartVersionCheck"));
    // The scan scheduler made at start-up, when there was no scanner, is made anew with it; the old one's worker
    // has ended first.
    EXPECT_TRUE(JournaledSinceMark("ScannerScheduler: Stop"));
    EXPECT_TRUE(JournaledSinceMark("ScannerScheduler: Join"));
    EXPECT_TRUE(JournaledSinceMark("ScannerScheduler: Scanner <- Scanner"));
    EXPECT_TRUE(JournaledSinceMark("WebProtection: AntiMalwareEngine AntiMalwareEngine"));
    // Real-time protection is wired and reported as soon as it exists.
    EXPECT_TRUE(JournaledSinceMark("RealTimeProtection: Signals.Enabled"));
    EXPECT_TRUE(JournaledSinceMark("Wsc: Antispyware.SwitchOn true"));
    EXPECT_THAT(scanner.WaitForValues(1), ElementsAre(true));
    EXPECT_THAT(realTimeProtection.WaitForValues(1), ElementsAre(true));
    EXPECT_THAT(emailProtection.WaitForValues(1), ElementsAre(true));

    // The new modules' signals reach the security-center report, once each.
    const std::size_t reports = Count(L"update wsc reattime protection.");
    Fire(modules->RealTimeProtection(), "Enabled", 0);
    Fire(modules->Scanner(), "DefinitionsOutOfDate");
    EXPECT_EQ(Count(L"update wsc reattime protection."), reports + 2);
}

// Signals after which the journal must show exactly what the case lists.
struct QuietCase {
    const char* name;
    const char* failingModule;  // fails at start-up only; nullptr: every module is created
    std::vector<Product> products;
    const char* signal;
    int componentType;
    int location;
    std::wstring logged;
    std::vector<std::string> journal;
};

class EngineReloadCase : public EngineReload, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(EngineReloadCase, DoesOnlyWhatTheCaseSays) {
    const QuietCase& c = GetParam();
    InstallProducts(c.products);
    std::optional<CorvaneTestSupport::ScopedEnvironment> failure;
    if (c.failingModule) failure.emplace(std::string("CORVANE_FAKE_FAIL_") + c.failingModule, "boost");
    auto kernel = StartQuietly();
    failure.reset();
    const auto modules = kernel->ModulesForTesting();
    MarkJournal();
    Fire(modules->DefinitionsUpdater(), c.signal, c.componentType, c.location);

    std::vector<std::wstring> logged;
    for (const auto& line : AllLines()) logged.push_back(line.message);
    EXPECT_THAT(Only(logged, {c.logged}), ElementsAre(c.logged));
    // Creation lines are left out: the case names the modules' own calls.
    std::vector<std::string> calls;
    for (const std::string& line : JournalSinceMark())
        if (line.find("Create") == std::string::npos && line.find("Logger <-") == std::string::npos &&
            line.find(" <- ") == std::string::npos && line.find(": Director") == std::string::npos &&
            line.find("~Parameters") == std::string::npos && line.find("refused") == std::string::npos &&
            line != "Quarantine: Handle")
            calls.push_back(line);
    EXPECT_THAT(calls, ElementsAreArray(c.journal));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EngineReloadCase,
    ::testing::Values(QuietCase{"EveryModuleThereOnlyTheEngineReloads",
                                nullptr,
                                {},
                                "ComponentUpdated",
                                0,
                                2,
                                L"reloading engine. component type=0location type=2",
                                {"AntiMalwareEngine: ReloadEngine 2"}},
                      QuietCase{"AnUnknownComponentIsOnlyLogged",
                                nullptr,
                                {},
                                "ComponentUpdated",
                                5,
                                1,
                                L"reloading engine. component type=5location type=1",
                                {}},
                      QuietCase{"NoUpdateNeverReloadsAnEngineThatIsThere",
                                nullptr,
                                {},
                                "NoUpdate",
                                1,
                                2,
                                L"definitions updater no update",
                                {}},
                      QuietCase{"TheAntiSpamDefinitionsReload",
                                nullptr,
                                {},
                                "ComponentUpdated",
                                1,
                                0,
                                L"reloading engine. component type=1location type=0",
                                {"AntiSpam: ReloadDefinitions 0"}},
                      QuietCase{"TheAntiPhishingEngineReloadsAtTheNewLocation",
                                nullptr,
                                {},
                                "ComponentUpdated",
                                2,
                                1,
                                L"reloading engine. component type=2location type=1",
                                {"AntiPhishing: ReloadEngine 1"}},
                      QuietCase{"TheBehaviourEngineReloads",
                                nullptr,
                                {},
                                "ComponentUpdated",
                                3,
                                1,
                                L"reloading engine. component type=3location type=1",
                                {"AvcEngine: ReloadEngine 1"}},
                      // Without the real-time protection feature and the firewall, only the engine and the scanner come
                      // up (the scanner's version check starts, and the scan scheduler made without a scanner is
                      // replaced by one bound to it), and web protection receives the engine.
                      QuietCase{"NoUpdateCreatesOnlyWhatIsInstalled",
                                "AntiMalwareEngine",
                                {{"AntimalwareEngine", false}, {"AntispamEngine", false}},
                                "NoUpdate",
                                0,
                                1,
                                L"definitions updater no update",
                                // The notification center follows the new scanner: its module handlers anew, then
                                // the out-of-date notification's.
                                {"Scanner: StartVersionCheck", "ScannerScheduler: Stop", "ScannerScheduler: Join",
                                 "ScannerScheduler: ~Director", "WebProtection: AntiMalwareEngine AntiMalwareEngine",
                                 "DefinitionsUpdater: Signals.Done", "Time: Signals.NewDay",
                                 "Scanner: ConnectDefinitionsOutOfDate", "DefinitionsUpdater: Signals.Done"}}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

TEST_F(EngineReload, NoUpdateCreatesRealTimeAndEmailProtectionWhereTheyAreInstalled) {
    InstallProducts({{"AntimalwareEngine", true}, {"FirewallEngine", false}, {"AntispamEngine", false}});
    std::optional<CorvaneTestSupport::ScopedEnvironment> noDefinitions;
    noDefinitions.emplace("CORVANE_FAKE_FAIL_AntiMalwareEngine", "boost");
    auto kernel = StartQuietly();
    noDefinitions.reset();
    const auto modules = kernel->ModulesForTesting();
    Fire(modules->DefinitionsUpdater(), "NoUpdate", 0, 2);
    EXPECT_TRUE(modules->AntiMalwareEngine());
    EXPECT_TRUE(modules->RealTimeProtection());
    EXPECT_TRUE(modules->EmailProtection());
    EXPECT_TRUE(Journaled("AntiMalwareEngine: DefinitionsLocation <- 2"));
}

TEST_F(EngineReload, ANewAntiPhishingEngineReachesWebProtectionAndItsPrograms) {
    std::optional<CorvaneTestSupport::ScopedEnvironment> noDefinitions;
    noDefinitions.emplace("CORVANE_FAKE_FAIL_AntiPhishing", "boost");
    auto kernel = StartQuietly();
    noDefinitions.reset();
    const auto modules = kernel->ModulesForTesting();
    ASSERT_FALSE(modules->AntiPhishing());
    Program<Kernel::RpcWebProtectionData> web(kernel->RpcHandlesForTesting()->webProtectionRpc->Impl());

    MarkJournal();
    Fire(modules->DefinitionsUpdater(), "ComponentUpdated", 2, 2);
    EXPECT_TRUE(modules->AntiPhishing());
    EXPECT_TRUE(JournaledSinceMark("AntiPhishing: DefinitionsLocation <- 2"));
    EXPECT_TRUE(JournaledSinceMark("WebProtection: AntiPhishing AntiPhishing"));
    EXPECT_THAT(Messages("CorvaneServiceKernel::Modules::CreateAntiPhishing"), ElementsAre(L"CreateAntiPhishing"))
        << "anti-phishing does not log its location";
    EXPECT_THAT(web.WaitForValues(1), ElementsAre(true));
}

TEST_F(EngineReload, TheBehaviourEngineIsCreatedAtTheNewLocationAndItsProgramsAreTold) {
    std::optional<CorvaneTestSupport::ScopedEnvironment> noDefinitions;
    noDefinitions.emplace("CORVANE_FAKE_FAIL_AvcEngine", "boost");
    auto kernel = StartQuietly();
    noDefinitions.reset();
    const auto modules = kernel->ModulesForTesting();
    Program<Kernel::RpcAvcEngineData> avc(kernel->RpcHandlesForTesting()->avcEngineRpc->Impl());

    Fire(modules->DefinitionsUpdater(), "ComponentUpdated", 3, 1);
    EXPECT_TRUE(modules->AvcEngine());
    EXPECT_TRUE(Journaled("AvcEngine: DefinitionsLocation <- 1"));
    EXPECT_THAT(avc.WaitForValues(1), ElementsAre(true));
}

// The notification center follows real-time protection made after the first definitions update: the programs are
// told to ask again, and switching it off reaches them.
TEST_F(EngineReload, TheNotificationCenterFollowsRealTimeProtectionMadeLate) {
    std::optional<CorvaneTestSupport::ScopedEnvironment> noDefinitions;
    noDefinitions.emplace("CORVANE_FAKE_FAIL_AntiMalwareEngine", "boost");
    auto kernel = StartQuietly();
    const auto modules = kernel->ModulesForTesting();
    ASSERT_FALSE(modules->RealTimeProtection());
    const auto object = kernel->RpcHandlesForTesting()->notificationCenterRpc->Impl();
    HostingTests::ClientProgram<Kernel::RpcNotificationCenterData> program;
    std::atomic<int> changed{0};
    program.receiver.on<CorvaneServiceKernel::IRpcNotificationCenterSignal::Method::Changed>([&] { ++changed; });
    program.Identify();
    program.OpenCallbackConnection();
    ASSERT_TRUE(WaitUntil([&] { return !object->RecordedProcessIdsForTesting().empty(); }));

    noDefinitions.reset();
    Fire(modules->DefinitionsUpdater(), "ComponentUpdated", 0, 1);
    ASSERT_TRUE(modules->RealTimeProtection());
    ASSERT_TRUE(WaitUntil([&] { return changed > 0; })) << "the programs are told to ask again";
    EXPECT_EQ(Count(L"reattach signals for definitions_out_of_date"), 1u);
    const int before = changed;
    Fire(modules->RealTimeProtection(), "Enabled", 0);
    EXPECT_TRUE(WaitUntil([&] { return changed > before; }));
}

TEST_F(EngineReload, ACreationThatFailsAgainTellsTheProgramsTheModuleIsStillMissing) {
    CorvaneTestSupport::ScopedEnvironment noDefinitions("CORVANE_FAKE_FAIL_AntiMalwareEngine", "boost");
    auto kernel = StartQuietly();
    const auto modules = kernel->ModulesForTesting();
    Program<Kernel::RpcScannerData> scanner(kernel->RpcHandlesForTesting()->scannerRpc->Impl());

    Fire(modules->DefinitionsUpdater(), "ComponentUpdated", 0, 1);
    EXPECT_FALSE(modules->AntiMalwareEngine());
    EXPECT_FALSE(modules->Scanner());
    EXPECT_THAT(scanner.WaitForValues(1), ElementsAre(false));
}

}  // namespace
}  // namespace KernelTests
