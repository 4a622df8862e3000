// The PIN management light box, its view and its presenter, on the whole page tree against the fake service: the
// scenarios and their moves, the first set-up road, the PIN road before a change, and the close through the
// service.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "PinTestSupport.h"

#include "CorvaneDesktop/Pin/IPinManagement.h"
#include "CorvaneServiceKernel/IRpcApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::IPinManagement;

// The changes the PIN page sends, by the ids its rows compare (a namespace of their own: the page tests are compiled
// in batches).
namespace Id {
constexpr int SetPin = IRpcPinCode::Method::SetPinWithoutPinRequest::id;
constexpr int SetAddressWithoutPin = IRpcPinCode::Method::RetrievalEmailWithoutPinRequest::id;
constexpr int SetAddress = IRpcPinCode::Method::RetrievalEmail::Of<void(const std::wstring&)>::id;
constexpr int ReadAddress = IRpcPinCode::Method::RetrievalEmail::Of<std::wstring()>::id;
}  // namespace Id
typedef IPinManagement::Scenario Scenario;

const wchar_t* const Management = L"PinManagement";

class PinManagementTest : public PinPageTree {
  protected:
    // The address is offered: a mail service for forgotten PINs is set up.
    const ForgottenPinMailService mail_;
    void SetUp() override {
        PinPageTree::SetUp();
        // An administrator's desktop unless a test says otherwise.
        fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(true);
        CorvaneCommon::CallerStanding::ForgetForTesting();
        Open();
        Ping();
        Calls();
        fake_->ClearRecords();
    }

    IPinManagement& Box() { return Page<IPinManagement>(Management); }
    // The light box in that scenario, as application management opens it.
    void Show(Scenario::Enum scenario) {
        Box().SetScenario(scenario);
        Window().ShowPinManagement();
    }
    std::wstring Shown() { return Element(Management, L"#pin-management")->GetAttribute("scenario"); }
    std::wstring Text(const wchar_t* selector) { return Element(Management, selector)->GetText(); }
    bool Press(const std::wstring& selector) { return Click(Management, L"#pin-management-" + selector); }

  public:
    // What the user types into a part's PIN inputs, the same again into its second entry, and its address input.
    void TypeNewPin(const std::wstring& part, const std::vector<std::wstring>& digits) {
        TypeInto(Management, L"#pin-management-" + part + L"-pin", digits);
        TypeInto(Management, L"#pin-management-" + part + L"-again", digits);
    }
    void TypeAddress(const std::wstring& part, const std::wstring& email) {
        ASSERT_TRUE(driver_->Type(Element(Management, L"#pin-management-" + part + L"-email"), email));
    }

  protected:
    // The service gone and back: a new Started, with the records and the log taken before it.
    void StartAgain() {
        fake_->Stop();
        Ping();
        fake_->Start();
        fake_->ClearRecords();
        logger_->Clear();
        Ping();
    }
    // The service's relay of a ShowLightbox to this desktop.
    void LightBoxRequest(int lightBox) {
        Emit<IRpcApplicationSignal::Method::ShowLightboxRequest>(static_cast<Lightbox::Enum>(lightBox), false);
    }
};

TEST_F(PinManagementTest, EachSubmitMovesToItsNextScenario) {
    const struct {
        const char* name;
        Scenario::Enum from;
        std::function<void(PinManagementTest&)> enter;
        const wchar_t* submit;
        const wchar_t* to;
        int serviceMethod;  // the one change the service gets, or -1
    } rows[] = {
        {"a first PIN, no address stored", Scenario::PinFirstTime,
         [](PinManagementTest& t) {
             t.TypeNewPin(L"pin-first-time", {L"1", L"2", L"3", L"4"});
         },
         L"pin-first-time-submit", L"email-first-time", Id::SetPin},
        {"a first address", Scenario::EmailFirstTime,
         [](PinManagementTest& t) { t.TypeAddress(L"email-first-time", L"owner@example.test"); },
         L"email-first-time-submit", L"pin-email-first-time-success", Id::SetAddressWithoutPin},
        {"a first address that is none", Scenario::EmailFirstTime,
         [](PinManagementTest& t) { t.TypeAddress(L"email-first-time", L"owner"); }, L"email-first-time-submit",
         L"email-first-time-fail", -1},
        {"its retry, still none", Scenario::EmailFirstTimeFail,
         [](PinManagementTest& t) { t.TypeAddress(L"email-first-time-fail", L"owner@"); },
         L"email-first-time-fail-submit", L"email-first-time-fail", -1},
        {"its retry, an address", Scenario::EmailFirstTimeFail,
         [](PinManagementTest& t) { t.TypeAddress(L"email-first-time-fail", L"owner@example.test"); },
         L"email-first-time-fail-submit", L"pin-email-first-time-success", Id::SetAddressWithoutPin},
        {"a PIN change", Scenario::PinChange,
         [](PinManagementTest& t) {
             t.TypeNewPin(L"pin-change", {L"9", L"8", L"7", L"6"});
         },
         L"pin-change-submit", L"pin-change-success", Id::SetPin},
        {"an address change", Scenario::EmailChange,
         [](PinManagementTest& t) { t.TypeAddress(L"email-change", L"new@example.test"); }, L"email-change-submit",
         L"email-change-success", Id::SetAddressWithoutPin},
        {"an address change that is none", Scenario::EmailChange,
         [](PinManagementTest& t) { t.TypeAddress(L"email-change", L"new at example"); }, L"email-change-submit",
         L"email-change-fail", -1},
        {"its retry, still none", Scenario::EmailChangeFail,
         [](PinManagementTest& t) { t.TypeAddress(L"email-change-fail", L"new@"); }, L"email-change-fail-submit",
         L"email-change-fail", -1},
        // Queued behind the lock: the summary waits for the service's report (below).
        {"its retry, through the service's lock", Scenario::EmailChangeFail,
         [](PinManagementTest& t) { t.TypeAddress(L"email-change-fail", L"new@example.test"); },
         L"email-change-fail-submit", L"email-change", Id::SetAddress},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Show(row.from);
        row.enter(*this);
        fake_->ClearRecords();
        ASSERT_TRUE(Press(row.submit));
        EXPECT_EQ(Shown(), row.to);
        for (const int method : {Id::SetAddressWithoutPin, Id::SetAddress, Id::SetPin})
            EXPECT_EQ(CountCalls<IRpcPinCode>(method), method == row.serviceMethod ? 1u : 0u) << method;
        EXPECT_EQ(ShownLightBox(), "PinManagement");
    }
    // The queued address is summed up once the service reports it, and only that address.
    Emit<IRpcPinCodeSignal::Method::RetrievalEmailChanged>(std::wstring(L"other@example.test"));
    EXPECT_EQ(Shown(), L"email-change");
    Emit<IRpcPinCodeSignal::Method::RetrievalEmailChanged>(std::wstring(L"new@example.test"));
    EXPECT_EQ(Shown(), L"email-change-success");
    Emit<IRpcPinCodeSignal::Method::RetrievalEmailChanged>(std::wstring(L"new@example.test"));
    Show(Scenario::EmailChange);
    Emit<IRpcPinCodeSignal::Method::RetrievalEmailChanged>(std::wstring(L"new@example.test"));
    EXPECT_EQ(Shown(), L"email-change") << "a report with no change waiting sums up nothing";
    // A refused address stays in the retry's input, whose submit is usable at once.
    Show(Scenario::EmailChange);
    TypeAddress(L"email-change", L"typed wrong");
    ASSERT_TRUE(Press(L"email-change-submit"));
    EXPECT_EQ(Box().GetEmailValue(Scenario::EmailChangeFail), L"typed wrong");
    EXPECT_FALSE(Element(Management, L"#pin-management-email-change-fail-submit")->IsDisabled());
}

// Without a mail service for forgotten PINs no address is asked for and none is promised: the summary says a
// forgotten PIN cannot be sent (the page's "mail" is "none", whose look shows those words in place of the address).
TEST_F(PinManagementTest, WithoutAMailServiceNoAddressIsAskedOrPromised) {
    const CorvaneTestSupport::ScopedEnvironment noMail("CORVANE_WEB_SERVICES",
                                                       std::string("/nonexistent/WebServices.json"));
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring());
    Show(Scenario::PinFirstTime);
    TypeNewPin(L"pin-first-time", {L"2", L"5", L"8", L"0"});
    ASSERT_TRUE(Press(L"pin-first-time-submit"));
    EXPECT_EQ(Shown(), L"pin-email-first-time-success");
    EXPECT_EQ(Element(Management, L"#pin-management")->GetAttribute("mail"), L"none");
    EXPECT_EQ(Text(L"#pin-management-pin-email-first-time-success-email"), L"");
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::RetrievalEmailWithoutPinRequest>(), 0u);
    EXPECT_EQ(std::get<0>((ArgumentsOf<IRpcPinCode::Method::SetPinWithoutPinRequest>().at(0))), L"2580");
}

TEST_F(PinManagementTest, ThePinIsShownNowhereAfterItWasEnteredAndTheAddressGoesWithTheBox) {
    const auto pageText = [this] { return Element(Management, L"#pin-management")->GetText(); };
    // An address is stored already: straight to the summary, which names that a PIN is set, not its digits.
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring(L"kept@example.test"));
    Show(Scenario::PinFirstTime);
    TypeNewPin(L"pin-first-time", {L"2", L"5", L"8", L"0"});
    ASSERT_TRUE(Press(L"pin-first-time-submit"));
    EXPECT_EQ(Shown(), L"pin-email-first-time-success");
    EXPECT_EQ(Text(L"#pin-management-pin-email-first-time-success-email"), L"kept@example.test");
    EXPECT_NE(pageText().find(L"Your PIN is set."), std::wstring::npos);
    EXPECT_EQ(pageText().find(L"2580"), std::wstring::npos);
    EXPECT_EQ(Box().GetPin(Scenario::PinFirstTime), L"");
    // Stored, taken as entered, then the lock on.
    EXPECT_EQ(std::get<0>((ArgumentsOf<IRpcPinCode::Method::SetPinWithoutPinRequest>().at(0))), L"2580");
    EXPECT_EQ(std::get<0>((ArgumentsOf<IRpcPinCode::Method::ForcePinCode>().at(0))), L"2580");
    EXPECT_TRUE(std::get<0>((ArgumentsOf<IRpcPinCode::Method::EnableWithoutPinRequest>().at(0))));
    EXPECT_EQ(fake_->Records().back().Is<IRpcPinCode::Method::EnableWithoutPinRequest>(), true);

    // None stored: the address is asked; no copy of the PIN waits for the summary, in the inputs or elsewhere.
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring());
    Show(Scenario::PinFirstTime);
    TypeNewPin(L"pin-first-time", {L"1", L"3", L"5", L"7"});
    ASSERT_TRUE(Press(L"pin-first-time-submit"));
    ASSERT_EQ(Shown(), L"email-first-time");
    EXPECT_EQ(Box().GetPin(Scenario::PinFirstTime), L"");
    TypeAddress(L"email-first-time", L"given@example.test");
    ASSERT_TRUE(Press(L"email-first-time-submit"));
    EXPECT_EQ(Shown(), L"pin-email-first-time-success");
    EXPECT_EQ(Text(L"#pin-management-pin-email-first-time-success-email"), L"given@example.test");
    EXPECT_EQ(pageText().find(L"1357"), std::wstring::npos);
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::CurrentPinCode::Of<std::wstring()>>(), 0u);

    // The summary's texts go with the light box.
    LightBoxRequest(1);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Text(L"#pin-management-pin-email-first-time-success-email"), L"");
    Show(Scenario::PinChange);
    TypeNewPin(L"pin-change", {L"4", L"4", L"4", L"4"});
    ASSERT_TRUE(Press(L"pin-change-submit"));
    EXPECT_EQ(Shown(), L"pin-change-success");
    EXPECT_NE(pageText().find(L"Your new PIN is set."), std::wstring::npos);
    EXPECT_EQ(pageText().find(L"4444"), std::wstring::npos);
    EXPECT_EQ(Box().GetPin(Scenario::PinChange), L"");
    // A box closed while a PIN is typed keeps none of it.
    Show(Scenario::PinChange);
    TypeNewPin(L"pin-change", {L"6", L"6", L"6", L"6"});
    Window().HideAllLightBoxes();
    EXPECT_EQ(Box().GetPin(Scenario::PinChange), L"");

    for (const wchar_t* pin : {L"2580", L"1357", L"4444", L"6666"})
        EXPECT_FALSE(Logged(pin)) << StringHelper::ToNarrow(pin);
}

// The PIN and the recovery address are an administrator's to change, the PIN known or not: another user is not
// asked for the PIN, and the service's refusal is told in the page's words, the box staying on its screen.
TEST_F(PinManagementTest, AUserWhoIsNoAdministratorIsToldThatThePinAndTheAddressAreAnAdministrators) {
    const std::wstring refusal =
        L"The service did not allow this change of the PIN lock. Only an administrator of this computer can set up the "
        L"PIN lock, change or remove its PIN, or change the address a new PIN is sent to.";
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    CorvaneCommon::CallerStanding::ForgetForTesting();
    Lock(true, true);
    const struct {
        const char* name;
        Scenario::Enum from;
        std::function<void(PinManagementTest&)> enter;
        const wchar_t* submit;
        int method;
        const char* serviceText;
    } rows[] = {
        {"a PIN change", Scenario::PinChange,
         [](PinManagementTest& t) {
             t.TypeNewPin(L"pin-change", {L"3", L"1", L"4", L"1"});
         },
         L"pin-change-submit", IRpcPinCode::Method::CurrentPinCode::Of<void(const std::wstring&)>::id,
         "IRpcPinCode::CurrentPinCode needs an administrator"},
        {"an address change", Scenario::EmailChange,
         [](PinManagementTest& t) { t.TypeAddress(L"email-change", L"mine@example.test"); }, L"email-change-submit",
         Id::SetAddressWithoutPin, "IRpcPinCode::RetrievalEmailWithoutPinRequest needs an administrator"},
        {"an address change from its retry", Scenario::EmailChangeFail,
         [](PinManagementTest& t) { t.TypeAddress(L"email-change-fail", L"mine@example.test"); },
         L"email-change-fail-submit", Id::SetAddress, "IRpcPinCode::RetrievalEmail needs an administrator"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake_->Fail<IRpcPinCode>(row.method, RCF::RcfError_AccessDenied, row.serviceText);
        Show(row.from);
        row.enter(*this);
        fake_->ClearRecords();
        ASSERT_TRUE(Press(row.submit));
        EXPECT_EQ(ShownLightBox(), "MessageBox") << "told at once, with no PIN prompt before";
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), refusal);
        EXPECT_EQ(CountCalls<IRpcPinCode>(row.method), 1u);
        ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
        EXPECT_EQ(ShownLightBox(), "PinManagement");
        EXPECT_NE(Shown(), L"pin-change-success");
        EXPECT_NE(Shown(), L"email-change-success");
        // Neither the administrators' setter nor a forced entry.
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::SetPinWithoutPinRequest>() +
                      CountCalls<IRpcPinCode::Method::ForcePinCode>(),
                  0u);
        fake_->ClearScripts();
        fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
        CorvaneCommon::CallerStanding::ForgetForTesting();
        Window().HideAllLightBoxes();
    }

    // An administrator keeps the outright change.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(true);
    CorvaneCommon::CallerStanding::ForgetForTesting();
    Show(Scenario::PinChange);
    TypeNewPin(L"pin-change", {L"2", L"7", L"1", L"8"});
    fake_->ClearRecords();
    ASSERT_TRUE(Press(L"pin-change-submit"));
    EXPECT_EQ((ArgumentsOf<IRpcPinCode::Method::SetPinWithoutPinRequest>()),
              (std::vector<std::tuple<std::wstring>>{{L"2718"}}));
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::CurrentPinCode::Of<void(const std::wstring&)>>(), 0u);
}

TEST_F(PinManagementTest, ARefusedOrFailedChangeIsToldInFrontOfTheBoxWhichStaysOnItsScreen) {
    const struct {
        const char* name;
        Scenario::Enum from;
        std::function<void(PinManagementTest&)> enter;
        const wchar_t* submit;
        int method;
    } rows[] = {
        {"a first PIN", Scenario::PinFirstTime,
         [](PinManagementTest& t) {
             t.TypeNewPin(L"pin-first-time", {L"1", L"2", L"3", L"4"});
         },
         L"pin-first-time-submit", Id::SetPin},
        // The stored address decides the summary: a failure to read it is told as well, and no PIN is set.
        {"a first PIN whose address cannot be read", Scenario::PinFirstTime,
         [](PinManagementTest& t) {
             t.TypeNewPin(L"pin-first-time", {L"1", L"2", L"3", L"4"});
         },
         L"pin-first-time-submit", Id::ReadAddress},
        {"a PIN change", Scenario::PinChange,
         [](PinManagementTest& t) {
             t.TypeNewPin(L"pin-change", {L"9", L"8", L"7", L"6"});
         },
         L"pin-change-submit", Id::SetPin},
        {"a recovery address", Scenario::EmailChange,
         [](PinManagementTest& t) { t.TypeAddress(L"email-change", L"new@example.test"); }, L"email-change-submit",
         Id::SetAddressWithoutPin},
    };
    const struct {
        int error;
        const char* serviceText;
        const wchar_t* shown;
    } failures[] = {
        {RCF::RcfError_AccessDenied, "IRpcPinCode::SetPinWithoutPinRequest needs an administrator",
         L"The service did not allow this change of the PIN lock. Only an administrator of this computer can set up "
         L"the PIN lock, change or remove its PIN, or change the address a new PIN is sent to."},
        {RCF::RcfError_Busy, "the change was not queued", L"The change was not made. The change was not queued."},
    };
    for (const auto& row : rows) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(row.name) + " " + failure.serviceText);
            fake_->Fail<IRpcPinCode>(row.method, failure.error, failure.serviceText);
            Show(row.from);
            row.enter(*this);
            fake_->ClearRecords();
            ASSERT_TRUE(Press(row.submit));
            // In front of the PIN box, which waits behind it on the same screen.
            EXPECT_EQ(ShownLightBox(), "MessageBox");
            EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), failure.shown);
            ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
            EXPECT_EQ(ShownLightBox(), "PinManagement");
            EXPECT_EQ(Shown(), Scenario::ToId(row.from));
            if (row.method == Id::ReadAddress) {
                EXPECT_EQ(CountCalls<IRpcPinCode::Method::SetPinWithoutPinRequest>(), 0u);
            }
            fake_->ClearScripts();
            fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(true);
            CorvaneCommon::CallerStanding::ForgetForTesting();
            Window().HideAllLightBoxes();
        }
    }
}

TEST_F(PinManagementTest, OnlyFourDigitsMakeANewPinAndTheSubmitFollowsTyping) {
    for (const auto& part : {std::make_pair(Scenario::PinFirstTime, L"pin-first-time"),
                             std::make_pair(Scenario::PinChange, L"pin-change")}) {
        SCOPED_TRACE(StringHelper::ToNarrow(part.second));
        const std::wstring submit = std::wstring(L"#pin-management-") + part.second + L"-submit";
        const struct {
            std::vector<std::wstring> digits;
            bool usable;
        } typed[] = {{{L"1", L"2", L"a", L"4"}, false},
                     {{L"1", L"2", L"3", L""}, false},
                     {{L"", L"", L"", L""}, false},
                     {{L"12", L"3", L"4", L""}, false},
                     {{L"1", L"2", L"3", L"4"}, true}};
        Show(part.first);
        EXPECT_TRUE(Element(Management, submit)->IsDisabled());
        for (const auto& row : typed) {
            TypeNewPin(part.second, row.digits);
            EXPECT_EQ(!Element(Management, submit)->IsDisabled(), row.usable);
        }
        // What the inputs hold is checked again on the click: "12a4", "123" and nothing send nothing.
        for (const std::vector<std::wstring>& digits :
             {std::vector<std::wstring>{L"1", L"2", L"a", L"4"}, std::vector<std::wstring>{L"1", L"2", L"3", L""},
              std::vector<std::wstring>{L"", L"", L"", L""}}) {
            TypeNewPin(part.second, digits);
            Element(Management, submit)->SetDisabled(false);
            fake_->ClearRecords();
            ASSERT_TRUE(Click(Management, submit));
            EXPECT_TRUE(fake_->Records().empty());
            EXPECT_EQ(Shown(), part.second);
        }
        // Entered again, the part is empty.
        TypeNewPin(part.second, {L"1", L"2", L"3", L"4"});
        Show(part.first);
        EXPECT_EQ(Box().GetPin(part.first), L"");
        EXPECT_TRUE(Element(Management, submit)->IsDisabled());
    }
    // An address's submit follows its input.
    Show(Scenario::EmailChange);
    TypeAddress(L"email-change", L"a");
    EXPECT_FALSE(Element(Management, L"#pin-management-email-change-submit")->IsDisabled());
    TypeAddress(L"email-change", L"");
    EXPECT_TRUE(Element(Management, L"#pin-management-email-change-submit")->IsDisabled());
}

// A new PIN is typed twice: the submit waits for both entries, and two that differ are told in front and send
// nothing, the second entry emptied for another try; the same twice is taken.
TEST_F(PinManagementTest, ANewPinIsTakenOnlyWhenTypedTheSameTwice) {
    for (const auto& part : {std::make_pair(Scenario::PinFirstTime, L"pin-first-time"),
                             std::make_pair(Scenario::PinChange, L"pin-change")}) {
        SCOPED_TRACE(StringHelper::ToNarrow(part.second));
        Show(part.first);
        const std::wstring submit = std::wstring(L"#pin-management-") + part.second + L"-submit";
        TypeInto(Management, std::wstring(L"#pin-management-") + part.second + L"-pin", {L"1", L"2", L"3", L"4"});
        EXPECT_TRUE(Element(Management, submit)->IsDisabled()) << "the second entry is still empty";
        TypeInto(Management, std::wstring(L"#pin-management-") + part.second + L"-again", {L"1", L"2", L"3", L"5"});
        EXPECT_FALSE(Element(Management, submit)->IsDisabled());
        fake_->ClearRecords();
        ASSERT_TRUE(Click(Management, submit));
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::SetPinWithoutPinRequest>(), 0u);
        EXPECT_EQ(ShownBox(), "MessageBox Warning! | The two PINs you typed differ. Type the same PIN twice.");
        EXPECT_EQ(Box().GetPinAgain(part.first), L"");
        EXPECT_EQ(Box().GetPin(part.first), L"1234") << "the first entry is kept";
        EXPECT_TRUE(Element(Management, submit)->IsDisabled());
        Window().HideAllLightBoxes();
    }
}

TEST_F(PinManagementTest, AChangeWithTheLockOnAndNoSessionWaitsForThePrompt) {
    Lock(true, false);
    Show(Scenario::PinChange);
    TypeNewPin(L"pin-change", {L"5", L"6", L"7", L"8"});
    ASSERT_TRUE(Press(L"pin-change-submit"));
    EXPECT_EQ(ShownLightBox(), "PinValidation");
    EXPECT_EQ(logger_->Count(2000, L"Show pin code request"), 1u);
    EXPECT_EQ(logger_->Find(2000, L"Show pin code request").at(0).function,
              "CorvaneDesktop::Presenter::PinManagement::CallWithPin");
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::SetPinWithoutPinRequest>(), 0u);

    // Cancelled there: nothing changed, and the change's part is still shown.
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-close"));
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::SetPinWithoutPinRequest>(), 0u);
    EXPECT_EQ(ShownLightBox(), "PinManagement");
    EXPECT_EQ(Shown(), L"pin-change");

    // Given there: the new PIN is read when the change runs.
    ASSERT_TRUE(Press(L"pin-change-submit"));
    for (int i = 1; i <= 4; ++i)
        Element(Management, L"#pin-management-pin-change-pin-" + std::to_wstring(i))->SetValue(std::to_wstring(9 - i));
    Lock(true, true);
    TypePin(L"enter-pin", L"5678");
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-submit"));
    EXPECT_EQ(std::get<0>((ArgumentsOf<IRpcPinCode::Method::SetPinWithoutPinRequest>().at(0))), L"8765");
    EXPECT_EQ(Shown(), L"pin-change-success");
    EXPECT_EQ(ShownLightBox(), "PinManagement");
}

TEST_F(PinManagementTest, TheSetUpIsNeitherAskedNorOfferedOnTheDesktopOfAUserWhoIsNoAdministrator) {
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    CorvaneCommon::CallerStanding::ForgetForTesting();
    fake_->Reply<IRpcPinCode::Method::PinSetupCompleted>(false);
    StartAgain();
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::RequestPinCodeSetup>(), 0u);
    Window().HideAllLightBoxes();
    fake_->ClearRecords();
    Emit<IRpcPinCodeSignal::Method::PinCodeSetupRequested>();
    EXPECT_EQ(ShownLightBox(), "none");
    // The offer stays for an administrator's desktop.
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>(), 0u);
    EXPECT_EQ(logger_->Count(2000, L"Pincode setup left to an administrator"), 1u);

    // A service from before the question cannot tell: taken as no.
    fake_->Fail<IRpcApplication::Method::CallerIsAdministrator>(RCF::RcfError_UnknownFunction, "no method 8");
    CorvaneCommon::CallerStanding::ForgetForTesting();
    Emit<IRpcPinCodeSignal::Method::PinCodeSetupRequested>();
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>(), 0u);
}

TEST_F(PinManagementTest, TheSetUpIsAskedOnceOnStartedAndOfferedOnTheServicesRequest) {
    // Started with the set-up not completed: the request goes to the service.
    fake_->Reply<IRpcPinCode::Method::PinSetupCompleted>(false);
    StartAgain();
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::RequestPinCodeSetup>(), 1u);
    EXPECT_EQ(logger_->Count(2000, L"Pincode setup isn't completed"), 1u);

    const struct {
        const char* name;
        bool exists;
        const wchar_t* shown;
    } rows[] = {{"no PIN yet", false, L"pin-first-time"}, {"a PIN from before", true, L"pin-migration"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Window().HideAllLightBoxes();
        Box().SetScenario(Scenario::EmailChange);
        fake_->Reply<IRpcPinCode::Method::PinCodeExists>(row.exists);
        fake_->ClearRecords();
        Emit<IRpcPinCodeSignal::Method::PinCodeSetupRequested>();
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(ShownLightBox(), "PinManagement");
        ASSERT_EQ((ArgumentsOf<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>().size()), 1u);
        EXPECT_TRUE(std::get<0>((ArgumentsOf<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>()[0])));
    }
    EXPECT_EQ(logger_->Count(2000, L"PinCode setup scenario = PinMigration"), 1u);

    // Completed: both only log.
    fake_->Reply<IRpcPinCode::Method::PinSetupCompleted>(true);
    Window().HideAllLightBoxes();
    fake_->ClearRecords();
    logger_->Clear();
    Emit<IRpcPinCodeSignal::Method::PinCodeSetupRequested>();
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>() +
                  CountCalls<IRpcPinCode::Method::RequestPinCodeSetup>(),
              0u);
    EXPECT_EQ(logger_->Count(2000, L"Pincode setup is already completed"), 2u);
}

TEST_F(PinManagementTest, TheLightBoxClosesThroughTheServiceInEveryDesktop) {
    const std::vector<const wchar_t*> closers = {L"pin-first-time-cancel",
                                                 L"email-first-time-cancel",
                                                 L"email-first-time-fail-cancel",
                                                 L"pin-email-first-time-success-close",
                                                 L"pin-change-close",
                                                 L"pin-change-success-close",
                                                 L"email-change-cancel",
                                                 L"email-change-fail-cancel",
                                                 L"email-change-success-close",
                                                 L"close",
                                                 L"app-management-link"};
    for (const wchar_t* closer : closers) {
        SCOPED_TRACE(StringHelper::ToNarrow(closer));
        Show(Scenario::PinMigration);
        fake_->ClearRecords();
        ASSERT_TRUE(Press(closer));
        const auto sent = ArgumentsOf<IRpcApplication::Method::ShowLightbox>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(static_cast<int>(std::get<0>(sent[0])), 1);
        EXPECT_FALSE(std::get<1>(sent[0]));
        // Still there until the service's request comes back; another light box's request leaves it.
        EXPECT_EQ(ShownLightBox(), "PinManagement");
        LightBoxRequest(0);
        EXPECT_EQ(ShownLightBox(), "PinManagement");
        LightBoxRequest(1);
        EXPECT_EQ(ShownLightBox(), "none");
    }
    // The link also shows application management.
    EXPECT_TRUE(IsShown(L"AppManagement"));
    EXPECT_EQ(Element(L"Features", L"#features-show-app")->GetAttribute("active"), L"true");
}

TEST_F(PinManagementTest, ValuesOutsideTheTablesChangeNothingAndAreLogged) {
    EXPECT_EQ(Scenario::ToId(10), L"");
    EXPECT_EQ(logger_->Count(4000, L"Wrong scenario 10"), 1u);
    Box().SetEmailValue(Scenario::PinChange, L"x");
    Box().SetEmailText(Scenario::EmailChange, L"x");
    EXPECT_EQ(Box().GetPin(Scenario::EmailChange), L"");
    EXPECT_EQ(Box().GetEmailValue(Scenario::PinMigration), L"");
    for (const wchar_t* line :
         {L"Wrong scenario for set email value. Scenario: 4", L"Wrong scenario for set email text. Scenario: 6",
          L"Wrong scenario for get pin. Scenario: 6", L"Wrong scenario for get email value. Scenario: 9"})
        EXPECT_EQ(logger_->Count(4000, line), 1u) << StringHelper::ToNarrow(line);
    // A failing call ends its step: the part stays and nothing is half shown.
    fake_->Fail<IRpcPinCode>(FakeService::AllMethods, RCF::RcfError_FeatureNotAvailable, "not built");
    Show(Scenario::PinFirstTime);
    TypeNewPin(L"pin-first-time", {L"1", L"2", L"3", L"4"});
    ASSERT_TRUE(Press(L"pin-first-time-submit"));
    EXPECT_EQ(Shown(), L"pin-first-time");
    EXPECT_EQ(logger_->Count(4000, L"RCF::RemoteException:"), 1u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
