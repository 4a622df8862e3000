// The PIN prompt, its view and its presenter, in the main window's light box of the whole page tree, against the
// fake service: the three validation scenarios, the service's prompt callbacks, the forgot links and the mail-out.

#include "PinTestSupport.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Pin/PinValidationView.h"
#include "CorvaneDesktop/Shell/PinRoad.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <tuple>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::IPinValidation;
typedef IPinValidation::ValidationScenario ValidationScenario;
typedef IPinValidation::InputScenario InputScenario;

// A loopback TCP port: listening (a connect succeeds) or, once closed, refusing.
class LoopbackPort {
  public:
    explicit LoopbackPort(bool listening) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            ::listen(socket_, 4);
        } else {
            ::close(socket_);
            socket_ = -1;
        }
    }
    ~LoopbackPort() {
        if (socket_ >= 0) ::close(socket_);
    }
    int Port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

class PinValidationTest : public PinPageTree {
  protected:
    void SetUp() override {
        PinPageTree::SetUp();
        Open();
        Ping();
        Calls();
    }

    enum class PinCheckKind { Desktop, PinManagement };

    // A desktop page's action left behind the PIN as the road leaves it.
    void Guard(PinCheckKind kind = PinCheckKind::Desktop) {
        CorvaneDesktop::Presenter::CallWithPin(
            "test", WindowLink(), PromptLink(), [this] { ++runs_; },
            kind == PinCheckKind::Desktop ? CorvaneDesktop::Presenter::PinCheck::WhenLocked
                                          : CorvaneDesktop::Presenter::PinCheck::Forced);
        RunUntilIdle();
    }

    bool Submit(const std::wstring& screen) {
        return Click(L"PinValidation", L"#pin-validation-" + screen + L"-submit");
    }

    // The settings file: the address the forgot link's internet check tries, and with `mailService` a loopback
    // endpoint of the PIN mail-out (else the build's default, under .invalid).
    void Settings(bool mailService, int reachable) {
        CorvaneTestSupport::WriteFile(
            settings_,
            "{\"parental_control\": {\"endpoint\": \"http://127.0.0.1:" + std::to_string(reachable) +
                "/parentalcontrol.asmx\"}" +
                (mailService ? ", \"pin_mail_out\": {\"endpoint\": \"http://127.0.0.1:9/pincode.asmx\"}" : "") + "}");
    }

    int runs_ = 0;
    const CorvaneTestSupport::TemporaryFolder temporary_;
    const boost::filesystem::path settings_ = temporary_.Path() / "WebServices.json";
    const CorvaneTestSupport::ScopedEnvironment settingsFile_{"CORVANE_WEB_SERVICES", settings_.string()};
};

TEST_F(PinValidationTest, ADesktopCheckForcesThePinAndRunsTheActionOnceConfirmed) {
    const struct {
        const char* name;
        bool enabled, confirmed;
        PinCheckKind kind;
        int runs;
        std::size_t enabledAsked, confirmedAsked;
    } rows[] = {
        {"desktop, lock off: any PIN", false, false, PinCheckKind::Desktop, 1, 1, 0},
        {"desktop, lock on, right PIN", true, true, PinCheckKind::Desktop, 1, 1, 1},
        {"desktop, lock on, wrong PIN", true, false, PinCheckKind::Desktop, 0, 1, 1},
        {"application management: the switch is never asked", false, true, PinCheckKind::PinManagement, 1, 0, 1},
        {"application management, wrong PIN", true, false, PinCheckKind::PinManagement, 0, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        runs_ = 0;
        Window().HideAllLightBoxes();
        Prompt().SetValidationScenario(ValidationScenario::None);
        Lock(true, false);
        Guard(row.kind);
        ASSERT_EQ(ShownLightBox(), "PinValidation");
        EXPECT_EQ(Screen(), L"enter-pin");
        EXPECT_TRUE(Prompt().IsFunctionSet());

        Lock(row.enabled, row.confirmed);
        fake_->ClearRecords();
        TypePin(L"enter-pin", L"4711");
        ASSERT_TRUE(Submit(L"enter-pin"));
        EXPECT_EQ(runs_, row.runs);
        ASSERT_EQ((ArgumentsOf<IRpcPinCode::Method::ForcePinCode>().size()), 1u);
        EXPECT_EQ(std::get<0>((ArgumentsOf<IRpcPinCode::Method::ForcePinCode>()[0])), L"4711");
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>(), row.enabledAsked);
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), row.confirmedAsked);
        if (row.runs) {
            EXPECT_EQ(ShownLightBox(), "none");
            EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::None);
            EXPECT_FALSE(Prompt().IsFunctionSet());
        } else {
            // A rejected PIN keeps the check and its action: the user tries again.
            EXPECT_EQ(ShownLightBox(), "PinValidation");
            EXPECT_EQ(Screen(), L"invalid-pin");
            EXPECT_TRUE(Prompt().IsFunctionSet());
            EXPECT_TRUE(SubmitDisabled(L"PinValidation", L"#pin-validation-invalid-pin-submit"));
            Lock(true, true);
            TypePin(L"invalid-pin", L"1234");
            ASSERT_TRUE(Submit(L"invalid-pin"));
            EXPECT_EQ(runs_, 1);
            EXPECT_EQ(ShownLightBox(), "none");
            // Gone once it ran: another confirmation runs nothing.
            Prompt().Execute();
            EXPECT_EQ(runs_, 1);
        }
    }
    EXPECT_EQ(logger_->Count(4000, L"Function didn't set"), 2u);
    EXPECT_FALSE(Logged(L"4711"));
    EXPECT_FALSE(Logged(L"1234"));
}

TEST_F(PinValidationTest, TheSubmitFollowsTypingAndAScreenShownAgainIsEmpty) {
    Lock(true, false);
    Guard();
    const wchar_t* const submit = L"#pin-validation-enter-pin-submit";
    EXPECT_TRUE(SubmitDisabled(L"PinValidation", submit));
    EXPECT_FALSE(Submit(L"enter-pin"));
    TypePin(L"enter-pin", L"7");
    EXPECT_FALSE(SubmitDisabled(L"PinValidation", submit));
    // The service judges what was typed: a PIN of the migration need not be four digits.
    TypeInto(L"PinValidation", L"#pin-validation-enter-pin-pin", {L"", L"x"});
    EXPECT_FALSE(SubmitDisabled(L"PinValidation", submit));
    TypeInto(L"PinValidation", L"#pin-validation-enter-pin-pin", {L"", L""});
    EXPECT_TRUE(SubmitDisabled(L"PinValidation", submit));

    // The service asks again while the prompt is shown: the same screen, empty.
    TypePin(L"enter-pin", L"12");
    Emit<IRpcPinCodeSignal::Method::PinCodeRequested>();
    EXPECT_EQ(Prompt().GetPin(InputScenario::EnterPin), L"");
    EXPECT_TRUE(SubmitDisabled(L"PinValidation", submit));
    EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::Service);
    EXPECT_EQ(logger_->Count(2000, L"Pin validation scenario has been already set to Desktop"), 1u);
    Emit<IRpcPinCodeSignal::Method::PinCodeRequested>();
    EXPECT_EQ(logger_->Count(2000, L"Pin validation scenario has been already set to Service"), 1u);
}

TEST_F(PinValidationTest, AServiceRejectionDuringADesktopCheckTurnsItIntoAServiceCheck) {
    Lock(true, false);
    Guard();
    Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(false);
    EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::Service);
    EXPECT_EQ(Screen(), L"invalid-pin");
    EXPECT_EQ(logger_->Count(2000, L"Pin code is not confirmed"), 1u);
    EXPECT_EQ(logger_->Count(2000, L"Pin validation scenario has been already set to Desktop"), 1u);

    // In the service's check the PIN is entered, not forced, and the prompt goes at once.
    fake_->ClearRecords();
    TypePin(L"invalid-pin", L"9999");
    ASSERT_TRUE(Submit(L"invalid-pin"));
    EXPECT_EQ(std::get<0>((ArgumentsOf<IRpcPinCode::Method::EnterPinCode>().at(0))), L"9999");
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::ForcePinCode>(), 0u);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(runs_, 0);
    // Its answer: a right PIN closes the prompt, a wrong one opens it on the invalid-pin screen.
    Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(false);
    EXPECT_EQ(ShownLightBox(), "PinValidation");
    Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(true);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::None);
}

TEST_F(PinValidationTest, ClosingCancelsAsTheScenarioSays) {
    // The service's check: Cancel, and the prompt waits for the service's answer.
    Emit<IRpcPinCodeSignal::Method::PinCodeRequested>();
    ASSERT_EQ(ShownLightBox(), "PinValidation");
    fake_->ClearRecords();
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-close"));
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Cancel>(), 1u);
    EXPECT_EQ(ShownLightBox(), "PinValidation");
    Emit<IRpcPinCodeSignal::Method::PinCodeEnterCanceled>();
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::None);

    // A desktop check: the session ends, the prompt goes and the action never runs.
    Lock(true, false);
    Guard();
    fake_->ClearRecords();
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-close"));
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::ResetEnteredPin>(), 1u);
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Cancel>(), 0u);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(runs_, 0);

    // The service's time-out closes it too.
    Emit<IRpcPinCodeSignal::Method::PinCodeRequested>();
    Emit<IRpcPinCodeSignal::Method::PinCodeEnterTimeout>();
    EXPECT_EQ(ShownLightBox(), "none");

    // Shown with no scenario: logged, and closed.
    Window().ShowPinValidation();
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-close"));
    EXPECT_EQ(logger_->Count(4000, L"Unknown validation scenario = 3"), 1u);
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(PinValidationTest, ALostConnectionResetsTheScenarioAndKeepsThePrompt) {
    Emit<IRpcPinCodeSignal::Method::PinCodeRequested>();
    fake_->Stop();
    Ping();
    EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::None);
    EXPECT_EQ(logger_->Count(2000, L"Reset validation scenario"), 1u);
    // The main window puts its service page alone in the light box; the prompt itself hid nothing, and a close
    // there now only logs the missing scenario and hides it.
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    Window().ShowPinValidation();
    EXPECT_EQ(ShownLightBox(), "PinValidation");
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-close"));
    EXPECT_EQ(logger_->Count(4000, L"Unknown validation scenario = 3"), 1u);
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
}

TEST_F(PinValidationTest, TheForgotLinksNeedAPinAndAnAddressAndFollowTheService) {
    const auto shown = [this] {
        return Drawn(L"PinValidation", L"#pin-validation-enter-pin-forgot-key") &&
               Drawn(L"PinValidation", L"#pin-validation-invalid-pin-forgot-key");
    };
    EXPECT_FALSE(shown());
    fake_->Reply<IRpcPinCode::Method::PinCodeExists>(true);
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring(L"owner@example.test"));
    Emit<IRpcPinCodeSignal::Method::SecurityPinChanged>(std::wstring());
    EXPECT_TRUE(shown());
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::CurrentPinCode::Of<std::wstring()>>(), 0u);

    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring());
    Emit<IRpcPinCodeSignal::Method::RetrievalEmailChanged>(std::wstring());
    EXPECT_FALSE(shown());
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring(L"owner@example.test"));
    fake_->Reply<IRpcPinCode::Method::PinCodeExists>(false);
    Emit<IRpcPinCodeSignal::Method::RetrievalEmailChanged>(std::wstring(L"owner@example.test"));
    EXPECT_FALSE(shown());

    // Evaluated again on every new connection; without one they go.
    fake_->Reply<IRpcPinCode::Method::PinCodeExists>(true);
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_TRUE(shown());
}

// The forgot link mails a new PIN only when a mail service is set up and the internet answers; every way out says
// that the change that asked for the PIN was not made.
TEST_F(PinValidationTest, AForgottenPinIsMailedOnlyWithAMailServiceAndTheInternetAndTheChangeIsToldNotMade) {
    fake_->Reply<IRpcPinCode::Method::PinCodeExists>(true);
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring(L"owner@example.test"));
    const LoopbackPort listening(true);
    const LoopbackPort closed(false);
    const struct {
        const char* name;
        bool mailService;
        int reachable;
        const wchar_t* told;
    } rows[] = {
        {"no mail service", false, listening.Port(),
         L"No new PIN can be sent: no mail service for forgotten PINs is set up on this computer. The change you "
         L"asked for was not made."},
        {"no internet", true, closed.Port(),
         L"No new PIN was sent: this computer could not reach the internet. The change you asked for was not made."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Settings(row.mailService, row.reachable);
        Lock(true, false);
        Guard();
        Emit<IRpcPinCodeSignal::Method::SecurityPinChanged>(std::wstring());
        fake_->ClearRecords();
        ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-forgot-key"));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), row.told);
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::SendPinCode>(), 0u);
        // A desktop check neither runs its action nor has the service drop anything.
        EXPECT_EQ(runs_, 0);
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::Reject>(), 0u);
        Window().HideAllLightBoxes();
    }

    Settings(true, listening.Port());
    Emit<IRpcPinCodeSignal::Method::PinCodeRequested>();
    fake_->ClearRecords();
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-forgot-key"));
    // In the service's check its pending change is dropped first.
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Reject>(), 1u);
    const auto sent = ArgumentsOf<IRpcPinCode::Method::SendPinCode>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<0>(sent[0]), "");
    EXPECT_EQ(std::get<1>(sent[0]), L"owner@example.test");
    EXPECT_EQ(std::get<2>(sent[0]), L"en");
    EXPECT_EQ(Screen(), L"pin-sending-success");
    EXPECT_EQ(Element(L"PinValidation", L"#pin-validation-pin-sending-success-email")->GetText(),
              L"owner@example.test");
    EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::None);
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-pin-sending-success-close"));
    EXPECT_EQ(ShownLightBox(), "none");
    // The service's word that the mail did not go out is told to the program that asked, once; another program's
    // mail-out is not this one's to tell.
    Emit<IRpcPinCodeSignal::Method::PinCodeSendFailed>();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"No new PIN was sent: the mail service did not take it. Try again later.");
    Window().HideAllLightBoxes();
    Emit<IRpcPinCodeSignal::Method::PinCodeSendFailed>();
    EXPECT_EQ(ShownLightBox(), "none");
}

// A change the service let through and could not make reaches the programs of the user who asked for it: the
// desktop tells it, with the service's reason, in front of whatever is open.
TEST_F(PinValidationTest, AChangeTheServiceCouldNotMakeIsToldWithItsReason) {
    Guard();
    Emit<IRpcPinCodeSignal::Method::ProtectedChangeFailed>(std::wstring(L"AddExcludeExtensions"),
                                                           std::wstring(L"database or disk is full"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"The change was not made. Database or disk is full.");
}

// After too many wrong PINs the service refuses entries unchecked and answers them as wrong ones: the prompt asks how
// long the lock-out lasts and says so, for the right PIN too; a wrong PIN outside a lock-out reads as wrong.
TEST_F(PinValidationTest, ALockOutIsToldWithTheTimeLeftInPlaceOfAWrongPin) {
    const auto lockedOut = [this] { return Drawn(L"PinValidation", L"#pin-validation-locked-out"); };
    const auto wrong = [this] { return Drawn(L"PinValidation", L"#pin-validation-wrong-pin"); };
    const auto left = [this] { return Element(L"PinValidation", L"#pin-validation-locked-out-time")->GetText(); };
    const std::wstring words = L"The PIN was not checked: after too many wrong PINs, entries are refused for a while. ";
    Lock(true, false);
    Guard();
    TypePin(L"enter-pin", L"1111");
    ASSERT_TRUE(Submit(L"enter-pin"));
    EXPECT_EQ(Screen(), L"invalid-pin");
    EXPECT_TRUE(wrong());
    EXPECT_FALSE(lockedOut());

    const struct {
        std::uint32_t seconds;
        const wchar_t* time;
    } rows[] = {{30, L"Try again in 30 seconds."},
                {1, L"Try again in 1 second."},
                {119, L"Try again in 119 seconds."},
                {120, L"Try again in 2 minutes."},
                {3599, L"Try again in 60 minutes."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        fake_->Reply<IRpcPinCode::Method::LockOutSeconds>(row.seconds);
        TypePin(L"invalid-pin", L"4821");
        ASSERT_TRUE(Submit(L"invalid-pin"));
        EXPECT_EQ(Screen(), L"invalid-pin");
        EXPECT_TRUE(lockedOut());
        EXPECT_FALSE(wrong());
        EXPECT_EQ(left(), words + row.time);
        EXPECT_EQ(runs_, 0);
    }

    // The service's own prompt: its answer that the PIN was not confirmed is asked about the same way.
    fake_->Reply<IRpcPinCode::Method::LockOutSeconds>(std::uint32_t(45));
    Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(false);
    EXPECT_EQ(Prompt().GetValidationScenario(), ValidationScenario::Service);
    EXPECT_EQ(left(), words + L"Try again in 45 seconds.");
    // Once the lock-out is over, or from a service that cannot tell, a wrong PIN reads as wrong again.
    fake_->Fail<IRpcPinCode::Method::LockOutSeconds>(RCF::RcfError_UnknownFunction, "no method 22");
    Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(false);
    EXPECT_TRUE(wrong());
    EXPECT_FALSE(lockedOut());
}

// The fifth wrong PIN in a row is checked, and wrong: the lock-out it begins is told as such, never as a PIN not
// checked; the seconds count down on the connection's ticks, from the service, until the wait is over. The service's
// own prompt tells its answer the same way.
TEST_F(PinValidationTest, ThePinThatBeginsALockOutWasCheckedAndTheWaitCountsDown) {
    const auto left = [this] { return Element(L"PinValidation", L"#pin-validation-locked-out-time")->GetText(); };
    const auto lockOutAsked = [this] { return CountCalls<IRpcPinCode::Method::LockOutSeconds>(); };
    std::uint32_t afterEntry = 30;
    bool entered = false;
    fake_->On<IRpcPinCode::Method::ForcePinCode>([&entered](std::wstring&) { entered = true; });
    fake_->On<IRpcPinCode::Method::EnterPinCode>([&entered](std::wstring&) { entered = true; });
    fake_->On<IRpcPinCode::Method::LockOutSeconds>([&] { return entered ? afterEntry : 0u; });
    Lock(true, false);
    Guard();
    TypePin(L"enter-pin", L"1111");
    ASSERT_TRUE(Submit(L"enter-pin"));
    EXPECT_TRUE(Drawn(L"PinValidation", L"#pin-validation-locked-out"));
    EXPECT_EQ(left(),
              L"The PIN is wrong, and too many wrong PINs were typed: entries are refused for a while. Try "
              L"again in 30 seconds.");

    for (const auto& [seconds, words] : std::vector<std::pair<std::uint32_t, std::wstring>>{
             {28, L"Try again in 28 seconds."}, {1, L"Try again in 1 second."}}) {
        afterEntry = seconds;
        Ping();
        EXPECT_EQ(left(),
                  L"The PIN is wrong, and too many wrong PINs were typed: entries are refused for a while. " + words);
    }
    afterEntry = 0;
    Ping();
    EXPECT_TRUE(Drawn(L"PinValidation", L"#pin-validation-locked-out"));
    EXPECT_EQ(left(), L"The wait is over: PINs are checked again. Type the PIN.");
    const std::size_t asked = lockOutAsked();
    Ping();
    EXPECT_EQ(lockOutAsked(), asked) << "no lock-out shown: nothing to count";

    // An entry while the lock-out holds was refused unchecked.
    afterEntry = 45;
    entered = true;
    TypePin(L"invalid-pin", L"4821");
    ASSERT_TRUE(Submit(L"invalid-pin"));
    EXPECT_EQ(left(),
              L"The PIN was not checked: after too many wrong PINs, entries are refused for a while. Try "
              L"again in 45 seconds.");
    EXPECT_EQ(runs_, 0);

    // The service's prompt: the entry goes, the answer comes as a callback, told as the desktop's own.
    Window().HidePinValidation();
    entered = false;
    Emit<IRpcPinCodeSignal::Method::PinCodeRequested>();
    TypePin(L"enter-pin", L"1111");
    ASSERT_TRUE(Submit(L"enter-pin"));
    afterEntry = 60;
    Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(false);
    EXPECT_EQ(left(),
              L"The PIN is wrong, and too many wrong PINs were typed: entries are refused for a while. Try "
              L"again in 60 seconds.");
}

TEST_F(PinValidationTest, ValuesOutsideTheTablesGiveEmptyTextsAndALine) {
    EXPECT_EQ(ValidationScenario::ToString(7), L"");
    EXPECT_EQ(logger_->Count(4000, L"Wrong scenario 7"), 1u);
    EXPECT_EQ(InputScenario::ToId(5), L"");
    EXPECT_EQ(logger_->Count(4000, L"Wrong scenario 5"), 1u);
    EXPECT_EQ(ValidationScenario::ToString(2), L"DesktopPinManagement");
    EXPECT_EQ(InputScenario::ToId(2), L"pin-sending-success");
    EXPECT_EQ(Prompt().GetPin(InputScenario::PinSendingSuccess), L"");
    EXPECT_EQ(logger_->Count(4000, L"Wrong scenario for get pin. Scenario: 2"), 1u);
    Prompt().SetEmailText(InputScenario::EnterPin, L"x@example.test");
    EXPECT_EQ(logger_->Count(4000, L"Wrong scenario for set email text. Scenario: 0"), 1u);
}

TEST_F(PinValidationTest, AFailingCallEndsItsStepAndTheActionIsDroppedAfterItsLine) {
    Lock(true, false);
    Guard();
    fake_->Fail<IRpcPinCode::Method::ForcePinCode>(RCF::RcfError_FeatureNotAvailable, "not built");
    TypePin(L"enter-pin", L"1111");
    ASSERT_TRUE(Submit(L"enter-pin"));
    EXPECT_EQ(logger_->Count(4000, L"RCF::RemoteException:"), 1u);
    EXPECT_EQ(ShownLightBox(), "PinValidation");
    EXPECT_EQ(runs_, 0);

    // A deferred action whose call fails: its line, dropped, and the prompt goes.
    fake_->ClearScripts();
    Lock(true, true);
    Prompt().SetFunction([this] {
        fake_->Fail<IRpcPinCode::Method::EnableWithoutPinRequest>(RCF::RcfError_FeatureNotAvailable, "not built");
        if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client())
            client->EnableWithoutPinRequest(true);
    });
    TypePin(L"enter-pin", L"1111");
    ASSERT_TRUE(Submit(L"enter-pin"));
    EXPECT_EQ(logger_->Count(4000, L"RCF::RemoteException:"), 2u);
    EXPECT_FALSE(Prompt().IsFunctionSet());
    EXPECT_EQ(ShownLightBox(), "none");
}

}  // namespace
}  // namespace CorvaneDesktopTests
