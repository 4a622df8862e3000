// IRpcAvcEngine and IRpcHalvenet over their sockets: the switch reaching the module through the PIN lock, the
// answers without the module, and the module's signals relayed once each.

#include "InstalledComponents.h"
#include "ProtectionFakes.h"
#include "Rpc/RpcAvcEngine.h"
#include "Rpc/RpcHalvenet.h"
#include "ScanningTestSupport.h"

#include <limits>

namespace ScanningTests {
// Named, so that the batched build keeps these helpers apart from the other files' ones.
namespace BehaviourAndSharingTests {
namespace {

using ::testing::ElementsAre;
typedef CorvaneAvcEngine::ExploitAction Action;
typedef ClientProgram<Kernel::RpcAvcEngineData> AvcProgram;
typedef ClientProgram<Kernel::RpcHalvenetData> SharingProgram;

// Both interfaces are tested with one fixture and one list of callbacks. The two Listen overloads
// are chosen by the program's type and word their lines so that the interfaces can be told apart.
class BehaviourAndSharingRpcTest : public ScanningFixture {
  protected:
    void Listen(AvcProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::Enabled>(
            [this](bool v) { callbacks_.Add("Enabled " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::ExploitAlert>(
            [this](const std::wstring& image, const std::wstring& name, const std::wstring& exploited,
                   const std::wstring& blamed, bool isExploited, bool isVulnerable, Action::Enum a) {
                // The bars keep empty fields visible, and the two flags stand side by side: "10"
                // is exploited but not vulnerable.
                callbacks_.Add("ExploitAlert " + Shown(image) + "|" + Shown(name) + "|" + Shown(exploited) + "|" +
                               Shown(blamed) + "|" + std::to_string(isExploited) + std::to_string(isVulnerable) + "|" +
                               std::to_string(a));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::InfectedProcessKilled>(
            [this](std::uint32_t pid, const std::wstring& path) {
                callbacks_.Add("InfectedProcessKilled " + std::to_string(pid) + " " + Shown(path));
            });
        program.receiver.on<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::Initialized>(
            [this](bool v) { callbacks_.Add("Initialized " + std::to_string(v)); });
    }
    void Listen(SharingProgram& program) {
        // Both interfaces have an Enabled signal; the different word here lets a test sort the
        // shared list by interface.
        program.receiver.on<CorvaneServiceKernel::IRpcHalvenetSignal::Method::Enabled>(
            [this](bool v) { callbacks_.Add("Sharing " + std::to_string(v)); });
    }

    // Called before Serve, this needs no further step. A module set after Serve needs
    // AttachSignals on the server's object before its signals are relayed.
    void UseModules() {
        modules_->SetAvcEngine(avc_);
        modules_->SetHalvenet(sharing_);
    }

    // The fakes exist in each test but stay out of the module set until UseModules, so a test
    // without that call runs without the modules.
    const boost::intrusive_ptr<FakeAvcEngine> avc_ = DllHelper::Create<FakeAvcEngine>();
    const boost::intrusive_ptr<FakeHalvenet> sharing_ = DllHelper::Create<FakeHalvenet>();
    Callbacks callbacks_;
};

// Follows a change from the client's call into the PIN lock's queue, and from there to the fake
// module's journal once the lock confirms it.
TEST_F(BehaviourAndSharingRpcTest, TheSwitchesAreReadFromTheModulesAndChangedThroughThePinLock) {
    UseModules();
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    AvcProgram avcProgram;
    SharingProgram sharingProgram;
    EXPECT_TRUE(avcProgram.client.Initialized());
    EXPECT_EQ(avcProgram.client.Installed(), Kernel::IsAvcEngineInstalled()) << "the module plays no part";
    EXPECT_TRUE(avcProgram.client.Enabled());
    EXPECT_TRUE(sharingProgram.client.Enabled());

    // Off and then on, so the journals can show the order; two calls on each of two interfaces
    // make the four queued requests.
    avcProgram.client.Enable(false);
    avcProgram.client.Enable(true);
    sharingProgram.client.Enable(false);
    sharingProgram.client.Enable(true);
    ASSERT_TRUE(pinCode->WaitForQueued(4));
    EXPECT_EQ(CountLinesContaining(L"PinCode::Request - Enable", Logger::LevelDebug), 4u);
    EXPECT_TRUE(avc_->journal.Entries().empty() && sharing_->journal.Entries().empty())
        << "nothing before the lock runs it";
    // The checks after this do not wait, so they rely on Confirm having run the queued changes by
    // the time it returns.
    pinCode->Confirm();
    EXPECT_EQ(CountLinesContaining(L"PinCode::Execute - Enable", Logger::LevelDebug), 4u);
    EXPECT_THAT(avc_->journal.Entries(), ElementsAre("Enable 0", "Enable 1")) << "in the order they were asked";
    EXPECT_THAT(sharing_->journal.Entries(), ElementsAre("Enable 0", "Enable 1"));

    avcProgram.client.Enable(false);
    sharingProgram.client.Enable(false);
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    // Confirm after Drop shows that the two changes are gone and not just held back: the journals
    // stay at the 2 + 2 entries from before.
    pinCode->Drop();
    pinCode->Confirm();
    EXPECT_EQ(avc_->journal.Entries().size() + sharing_->journal.Entries().size(), 4u) << "a refused PIN runs neither";
}

TEST_F(BehaviourAndSharingRpcTest, WithoutTheModulesTheSwitchesAreOffAndAQueuedChangeOnlyLogsItsExecuteLine) {
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    AvcProgram avcProgram;
    SharingProgram sharingProgram;
    // Listening starts before connecting, so an Initialized sent at the start would end up in the
    // list that must be empty at the end.
    Listen(avcProgram);
    Listen(sharingProgram);
    Connect(avcProgram, handles_->avcEngineRpc);
    Connect(sharingProgram, handles_->halvenetRpc);
    EXPECT_FALSE(avcProgram.client.Initialized());
    EXPECT_EQ(avcProgram.client.Installed(), Kernel::IsAvcEngineInstalled());
    EXPECT_FALSE(avcProgram.client.Enabled());
    EXPECT_FALSE(sharingProgram.client.Enabled());

    avcProgram.client.Enable(true);
    sharingProgram.client.Enable(true);
    ASSERT_TRUE(pinCode->WaitForQueued(2)) << "queued also without the module";
    // Taken once both requests are queued, so their Request lines are already counted and the two
    // new lines can be nothing but the Execute lines.
    const std::size_t before = Lines().size();
    pinCode->Confirm();
    EXPECT_EQ(Lines().size(), before + 2);
    EXPECT_EQ(CountLinesContaining(L"PinCode::Execute - Enable", Logger::LevelDebug), 2u);
    // The answer does not matter: the round trip gives a stray callback a chance to arrive before
    // the list is checked.
    avcProgram.client.Enabled();
    EXPECT_TRUE(callbacks_.Texts().empty()) << "no Initialized at the start either: programs ask";
}

// No PIN module is set here, so each call is dropped with a warning. Both interfaces log the same
// text, and two calls give two lines.
TEST_F(BehaviourAndSharingRpcTest, WithoutThePinLockTheSwitchesDoNotChangeAndEachDropIsLoggedOnce) {
    UseModules();
    Serve();
    AvcProgram avcProgram;
    SharingProgram sharingProgram;
    avcProgram.client.Enable(false);
    sharingProgram.client.Enable(true);
    EXPECT_TRUE(avc_->journal.Entries().empty());
    EXPECT_TRUE(sharing_->journal.Entries().empty());
    EXPECT_EQ(CountLines(L"PinCode module missing: change dropped - Enable", Logger::LevelWarning), 2u);
}

TEST_F(BehaviourAndSharingRpcTest, EveryModuleSignalReachesTheProgramsOnceWithItsValues) {
    UseModules();
    Serve();
    AvcProgram avcProgram;
    SharingProgram sharingProgram;
    Listen(avcProgram);
    Listen(sharingProgram);
    Connect(avcProgram, handles_->avcEngineRpc);
    Connect(sharingProgram, handles_->halvenetRpc);
    // Serve has already attached the signals, so a second connection would show up as repeated
    // lines in the lists below.
    handles_->avcEngineRpc->Impl()->AttachSignals();  // a second run doubles nothing
    handles_->halvenetRpc->Impl()->AttachSignals();

    // The byte ff is not valid UTF-8. It is expected to cross the wide-string interface as the
    // lone surrogate DCFF, which the expected texts show as <DCFF>.
    const boost::filesystem::path odd(std::string("/usr/bin/bad\xff name"));
    avc_->signals->enabled(false);
    // The empty last path gives the "||" before the flags, and the action's number must arrive
    // unchanged as 99.
    avc_->signals->exploitAlert(4711, odd, L"Heap spray", boost::filesystem::path("/lib/x.so"),
                                boost::filesystem::path(), true, false, static_cast<Action::Enum>(99));
    avc_->signals->exploitAlert(1, boost::filesystem::path(), L"", boost::filesystem::path(), boost::filesystem::path(),
                                false, true, Action::KillProcess);
    // The largest process id must arrive as 4294967295; passed through a signed 32-bit type it
    // would read -1.
    avc_->signals->killed(std::numeric_limits<std::uint32_t>::max(), odd);
    sharing_->signals->enabled(true);
    // Four signals from the behaviour module and one from sharing; the two markers after them make
    // seven.
    ASSERT_TRUE(callbacks_.WaitFor(5));
    avc_->signals->enabled(true);  // a last one behind them shows that nothing came twice
    sharing_->signals->enabled(false);
    ASSERT_TRUE(callbacks_.WaitFor(7));
    std::vector<std::string> texts = callbacks_.Texts();
    // The two interfaces' callbacks arrive on connections of their own, so only each one's order is given.
    std::vector<std::string> avcTexts, sharingTexts;
    // The first 8 characters, "Sharing" and its space, pick the list, and the order within each
    // interface is kept.
    for (const std::string& text : texts)
        (text.compare(0, 8, "Sharing ") == 0 ? sharingTexts : avcTexts).push_back(text);
    EXPECT_THAT(avcTexts, ElementsAre("Enabled 0", "ExploitAlert /usr/bin/bad<DCFF> name|Heap spray|/lib/x.so||10|99",
                                      "ExploitAlert ||||01|2",
                                      "InfectedProcessKilled 4294967295 /usr/bin/bad<DCFF> name", "Enabled 1"));
    EXPECT_THAT(sharingTexts, ElementsAre("Sharing 1", "Sharing 0"));
}

// The program connects while there is no module, so what it receives must come from the steps
// taken after SetAvcEngine.
TEST_F(BehaviourAndSharingRpcTest, ALateBehaviourMonitorIsAttachedAndEveryProgramHearsItIsThere) {
    Serve();
    AvcProgram program;
    Listen(program);
    Connect(program, handles_->avcEngineRpc);
    modules_->SetAvcEngine(avc_);
    // What the kernel does once it created the module after a definitions update.
    handles_->avcEngineRpc->Impl()->AttachSignals();
    // Sent after AttachSignals, so the module's signals are already relayed when programs hear
    // that it is there.
    handles_->avcEngineRpc->Impl()->EmitInitialized();
    // Fired on the fake itself, it reaches the program just because AttachSignals connected the
    // late module.
    avc_->signals->killed(3, boost::filesystem::path("/tmp/x"));
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Initialized 1", "InfectedProcessKilled 3 /tmp/x"));
}

}  // namespace
}  // namespace BehaviourAndSharingTests
}  // namespace ScanningTests
