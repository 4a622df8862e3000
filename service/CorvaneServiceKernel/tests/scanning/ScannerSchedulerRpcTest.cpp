// IRpcScannerScheduler over its socket, on the real scan scheduler with the test's clock: the schedule changed
// behind the PIN lock and announced, read back as it was stored, and a scheduled scan started when it falls due.

#include "ScanningTestSupport.h"

namespace ScanningTests {
namespace {

using CorvaneScannerScheduler::Period;
using CorvaneServiceKernel::RcfClient;
using ::testing::ElementsAre;

typedef ClientProgram<Kernel::RpcScannerSchedulerData> SchedulerProgram;

class ScannerSchedulerRpcTest : public ScanningFixture {
  protected:
    void Listen(SchedulerProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Initialized>(
            [this](bool value) { callbacks_.Add("Initialized " + std::to_string(value)); });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::Enabled>(
            [this](bool value) { callbacks_.Add("Enabled " + std::to_string(value)); });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::PeriodChanged>(
            [this](Period::Enum value) { callbacks_.Add("PeriodChanged " + std::to_string(value)); });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::ScanTypeChanged>(
            [this](CorvaneCommon::ScanType::Enum value) {
                callbacks_.Add("ScanTypeChanged " + std::to_string(value));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::ScanTimeChanged>(
            [this](const std::string& value) { callbacks_.Add("ScanTimeChanged " + value); });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::WeekDayEnabled>(
            [this](std::uint64_t day, bool value) {
                callbacks_.Add("WeekDayEnabled " + std::to_string(day) + " " + std::to_string(value));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::MonthDayEnabled>(
            [this](std::uint64_t day, bool value) {
                callbacks_.Add("MonthDayEnabled " + std::to_string(day) + " " + std::to_string(value));
            });
    }

    Callbacks callbacks_;
};

// The whole schedule in one answer is each part as its own method answers it (the scan page reads it so).
void ExpectTheScheduleAsItsMethodsGiveIt(SchedulerProgram& program) {
    CorvaneServiceKernel::ScannerSchedule schedule;
    schedule.WeekDays = {7};
    program.client.QuerySchedule(schedule);
    EXPECT_EQ(schedule.Initialized, program.client.Initialized());
    EXPECT_EQ(schedule.Enabled, program.client.Enabled());
    EXPECT_EQ(schedule.Period, program.client.Period());
    EXPECT_EQ(schedule.ScanType, program.client.ScanType());
    EXPECT_EQ(schedule.ScanTime, program.client.ScanTime());
    std::vector<std::int32_t> weekDays;
    std::vector<std::int32_t> monthDays;
    program.client.QueryWeekDays(weekDays);
    program.client.QueryMonthDays(monthDays);
    EXPECT_EQ(schedule.WeekDays, weekDays);
    EXPECT_EQ(schedule.MonthDays, monthDays);
}

TEST_F(ScannerSchedulerRpcTest, TheScheduleRoundTripsAndADueScanStarts) {
    modules_->SetScannerScheduler(MakeScannerScheduler());
    UsePinCode();
    Serve();
    SchedulerProgram program;
    Listen(program);
    Connect(program, handles_->scannerSchedulerRpc);
    EXPECT_TRUE(program.client.Initialized());
    // The first-run schedule's time: 12:00 of the day the schedule was first made, on the scheduler's clock.
    EXPECT_EQ(program.client.ScanTime(), "20240505T120000");

    program.client.ScanType(CorvaneCommon::ScanType::Full);
    program.client.Period(Period::Monthly);
    program.client.ScanTime("20240505T213000.250000");
    program.client.EnableWeekDay(3, true);
    program.client.EnableMonthDay(30, true);
    program.client.Period(Period::Daily);
    program.client.ScanTime("20240505T120000");
    program.client.Enable(true);
    ASSERT_TRUE(callbacks_.WaitFor(8));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("ScanTypeChanged 1", "PeriodChanged 2", "ScanTimeChanged 20240505T213000.250000",
                            "WeekDayEnabled 3 1", "MonthDayEnabled 30 1", "PeriodChanged 0",
                            "ScanTimeChanged 20240505T120000", "Enabled 1"));
    EXPECT_TRUE(program.client.Enabled());
    EXPECT_EQ(program.client.Period(), Period::Daily);
    EXPECT_EQ(program.client.ScanType(), CorvaneCommon::ScanType::Full);
    EXPECT_EQ(program.client.ScanTime(), "20240505T120000");
    std::vector<std::int32_t> weekDays;
    program.client.QueryWeekDays(weekDays);
    EXPECT_EQ(weekDays, (std::vector<std::int32_t>{1, 0, 0, 1, 0, 0, 0}));
    std::vector<std::int32_t> monthDays;
    program.client.QueryMonthDays(monthDays);
    ASSERT_EQ(monthDays.size(), 31u);
    EXPECT_EQ(monthDays[30], 1);
    ExpectTheScheduleAsItsMethodsGiveIt(program);

    EXPECT_TRUE(scanner_.Starts().empty());
    clock_->Set(boost::posix_time::from_iso_string("20240505T120000"));
    ASSERT_TRUE(scanner_.WaitForStarts(1));
    EXPECT_EQ(scanner_.Starts()[0].scanMode, CorvaneCommon::ScanMode::Automatic);
    EXPECT_EQ(scanner_.Starts()[0].scanType, CorvaneCommon::ScanType::Full);
}

// A text that is no time, or a time the schedule cannot keep (past what the clock counts), is the caller's error:
// answered at once, nothing queued, and later changes run as ever.
TEST_F(ScannerSchedulerRpcTest, ATimeTheScheduleCannotKeepIsRefusedToTheCallerAndChangesNothing) {
    modules_->SetScannerScheduler(MakeScannerScheduler());
    UsePinCode();
    Serve();
    SchedulerProgram program;
    Listen(program);
    Connect(program, handles_->scannerSchedulerRpc);

    for (const char* text : {"20241305T120000", "2024-05-05 12:00:00", "", "not-a-date-time", "29991231T120000",
                             "22620412T000000", "19691231T235959", "99991231T235959.999999"}) {
        try {
            program.client.ScanTime(text);
            ADD_FAILURE() << "taken: " << text;
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException) << text;
        }
    }
    // The PIN lock runs changes in order: once this one is announced, the ones before it have run.
    program.client.Enable(true);
    ASSERT_TRUE(callbacks_.WaitFor(1));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Enabled 1"));
    EXPECT_EQ(program.client.ScanTime(), "20240505T120000");
    EXPECT_EQ(CountLines(L"PinCode::Request - ScanTime", Logger::LevelDebug), 0u) << "nothing queued";
    program.client.ScanTime("21991231T235959");
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_EQ(program.client.ScanTime(), "21991231T235959");
}

TEST_F(ScannerSchedulerRpcTest, AModuleCreatedLaterIsAnnouncedAndRelayedOnceWhateverTheAttachments) {
    UsePinCode();
    Serve();
    SchedulerProgram program;
    Listen(program);
    Connect(program, handles_->scannerSchedulerRpc);
    EXPECT_FALSE(program.client.Initialized());
    // No module: the service's own answer, whatever day it is.
    EXPECT_EQ(program.client.ScanTime(), "20020131T120000");
    std::vector<std::int32_t> days = {7, 7};
    program.client.QueryWeekDays(days);
    EXPECT_EQ(days, (std::vector<std::int32_t>{7, 7}));
    ExpectTheScheduleAsItsMethodsGiveIt(program);
    program.client.Enable(true);
    ASSERT_TRUE(WaitUntil([&] { return CountLines(L"PinCode::Execute - Enable", Logger::LevelDebug) == 1; }));

    // What the kernel does once the scanner exists: create the module, attach, tell the programs. Attaching
    // once more replaces the connections.
    modules_->SetScannerScheduler(MakeScannerScheduler());
    const auto object = handles_->scannerSchedulerRpc->Impl();
    object->AttachSignals();
    object->AttachSignals();
    object->EmitSignalIf(
        [](RcfClient<Kernel::IRpcScannerSchedulerSignal>& client) { client.Initialized(RCF::Oneway, true); });
    program.client.Enable(true);
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Initialized 1", "Enabled 1"))
        << "the change queued without a module was dropped; the later one is relayed once";
}

}  // namespace
}  // namespace ScanningTests
