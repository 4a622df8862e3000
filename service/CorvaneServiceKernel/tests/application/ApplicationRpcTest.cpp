// The application, gaming-mode, incompatibles, reset and time interfaces over their sockets: what goes on to the
// programs unchanged, what waits behind the PIN lock, and how each answers without its module.

#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "Rpc/RpcApplication.h"
#include "Rpc/RpcGamingMode.h"
#include "Rpc/RpcIncompatibles.h"
#include "Rpc/RpcReset.h"
#include "Rpc/RpcTime.h"
#include "modules/CorvaneReset/src/DirectorImpl.h"
#include "modules/CorvaneReset/src/ParametersImpl.h"
#include "service/CorvaneServiceKernel/tests/scanning/ScanningTestSupport.h"

#include <boost/filesystem/operations.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>

namespace ApplicationTests {
namespace {

using HostingTests::Callbacks;
using HostingTests::ClientProgram;
using HostingTests::WaitUntil;
using ScanningTests::GatedPinCode;
using ::testing::ElementsAre;
namespace Kernel = CorvaneServiceKernel;

// The client member makes calls to the service, and the receiver member holds the handlers for
// what the service sends back. The tests bind their handlers before Connect, so no signal can
// arrive ahead of its handler.
typedef ClientProgram<Kernel::RpcApplicationData> ApplicationProgram;

// The signal is public so that a test can fire a day change itself and count the connections made
// to it.
class FakeTimeSignals : public CorvaneTime::ISignals {
  public:
    boost::signals2::connection NewDay(const boost::function<void()>& handler) override {
        return newDay.connect(handler);
    }
    boost::signals2::signal<void()> newDay;
};

class FakeTime : public CorvaneTime::IDirector {
  public:
    boost::intrusive_ptr<CorvaneTime::ISignals> Signals() override { return signals; }
    void Stop() override {}
    void Join() override {}
    // One object for the life of the fake: every attachment lands on the same signal, which is
    // what makes its slot count meaningful.
    const boost::intrusive_ptr<FakeTimeSignals> signals = DllHelper::Create<FakeTimeSignals>();
};

// Stands in for the gaming-mode switch. The two settings for notifications and scans are fixed at
// true and ignore what is written to them.
class FakeGamingOptions : public CorvaneGamingMode::IOptions {
  public:
    void SuppressNotifications(bool) override {}
    bool SuppressNotifications() override { return true; }
    void PostponeScheduledScans(bool) override {}
    bool PostponeScheduledScans() override { return true; }
    void Enable(bool enable) override {
        // The value is stored before the signal fires, so whoever reacts to the signal already
        // reads the new state from Enabled(). The signal fires on each call, even when the value
        // stays the same.
        enabled = enable;
        enabledSignal(enable);
    }
    bool Enabled() override { return enabled; }

    // Atomic because a call from the service and a read by the test may happen on different
    // threads.
    std::atomic<bool> enabled{false};
    boost::signals2::signal<void(bool)> enabledSignal;
};

// Hands out connections to the signal that lives in the options object, so
// FakeGamingOptions::Enable is what reaches the handlers connected here. OptionsChanged gives back
// an empty connection and its handler is never called.
class FakeGamingSignals : public CorvaneGamingMode::ISignals {
  public:
    explicit FakeGamingSignals(boost::intrusive_ptr<FakeGamingOptions> options) : options_(std::move(options)) {}
    boost::signals2::connection OptionsChanged(const boost::function<void()>&) override {
        return boost::signals2::connection();
    }
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return options_->enabledSignal.connect(handler);
    }

  private:
    const boost::intrusive_ptr<FakeGamingOptions> options_;
};

class FakeGamingMode : public CorvaneGamingMode::IDirector {
  public:
    boost::intrusive_ptr<CorvaneGamingMode::ISignals> Signals() override { return signals; }
    boost::intrusive_ptr<CorvaneGamingMode::IOptions> Options() override { return options; }
    void Stop() override {}
    void Join() override {}
    const boost::intrusive_ptr<FakeGamingOptions> options = DllHelper::Create<FakeGamingOptions>();
    // Takes options in its initialiser, so options must stay declared before it.
    const boost::intrusive_ptr<FakeGamingSignals> signals = DllHelper::Create<FakeGamingSignals>(options);
};

// Each getter gives a different value, so a test can tell which one ended up in which field of the
// record sent to the program.
class FakeProduct : public CorvaneIncompatibles::IIncompatible {
  public:
    explicit FakeProduct(std::wstring name) : name_(std::move(name)) {}
    std::wstring Text1() const override { return name_; }
    std::wstring Text2() const override { return L"2"; }
    std::wstring Text3() const override { return L"3"; }
    std::int32_t Number() const override { return 4; }

  private:
    const std::wstring name_;
};

class FakeIncompatibles : public CorvaneIncompatibles::IDirector {
  public:
    // Counts two although Item() has a product at index 0 alone, so a caller that trusts the count
    // without checking for null would fail.
    std::uint64_t Count() const override { return 2; }
    boost::intrusive_ptr<CorvaneIncompatibles::IIncompatible> Item(std::uint64_t index) const override {
        // The second index yields no product: it is skipped.
        return index == 0 ? DllHelper::Create<FakeProduct>(L"Made-up Guard") : nullptr;
    }
};

// Adds to the shared fixture a PIN lock that a test opens by hand and one list of callbacks
// received by the program.
class ApplicationRpcTest : public ScanningTests::ScanningFixture {
  protected:
    // The returned object is the test's handle on the lock: a guarded request stays queued until
    // the test calls Confirm() or Cancel(). The tests here install it before Serve().
    boost::intrusive_ptr<GatedPinCode> UseGatedPinCode() {
        const auto pinCode = DllHelper::Create<GatedPinCode>();
        modules_->SetPinCode(pinCode);
        return pinCode;
    }

    // Turns each callback into one line of text, so a single comparison checks kind, arguments and
    // order. Enums and booleans are written as numbers: light-box 1 with show set to false becomes
    // "ShowLightboxRequest 1 0". The handlers capture the fixture, which outlives the programs
    // declared inside the tests.
    void Listen(ApplicationProgram& program) {
        program.receiver.on<Kernel::IRpcApplicationSignal::Method::Restore>(
            [this](const std::wstring& key) { callbacks_.Add("Restore " + ScanningTests::Narrow(key)); });
        program.receiver.on<Kernel::IRpcApplicationSignal::Method::Close>([this] { callbacks_.Add("Close"); });
        program.receiver.on<Kernel::IRpcApplicationSignal::Method::RequestLocaleChange>(
            [this](std::uint64_t locale) { callbacks_.Add("RequestLocaleChange " + std::to_string(locale)); });
        program.receiver.on<Kernel::IRpcApplicationSignal::Method::ShowPageRequest>(
            [this](Kernel::Page::Enum page) { callbacks_.Add("ShowPageRequest " + std::to_string(page)); });
        program.receiver.on<Kernel::IRpcApplicationSignal::Method::ShowLightboxRequest>(
            [this](Kernel::Lightbox::Enum lightbox, bool show) {
                callbacks_.Add("ShowLightboxRequest " + std::to_string(lightbox) + " " + std::to_string(show));
            });
    }

    // Filled by the handlers as signals come in. A test calls WaitFor with the number it expects
    // before it compares the texts, since callbacks need not have arrived when a client call
    // returns.
    Callbacks callbacks_;
};

// A page or light-box no program has is the asking program's error, refused before anything is sent.
TEST_F(ApplicationRpcTest, RequestsBetweenProgramsReachTheCallerUnchanged) {
    Serve();
    ApplicationProgram program;
    Listen(program);
    Connect(program, handles_->applicationRpc);
    program.client.Start();
    program.client.ShowPage(Kernel::Page::RealTimeProtectionHistory);
    program.client.ShowLightbox(static_cast<Kernel::Lightbox::Enum>(1), false);
    program.client.Restore(L"");
    // The refusal comes back to the caller as a remote exception. Both ends of the range are
    // tried: 9999 as a page and -1 as a light-box.
    EXPECT_THROW(program.client.ShowPage(static_cast<Kernel::Page::Enum>(9999)), RCF::RemoteException);
    EXPECT_THROW(program.client.ShowLightbox(static_cast<Kernel::Lightbox::Enum>(-1), true), RCF::RemoteException);
    // Sent after the two refused calls to show that the connection still works. It also closes the
    // list: had a refused request been passed on, its text would stand before "ShowPageRequest 0".
    program.client.ShowPage(Kernel::Page::Home);
    // Three accepted requests before the refusals and one after them make four.
    ASSERT_TRUE(callbacks_.WaitFor(4));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("ShowPageRequest 2", "ShowLightboxRequest 1 0", "Restore ", "ShowPageRequest 0"));
    EXPECT_EQ(CountLines(L"Client Application started", Logger::LevelInfo), 1u);
}

// SetLocale waits behind the PIN lock: nothing is saved or sent before the PIN is confirmed, nothing after a
// cancel; once confirmed the value is stored and then announced.
TEST_F(ApplicationRpcTest, SetLocaleSavesAndAnnouncesOnlyOnceThePinLockLetsItThrough) {
    const auto pinCode = UseGatedPinCode();
    Serve();
    ApplicationProgram program;
    Listen(program);
    Connect(program, handles_->applicationRpc);

    program.client.SetLocale(3);
    // Waiting for the queue makes sure that Cancel() has a request to act on.
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    pinCode->Cancel();
    // This check depends on a start without a language file, so nothing earlier in the test may
    // save a locale.
    EXPECT_FALSE(boost::filesystem::exists(CorvaneCommon::LocalizationOptions::LanguageFile()));

    program.client.SetLocale(21);
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    EXPECT_FALSE(boost::filesystem::exists(CorvaneCommon::LocalizationOptions::LanguageFile()));
    pinCode->Confirm();
    // The value is stored before it is announced, so once the callback is here the saved locale
    // can be read without another wait.
    ASSERT_TRUE(callbacks_.WaitFor(1));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("RequestLocaleChange 21"));
    EXPECT_EQ(CorvaneCommon::LocalizationOptions::ReadLocale(), 21);
    // The request line carries the locale, so the cancelled request for 3 does not match it.
    EXPECT_EQ(CountLines(L"PinCode::Request - SetLocale. locale_id = 21", Logger::LevelDebug), 1u);
    // One line for two requests: the cancelled one was never executed.
    EXPECT_EQ(CountLines(L"PinCode::Execute - SetLocale", Logger::LevelDebug), 1u);
}

// Without a PIN module: SetLocale does nothing and says nothing, StopService writes its first line and the drop
// line, and the service keeps running.
TEST_F(ApplicationRpcTest, WithoutAPinModuleSetLocaleAndStopServiceChangeNothing) {
    Serve();
    int stops = 0;
    // Declared after the counter its handler refers to, so it disconnects first when the test
    // ends.
    const boost::signals2::scoped_connection stop = handles_->applicationRpc->Impl()->OnStopService([&] { ++stops; });
    ApplicationProgram program;
    Listen(program);
    Connect(program, handles_->applicationRpc);
    program.client.SetLocale(5);
    program.client.StopService();
    EXPECT_FALSE(boost::filesystem::exists(CorvaneCommon::LocalizationOptions::LanguageFile()));
    // Searching for part of a line at both levels would catch a request line as well as a drop
    // line. StopService differs: it does leave a warning.
    EXPECT_EQ(CountLinesContaining(L"SetLocale", Logger::LevelDebug), 0u);
    EXPECT_EQ(CountLinesContaining(L"SetLocale", Logger::LevelWarning), 0u);
    EXPECT_EQ(CountLines(L"stop service", Logger::LevelInfo), 1u);
    EXPECT_EQ(CountLines(L"PinCode module missing: change dropped - StopService", Logger::LevelWarning), 1u);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(callbacks_.Texts().empty());
}

// The test runs as the service's own user: StopService goes behind the PIN lock and stops once confirmed;
// StopServiceWithoutPin stops at once.
TEST_F(ApplicationRpcTest, TheServicesOwnUserStopsTheServiceThroughThePinLockOrWithoutIt) {
    const auto pinCode = UseGatedPinCode();
    Serve();
    // The stop handler may run on a thread of the service while the test reads the count, hence
    // the atomic.
    std::atomic<int> stops{0};
    const boost::signals2::scoped_connection stop = handles_->applicationRpc->Impl()->OnStopService([&] { ++stops; });
    ApplicationProgram program;
    Connect(program, handles_->applicationRpc);

    program.client.StopService();
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    // The request is queued by now, so a zero here means that the lock holds it back, not that it
    // has yet to arrive.
    EXPECT_EQ(stops.load(), 0);
    pinCode->Confirm();
    // Read without a wait: the test relies on Confirm() running the held request before it
    // returns.
    EXPECT_EQ(stops.load(), 1);
    EXPECT_EQ(CountLines(L"requesting service stop", Logger::LevelInfo), 1u);

    // The gated lock is still in place, yet the count goes from 1 to 2 with no Confirm(), and the
    // log line has a text of its own.
    program.client.StopServiceWithoutPin();
    EXPECT_EQ(stops.load(), 2);
    EXPECT_EQ(CountLines(L"requesting service stop without pin", Logger::LevelInfo), 1u);
}

// Without a PIN module the guarded requests of gaming mode and the reset do nothing and log nothing; the readers
// still answer.
TEST_F(ApplicationRpcTest, WithoutAPinModuleGamingModeAndResetRequestsDoNothingAndSayNothing) {
    const auto gamingMode = DllHelper::Create<FakeGamingMode>();
    // Gaming mode is present, so the missing PIN module is the one reason left for Enable(true) to
    // have no effect. Initialized() answering true below confirms that the module was found.
    modules_->SetGamingMode(gamingMode);
    // The real coordinator is used, so a request that slipped through would leave its own "Reset
    // started" line.
    const auto coordinator = DllHelper::Create<CorvaneReset::Detail::DirectorImpl>(
        DllHelper::Create<CorvaneReset::Detail::ParametersImpl>());
    modules_->SetReset(coordinator);
    Serve();
    ClientProgram<Kernel::RpcGamingModeData> gaming;
    gaming.client.Enable(true);
    EXPECT_TRUE(gaming.client.Initialized());
    EXPECT_FALSE(gaming.client.Enabled());
    ClientProgram<Kernel::RpcResetData> reset;
    reset.client.Reset();
    // Joined before the log is read, so that a reset under way would not be missed by looking too
    // early.
    coordinator->Join();
    EXPECT_EQ(CountLinesContaining(L"PinCode::", Logger::LevelDebug), 0u);
    EXPECT_EQ(CountLines(L"Reset started", Logger::LevelInfo), 0u);
}

TEST_F(ApplicationRpcTest, GamingModeAnswersForItsModuleAndRelaysItsSwitch) {
    // Unlike the gated lock, this one lets requests through without a Confirm() from the test.
    UsePinCode();
    const auto gamingMode = DllHelper::Create<FakeGamingMode>();
    Serve();
    typedef ClientProgram<Kernel::RpcGamingModeData> GamingProgram;
    {
        // No module: false, false, and a request that changes nothing.
        GamingProgram program;
        EXPECT_FALSE(program.client.Initialized());
        EXPECT_FALSE(program.client.Enabled());
        program.client.Enable(true);
        // The wait also keeps the two halves apart: the module is set right after this block, and
        // a request still on its way could otherwise switch on the new module.
        ASSERT_TRUE(WaitUntil([&] { return CountLines(L"PinCode::Execute - Enable", Logger::LevelDebug) == 1; }));
    }
    modules_->SetGamingMode(gamingMode);
    // The module was set after Serve(), so the interface has to be connected to its signals by
    // hand. Without this the switch would work but no callback would come.
    handles_->gamingModeRpc->Impl()->AttachSignals();
    GamingProgram program;
    program.receiver.on<Kernel::IRpcGamingModeSignal::Method::Enabled>(
        [this](bool enabled) { callbacks_.Add("Enabled " + std::to_string(enabled)); });
    Connect(program, handles_->gamingModeRpc);
    EXPECT_TRUE(program.client.Initialized());
    // The request passes the PIN lock, reaches FakeGamingOptions::Enable, and the signal fired
    // there comes back to the program as "Enabled 1".
    program.client.Enable(true);
    ASSERT_TRUE(callbacks_.WaitFor(1));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("Enabled 1"));
    EXPECT_TRUE(program.client.Enabled());
}

TEST_F(ApplicationRpcTest, IncompatiblesAppendsTheModulesProductsToWhatTheProgramSent) {
    Serve();
    typedef ClientProgram<Kernel::RpcIncompatiblesData> IncompatiblesProgram;
    IncompatiblesProgram program;
    // The list travels both ways. It starts with one record so that appending can be told apart
    // from replacing.
    std::vector<Kernel::Incompatible> list(1);
    list[0].Vendor = L"sent";
    program.client.GetIncompatibles(list);
    ASSERT_EQ(list.size(), 1u) << "without the module the list goes back as it came";

    modules_->SetIncompatibles(DllHelper::Create<FakeIncompatibles>());
    program.client.GetIncompatibles(list);
    // One record sent plus one from the module: the module counts two, but its second index is
    // null.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Vendor, L"sent");
    // Text1 to Text3 become Vendor, Product and Extra, and Number becomes Code.
    EXPECT_EQ(list[1].Vendor, L"Made-up Guard");
    EXPECT_EQ(list[1].Product, L"2");
    EXPECT_EQ(list[1].Extra, L"3");
    EXPECT_EQ(list[1].Code, 4);
}

// The reset: requested behind the PIN lock, run by the real coordinator, its three stages relayed in order; a
// missing coordinator answers with the request's two lines and nothing else.
TEST_F(ApplicationRpcTest, ResetRunsOnceThePinLockLetsItThroughAndItsStagesReachTheProgram) {
    const auto pinCode = UseGatedPinCode();
    Serve();
    typedef ClientProgram<Kernel::RpcResetData> ResetProgram;
    {
        ResetProgram program;
        // No coordinator is set in this block, so the confirmed request is logged as executed and
        // then finds nothing to run.
        program.client.Reset();
        ASSERT_TRUE(pinCode->WaitForQueued(1));
        pinCode->Confirm();
        EXPECT_EQ(CountLines(L"PinCode::Execute - Reset", Logger::LevelDebug), 1u);
    }
    const auto coordinator = DllHelper::Create<CorvaneReset::Detail::DirectorImpl>(
        DllHelper::Create<CorvaneReset::Detail::ParametersImpl>());
    modules_->SetReset(coordinator);
    // The coordinator arrived after Serve(), so its stages reach the program through this explicit
    // attachment.
    handles_->resetRpc->Impl()->AttachSignals();
    ResetProgram program;
    program.receiver.on<Kernel::IRpcResetSignal::Method::ResetStarted>([this] { callbacks_.Add("ResetStarted"); });
    program.receiver.on<Kernel::IRpcResetSignal::Method::Resetting>([this] { callbacks_.Add("Resetting"); });
    program.receiver.on<Kernel::IRpcResetSignal::Method::ResetFinished>([this] { callbacks_.Add("ResetFinished"); });
    Connect(program, handles_->resetRpc);
    program.client.Reset();
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    // The request is already queued here, so an empty list shows that no stage is announced before
    // the PIN is confirmed.
    EXPECT_TRUE(callbacks_.Texts().empty());
    pinCode->Confirm();
    ASSERT_TRUE(callbacks_.WaitFor(3));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("ResetStarted", "Resetting", "ResetFinished"));
    // Stopped and joined before the test ends, so no reset work outlives the objects it reports
    // to.
    coordinator->Stop();
    coordinator->Join();
}

// Attached twice, the time object still sends each day change once.
TEST_F(ApplicationRpcTest, EachDayChangeReachesTheProgramOnceWhateverTheAttachments) {
    const auto time = DllHelper::Create<FakeTime>();
    // Set before Serve(), so that Serve() makes the first attachment and the explicit call below
    // is the second.
    modules_->SetTime(time);
    Serve();
    // The notification center listens to the day change too.
    const std::size_t slots = time->signals->newDay.num_slots();
    handles_->timeRpc->Impl()->AttachSignals();
    typedef ClientProgram<Kernel::RpcTimeData> TimeProgram;
    TimeProgram program;
    program.receiver.on<Kernel::IRpcTimeSignal::Method::NewDay>([this] { callbacks_.Add("NewDay"); });
    Connect(program, handles_->timeRpc);
    // An added connection would give slots + 1 and send each day change twice. Comparing the slots
    // catches that even if the extra callbacks come after WaitFor(2) has returned.
    EXPECT_EQ(time->signals->newDay.num_slots(), slots) << "the second attach replaced the first connection";
    time->signals->newDay();
    time->signals->newDay();
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("NewDay", "NewDay"));
}

}  // namespace
}  // namespace ApplicationTests
