// IRpcRealTimeProtection over its socket: every method reaching the module, the answers without it, the module's
// signals relayed once each, and the changes queued behind the PIN lock.

#include "FakeRealTimeProtection.h"
#include "InstalledComponents.h"
#include "Rpc/RpcRealTimeProtection.h"
#include "ScanningTestSupport.h"

#include <limits>

namespace ScanningTests {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
// Drives the real-time protection service through a client and compares the module's journal, the
// callbacks and the log with what was asked. One table of setters, each paired with its journal
// line, feeds the tests with the module, without it and without the PIN lock, so all three cover
// the same changes. Getters are answered directly, while setters pass the PIN module and may take
// effect after the call has returned. Tests therefore set their modules before Serve() and wait on
// a journal, a queue or the callbacks before they compare.
typedef CorvaneAntiMalwareEngine::ScanAction Action;
typedef FakeRealTimeProtection FakeProtection;

typedef ClientProgram<Kernel::RpcRealTimeProtectionData> ProtectionProgram;

// Each setter once, with the journal line its module call makes.
const std::vector<std::pair<std::function<void(ProtectionProgram&)>, std::string>>& Setters() {
    // Built on the first call and then shared by reference. A setter added here is picked up by
    // every test that loops over the table, but the list of method names in the first test has to
    // be extended by hand. Flags appear in the journal as 0 or 1 and actions as their number, so
    // Skip gives "ScanAction 11".
    static const std::vector<std::pair<std::function<void(ProtectionProgram&)>, std::string>> setters = {
        {[](ProtectionProgram& p) { p.client.Enable(false); }, "Enable 0"},
        {[](ProtectionProgram& p) { p.client.ScanNetworkFiles(true); }, "ScanNetworkFiles 1"},
        {[](ProtectionProgram& p) { p.client.ScanAction(Action::Skip); }, "ScanAction 11"},
        {[](ProtectionProgram& p) { p.client.ScanArchivedFiles(false); }, "ScanArchivedFiles 0"},
        {[](ProtectionProgram& p) { p.client.ScanEmails(true); }, "ScanEmails 1"},
        {[](ProtectionProgram& p) { p.client.DeepScan(false); }, "DeepScan 0"},
        {[](ProtectionProgram& p) { p.client.SmartScan(true); }, "SmartScan 1"},
        {[](ProtectionProgram& p) { p.client.ScanBootSectors(false); }, "ScanBootSectors 0"},
        {[](ProtectionProgram& p) { p.client.EnableFileSizeLimit(true); }, "EnableFileSizeLimit 1"},
        {[](ProtectionProgram& p) { p.client.MaxFileSize(Kernel::MethodRules::LargestFileSizeLimit); },
         "MaxFileSize 10484711424"},
    };
    return setters;
}

// Keeps the order of the table, so comparing the journal with this list checks the order of the
// changes as well as their content.
std::vector<std::string> Expected() {
    std::vector<std::string> lines;
    for (const auto& setter : Setters()) lines.push_back(setter.second);
    return lines;
}

class RealTimeProtectionRpcTest : public ScanningFixture {
  protected:
    // Turns each event into one line of text, its name followed by its values, so that a whole run
    // can be compared as one ordered list. Flags print as 0 or 1. Call it before Connect(), so
    // that no callback arrives without a handler.
    void Listen(ProtectionProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::Initialized>(
            [this](bool v) { callbacks_.Add("Initialized " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::Enabled>(
            [this](bool v) { callbacks_.Add("Enabled " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanNetworkFiles>(
            [this](bool v) { callbacks_.Add("ScanNetworkFiles " + std::to_string(v)); });
        // The bar separates the path from the inner name, so empty values stay visible: with both
        // empty the line is "ThreatDeleted |".
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
            [this](const std::wstring& p, const std::wstring& i) {
                callbacks_.Add("ThreatQuarantined " + Shown(p) + "|" + Narrow(i));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatDisinfected>(
            [this](const std::wstring& p, const std::wstring& i) {
                callbacks_.Add("ThreatDisinfected " + Shown(p) + "|" + Narrow(i));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatDeleted>(
            [this](const std::wstring& p, const std::wstring& i) {
                callbacks_.Add("ThreatDeleted " + Shown(p) + "|" + Narrow(i));
            });
        // The action is printed as its number, which also works for values that have no name.
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanFailed>(
            [this](Action::Enum a, const std::wstring& p, const std::wstring& i) {
                callbacks_.Add("ScanFailed " + std::to_string(a) + " " + Shown(p) + "|" + Narrow(i));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanArchivedFiles>(
            [this](bool v) { callbacks_.Add("ScanArchivedFiles " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanEmails>(
            [this](bool v) { callbacks_.Add("ScanEmails " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::DeepScan>(
            [this](bool v) { callbacks_.Add("DeepScan " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::SmartScan>(
            [this](bool v) { callbacks_.Add("SmartScan " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanBootSectors>(
            [this](bool v) { callbacks_.Add("ScanBootSectors " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanActionChanged>(
            [this](Action::Enum a) { callbacks_.Add("ScanActionChanged " + std::to_string(a)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::FileSizeLimit>(
            [this](bool v) { callbacks_.Add("FileSizeLimit " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::MaxFileSize>(
            [this](std::uint64_t v) { callbacks_.Add("MaxFileSize " + std::to_string(v)); });
    }

    boost::intrusive_ptr<FakeProtection> UseProtection() {
        const auto protection = DllHelper::Create<FakeProtection>();
        modules_->SetRealTimeProtection(protection);
        return protection;
    }

    Callbacks callbacks_;
};

TEST_F(RealTimeProtectionRpcTest, GettersAskTheModuleAndEverySetterReachesItThroughThePinLock) {
    const auto protection = UseProtection();
    // This PIN module lets changes through without a Confirm() from the test, unlike GatedPinCode,
    // so waiting on the journal is enough.
    UsePinCode();
    Serve();
    ProtectionProgram program;
    // Apart from SmartScan, the expected answers all differ from those given without the module,
    // so they can only have come from the fake.
    EXPECT_TRUE(program.client.Initialized());
    EXPECT_TRUE(program.client.Enabled());
    EXPECT_TRUE(program.client.ScanNetworkFiles());
    EXPECT_EQ(program.client.ScanAction(), Action::QuarMove);
    EXPECT_TRUE(program.client.ScanArchivedFiles());
    EXPECT_TRUE(program.client.ScanEmails());
    EXPECT_TRUE(program.client.DeepScan());
    EXPECT_FALSE(program.client.SmartScan());
    EXPECT_TRUE(program.client.ScanBootSectors());
    EXPECT_TRUE(program.client.FileSizeLimitEnabled());
    // The value does not fit in 32 bits, so a cut on the way would show. It is also above the
    // 10484711424 that the setter accepts: the limit applies to setting a size and not to reading
    // one.
    EXPECT_EQ(program.client.MaxFileSize(), 123456789012ull);

    for (const auto& setter : Setters()) setter.first(program);
    // The setters can return before their change is made, so the journal must reach its full
    // length before it is compared.
    ASSERT_TRUE(protection->journal.WaitFor(Setters().size()));
    EXPECT_THAT(protection->journal.Entries(), ElementsAreArray(Expected())) << "in the order they were asked";
    for (const char* method : {"Enable", "ScanNetworkFiles", "ScanAction", "ScanArchivedFiles", "ScanEmails",
                               "DeepScan", "SmartScan", "ScanBootSectors", "EnableFileSizeLimit", "MaxFileSize"}) {
        // Widens the name character by character, which is enough because the method names are
        // plain ASCII.
        const std::wstring name(method, method + std::strlen(method));
        EXPECT_EQ(CountLines(L"PinCode::Request - " + name, Logger::LevelDebug), 1u) << method;
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + name, Logger::LevelDebug), 1u) << method;
    }

    // A limit larger than the module keeps would be stored and read back as another: refused, nothing queued.
    for (const std::uint64_t size : {Kernel::MethodRules::LargestFileSizeLimit + 1, ~std::uint64_t{0}}) {
        // The first size, 10484711425, is one past the limit, and the second is the largest 64-bit
        // value. The exception is caught by hand because its id and text are checked too, and
        // ADD_FAILURE covers a call that returns normally.
        try {
            program.client.MaxFileSize(size);
            ADD_FAILURE() << size << " was taken";
        } catch (const RCF::RemoteException& error) {
            // This id marks an exception raised by the service code itself, so a broken connection
            // cannot pass for a refusal.
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
            EXPECT_EQ(error.getErrorString(), "IRpcRealTimeProtection::MaxFileSize: argument 1: " +
                                                  std::to_string(size) + " is not within 0 to 10484711424");
        }
    }
    // The one request is the accepted size from the table; the two refused sizes were stopped
    // before the PIN module was asked.
    EXPECT_EQ(CountLines(L"PinCode::Request - MaxFileSize", Logger::LevelDebug), 1u);
}

TEST_F(RealTimeProtectionRpcTest, WithoutTheModuleGettersGiveTheirDefaultsAndQueuedChangesDoNothing) {
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    ProtectionProgram program;
    // Listening serves the last check of this test: with no module, the confirmed changes must not
    // cause a single callback.
    Listen(program);
    Connect(program, handles_->realTimeProtectionRpc);
    EXPECT_FALSE(program.client.Initialized());
    EXPECT_FALSE(program.client.Enabled());
    EXPECT_FALSE(program.client.ScanNetworkFiles());
    // Without a module the action is Disinfect, while the fake module answers QuarMove, so the two
    // sources cannot be confused.
    EXPECT_EQ(program.client.ScanAction(), Action::Disinfect);
    EXPECT_FALSE(program.client.ScanArchivedFiles());
    EXPECT_FALSE(program.client.ScanEmails());
    EXPECT_FALSE(program.client.DeepScan());
    EXPECT_FALSE(program.client.SmartScan());
    EXPECT_FALSE(program.client.ScanBootSectors());
    EXPECT_FALSE(program.client.FileSizeLimitEnabled());
    EXPECT_EQ(program.client.MaxFileSize(), 0u);
    // Compared with the function's own result instead of a fixed value, so the test holds whether
    // or not the component is installed on the machine that runs it.
    EXPECT_EQ(program.client.Installed(), Kernel::IsRealTimeProtectionInstalled()) << "the module plays no part";

    for (const auto& setter : Setters()) setter.first(program);
    ASSERT_TRUE(pinCode->WaitForQueued(Setters().size())) << "a change is queued also without the module";
    pinCode->Confirm();
    EXPECT_EQ(CountLines(L"PinCode::Execute - Enable", Logger::LevelDebug), 1u);
    // Counts by the common start of the line, so the total shows that no change was lost and none
    // ran twice.
    EXPECT_EQ(CountLinesContaining(L"PinCode::Execute - ", Logger::LevelDebug), Setters().size());
    EXPECT_TRUE(callbacks_.Texts().empty());
}

TEST_F(RealTimeProtectionRpcTest, QueuedChangesWaitForTheLockRunInOrderAndADroppedQueueRunsNone) {
    const auto protection = UseProtection();
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    ProtectionProgram program;
    program.client.DeepScan(true);
    program.client.ScanAction(Action::QuarMove);
    // Waits until both changes are held; only then does an empty journal mean that the lock
    // stopped them.
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    EXPECT_TRUE(protection->journal.Entries().empty()) << "nothing runs before the PIN is confirmed";
    // The journal is read right after this without a wait, so the test relies on the held changes
    // having run when Confirm() returns.
    pinCode->Confirm();
    EXPECT_THAT(protection->journal.Entries(), ElementsAre("DeepScan 1", "ScanAction 7"));

    program.client.Enable(true);
    // Zero is the lower end of the accepted range, so this call is queued and not refused, and the
    // wait for two changes can succeed.
    program.client.MaxFileSize(0);
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    // The drop comes first and the confirmation then finds nothing to run. The journal must still
    // hold just the two entries from before.
    pinCode->Drop();
    pinCode->Confirm();
    EXPECT_THAT(protection->journal.Entries(), ElementsAre("DeepScan 1", "ScanAction 7"));
}

TEST_F(RealTimeProtectionRpcTest, WithoutThePinLockNothingChanges) {
    const auto protection = UseProtection();
    Serve();
    ProtectionProgram program;
    // Every setter returns normally although its change is dropped, so the program learns nothing
    // of it from the call; only the log tells.
    for (const auto& setter : Setters()) setter.first(program);
    // Initialized depends on the protection module and not on the PIN lock, so it stays true here.
    // It also shows that the service still answers after the dropped changes.
    EXPECT_TRUE(program.client.Initialized());
    EXPECT_TRUE(protection->journal.Entries().empty());
    // One warning for each setter in the table; the next check makes sure that the line ends with
    // the method's name.
    EXPECT_EQ(CountLinesContaining(L"PinCode module missing: change dropped - ", Logger::LevelWarning),
              Setters().size());
    EXPECT_EQ(CountLines(L"PinCode module missing: change dropped - MaxFileSize", Logger::LevelWarning), 1u);
}

TEST_F(RealTimeProtectionRpcTest, EveryModuleSignalReachesTheProgramsOnceWithItsValues) {
    const auto protection = UseProtection();
    Serve();
    ProtectionProgram program;
    Listen(program);
    Connect(program, handles_->realTimeProtectionRpc);
    handles_->realTimeProtectionRpc->Impl()->AttachSignals();  // as after a late creation: nothing doubles

    FakeRealTimeProtectionSignals& signals = *protection->signals;
    // The raw byte FF is not valid UTF-8 and must not be lost or replaced. It arrives as the wide
    // character DCFF, which is DC00 plus the byte, and Shown prints it as <DCFF>.
    const boost::filesystem::path odd(std::string("/watched/bad\xff name"));
    // A number made into an action by a cast: the relay must hand on 99 as it is, in ScanFailed as
    // well as in ScanActionChanged.
    const auto outside = static_cast<Action::Enum>(99);
    signals.enabled(false);
    signals.scanNetworkFiles(true);
    signals.quarantined(odd, L"inner/a.exe");
    // An empty inner name here and an empty path in the next event must arrive as empty strings,
    // and the events must not be left out.
    signals.disinfected(boost::filesystem::path("/x"), L"");
    signals.deleted(boost::filesystem::path(), L"");
    signals.scanFailed(outside, odd, L"i");
    signals.archives(true);
    signals.emails(false);
    signals.deep(true);
    signals.smart(false);
    signals.bootSectors(true);
    signals.actionChanged(outside);
    signals.sizeLimit(true);
    // The largest 64-bit value passes, though the setter refuses everything above 10484711424: the
    // range is checked for calls from programs and not for signals from the module.
    signals.maxSize(std::numeric_limits<std::uint64_t>::max());
    // Fourteen signals are raised above and each must give one callback. Initialized has a handler
    // too, but nothing here raises it, so it must not appear.
    ASSERT_TRUE(callbacks_.WaitFor(14));
    // A last event behind them shows that nothing came twice.
    signals.smart(true);
    // The last event carries true where the earlier smart signal carried false, so the two lines
    // differ and a repeat of the first cannot be taken for the last.
    ASSERT_TRUE(callbacks_.WaitFor(15));
    EXPECT_THAT(
        callbacks_.Texts(),
        ElementsAre("Enabled 0", "ScanNetworkFiles 1", "ThreatQuarantined /watched/bad<DCFF> name|inner/a.exe",
                    "ThreatDisinfected /x|", "ThreatDeleted |", "ScanFailed 99 /watched/bad<DCFF> name|i",
                    "ScanArchivedFiles 1", "ScanEmails 0", "DeepScan 1", "SmartScan 0", "ScanBootSectors 1",
                    "ScanActionChanged 99", "FileSizeLimit 1", "MaxFileSize 18446744073709551615", "SmartScan 1"));
}

}  // namespace
}  // namespace ScanningTests
