// IRpcDefinitionsUpdater and IRpcDefinitionsUpdaterScheduler over their sockets: updates started and stopped at
// once, progress read and relayed, and the schedule changed behind the PIN lock.

#include "ScanningTestSupport.h"

#include <limits>

namespace ScanningTests {
namespace {

using ::testing::ElementsAre;

typedef ClientProgram<Kernel::RpcDefinitionsUpdaterData> UpdaterProgram;
typedef ClientProgram<Kernel::RpcDefinitionsUpdaterSchedulerData> UpdateSchedulerProgram;

// std::to_string prints a double with six decimals, so a position of 12.5 in main.cvd with 1 of 8
// downloaded reads "12.500000 main.cvd 1/8". The expected texts below have to spell out those
// zeros.
std::string Text(const Kernel::DefinitionsUpdaterProgress& progress) {
    return std::to_string(progress.Position) + " " + Narrow(progress.FileName) + " " +
           std::to_string(progress.Downloaded) + "/" + std::to_string(progress.Total);
}

class DefinitionsUpdaterRpcTest : public ScanningFixture {
  protected:
    // Every handler turns its signal into one line in callbacks_, so a test compares order, count
    // and values in one go. The handlers capture the fixture, and the tests register them before
    // Connect so that no early signal goes unheard.
    void Listen(UpdaterProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::NoUpdate>(
            [this] { callbacks_.Add("NoUpdate"); });
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Started>(
            [this](CorvaneDefinitionsUpdater::Mode::Enum mode) { callbacks_.Add("Started " + std::to_string(mode)); });
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Busy>(
            [this] { callbacks_.Add("Busy"); });
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Stopped>(
            [this] { callbacks_.Add("Stopped"); });
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Downloading>(
            [this](const Kernel::DefinitionsUpdaterProgress& progress) {
                callbacks_.Add("Downloading " + Text(progress));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Applying>(
            [this] { callbacks_.Add("Applying"); });
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Failed>(
            [this] { callbacks_.Add("Failed"); });
        program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal::Method::Done>(
            [this] { callbacks_.Add("Done"); });
    }

    // Belongs to the fixture while the programs are locals of the test bodies, so it outlives the
    // handlers that write to it.
    Callbacks callbacks_;
};

TEST_F(DefinitionsUpdaterRpcTest, UpdatesAreStartedAndFollowedRemotely) {
    const auto updater = DllHelper::Create<FakeDefinitionsUpdater>();
    // State and progress get values that the server without a module would not answer (it gives
    // Checking and leaves the progress as sent), so the reads below can only pass if the module
    // was asked.
    updater->state = CorvaneDefinitionsUpdater::State::Downloading;
    updater->progress = DllHelper::Create<FakeProgress>(42.5, L"daily.cvd", 425, 1000);
    // With a run already going the fake refuses the next start, which is what produces the Busy
    // signal further down.
    updater->running = true;
    modules_->SetDefinitionsUpdater(updater);
    Serve();
    UpdaterProgram program;
    Listen(program);
    Connect(program, handles_->definitionsUpdaterRpc);

    EXPECT_TRUE(program.client.Initialized());
    EXPECT_EQ(program.client.State(), CorvaneDefinitionsUpdater::State::Downloading);
    Kernel::DefinitionsUpdaterProgress progress;
    program.client.Progress(progress);
    EXPECT_EQ(Text(progress), "42.500000 daily.cvd 425/1000");

    // Neither call goes through a PIN lock: no PIN module is set up in this test, and both are in
    // the updater's journal as soon as the calls return.
    program.client.Start();
    program.client.Stop();
    EXPECT_THAT(updater->journal.Entries(), ElementsAre("Start 0", "Stop")) << "a program's start is a manual one";
    ASSERT_TRUE(callbacks_.WaitFor(1));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Busy")) << "a refused start reaches the caller too";

    // A run as the module reports it. What a component was and where its definitions went stays in the kernel.
    const auto& signals = *updater->signals;
    signals.started(CorvaneDefinitionsUpdater::Mode::Automatic);
    // 12.5 is relayed unchanged. The next two positions are not: 250.0 arrives as 100 and a NaN as
    // 0, so a program reads a number from 0 to 100.
    signals.downloading(DllHelper::Create<FakeProgress>(12.5, L"main.cvd", 1, 8));
    signals.downloading(DllHelper::Create<FakeProgress>(250.0, L"main.cvd", 8, 8));
    signals.downloading(DllHelper::Create<FakeProgress>(std::numeric_limits<double>::quiet_NaN(), L"x", 0, 0));
    // A null progress object produces no signal at all, not an empty one.
    signals.downloading(nullptr);
    // The component and the location are dropped on the way, leaving a bare "NoUpdate". The
    // componentUpdated after it has no counterpart for the programs and adds no line.
    signals.noUpdate(CorvaneDefinitionsUpdater::ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc2);
    signals.componentUpdated(CorvaneDefinitionsUpdater::ComponentType::AntiMalware,
                             CorvaneCommon::DefinitionsLocationType::loc3);
    signals.applying();
    signals.failed();
    signals.stopped();
    signals.done();
    // Ten is the earlier Busy plus nine relayed signals. Eleven are emitted here, and the null
    // progress and componentUpdated yield nothing.
    ASSERT_TRUE(callbacks_.WaitFor(10));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Busy", "Started 1", "Downloading 12.500000 main.cvd 1/8",
                                                "Downloading 100.000000 main.cvd 8/8", "Downloading 0.000000 x 0/0",
                                                "NoUpdate", "Applying", "Failed", "Stopped", "Done"));
}

TEST_F(DefinitionsUpdaterRpcTest, WithoutTheModuleAStartIsRefusedAndEveryOtherMethodAnswersItsDefault) {
    Serve();
    UpdaterProgram program;
    EXPECT_FALSE(program.client.Initialized());
    EXPECT_EQ(program.client.State(), CorvaneDefinitionsUpdater::State::Checking);
    // Caught by hand because the error id matters: a program must be able to tell a missing
    // feature from other remote errors.
    try {
        program.client.Start();
        ADD_FAILURE() << "an update that nothing starts was taken";
    } catch (const RCF::RemoteException& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_FeatureNotAvailable);
    }
    program.client.Stop();
    Kernel::DefinitionsUpdaterProgress progress;
    // Filled before the call so that an untouched structure can be told from one reset to zeros.
    // Downloaded and Total were not set, hence the 0/0.
    progress.Position = 33;
    progress.FileName = L"as sent";
    program.client.Progress(progress);
    EXPECT_EQ(Text(progress), "33.000000 as sent 0/0");

    UpdateSchedulerProgram scheduler;
    EXPECT_FALSE(scheduler.client.Initialized());
    EXPECT_FALSE(scheduler.client.Enabled());
    // The default is 1 and not 0, because 0 lies outside the range that the setter accepts.
    EXPECT_EQ(scheduler.client.Interval(), 1u);
}

TEST_F(DefinitionsUpdaterRpcTest, TheUpdateScheduleChangesBehindThePinLockAndAnnouncesRealChanges) {
    const auto scheduler = DllHelper::Create<FakeUpdateScheduler>();
    modules_->SetDefinitionsUpdaterScheduler(scheduler);
    // Schedule changes are queued behind the PIN lock, so a PIN module has to be in place or they
    // would not run.
    UsePinCode();
    Serve();
    UpdateSchedulerProgram program;
    program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::Enabled>(
        [this](bool value) { callbacks_.Add("Enabled " + std::to_string(value)); });
    program.receiver.on<CorvaneServiceKernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::IntervalChanged>(
        [this](std::uint64_t hours) { callbacks_.Add("IntervalChanged " + std::to_string(hours)); });
    Connect(program, handles_->definitionsUpdaterSchedulerRpc);
    EXPECT_TRUE(program.client.Initialized());
    EXPECT_EQ(program.client.Interval(), 24u);

    // The fake starts out disabled, so this call reaches the journal as "Enable 0" but announces
    // nothing. The next one is a real change and gives "Enabled 1".
    program.client.Enable(false);
    program.client.Enable(true);
    // No interval of no hours (an update every moment) nor one past a year: refused before anything is queued.
    for (const std::uint64_t hours : {std::uint64_t{0}, std::uint64_t{8761}, std::numeric_limits<std::uint64_t>::max()})
        EXPECT_THROW(program.client.Interval(hours), RCF::RemoteException) << hours;
    // 1 and 8760 (365 days of 24 hours) are the two ends of the accepted range, with 0 and 8761
    // just outside it.
    program.client.Interval(1);
    program.client.Interval(8760);
    // The changes run after the calls have returned, so both sides are awaited: three
    // announcements, and four journal lines because the idle Enable is journaled too.
    ASSERT_TRUE(callbacks_.WaitFor(3));
    ASSERT_TRUE(scheduler->options->journal.WaitFor(4));
    EXPECT_THAT(scheduler->options->journal.Entries(),
                ElementsAre("Enable 0", "Enable 1", "Interval 1", "Interval 8760"));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Enabled 1", "IntervalChanged 1", "IntervalChanged 8760"))
        << "an Enable that changes nothing is not announced";
    EXPECT_TRUE(program.client.Enabled());
    // Five intervals were asked for, yet only two request lines exist, which shows that the three
    // bad ones were refused before they got to the lock.
    EXPECT_EQ(CountLines(L"PinCode::Request - Interval", Logger::LevelDebug), 2u);
}

}  // namespace
}  // namespace ScanningTests
