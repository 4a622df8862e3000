// The notification center's pages of a protection that is off (automatic definitions updates, real-time
// protection, e-mail protection), their view and their presenters, on the whole page tree against the fake
// service: one table over the three pages.

#include "NotificationPages/NotificationPageTestSupport.h"
#include "Pin/PinTestSupport.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::INotificationCenterCoordinator;

// The page every successful choice or link in these tests leads back to; a choice that is refused,
// failed or still waiting for a PIN leaves the detail page in front instead.
const wchar_t* const OffList = L"NotificationCenter";

// One row per page. The type is the number the service receives before the colon of an action, the
// id is the middle part of the page's element selectors, and the function is the one the log names
// for a PIN request or a failed PIN query. The order counts: the failed-call test takes the row at
// index 1, real-time protection.
const struct OffPage {
    const wchar_t* name;
    const wchar_t* id;
    int type;
    void (INotificationCenterCoordinator::*show)();
    const char* function;
} OffPages[] = {
    {L"NotificationCenterAutomaticDefinitionsUpdateDisabled", L"automatic-definitions-update-disabled", 3,
     &INotificationCenterCoordinator::ShowAutomaticDefinitionsUpdateDisabled,
     "CorvaneDesktop::Presenter::NotificationCenterAutomaticDefinitionsUpdateDisabled::CallWithPin"},
    {L"NotificationCenterRealTimeProtectionDisabled", L"real-time-protection-disabled", 4,
     &INotificationCenterCoordinator::ShowRealTimeProtectionDisabled,
     "CorvaneDesktop::Presenter::NotificationCenterRealTimeProtectionDisabled::CallWithPin"},
    {L"NotificationCenterEmailProtectionDisabled", L"email-protection-disabled", 5,
     &INotificationCenterCoordinator::ShowEmailProtectionDisabled,
     "CorvaneDesktop::Presenter::NotificationCenterEmailProtectionDisabled::CallWithPin"},
};

class ProtectionOffPagesTest : public NotificationPageTree<PinPageTree> {
  protected:
    // The notification center in front with the page in it, and a clean record of the service's calls.
    void OpenPage(const OffPage& page) {
        // Opening a page also clears the service's recorded calls, so the counts a test checks run
        // from the latest opening. The log is not cleared, which is why tests compare its lines
        // with an earlier count or look for a text of their own.
        ShowInCenter(page.show);
        ASSERT_TRUE(IsShown(page.name));
    }
    // For the e-mail row and the suffix "select" this gives
    // "#notification-center-email-protection-disabled-select".
    std::wstring Selector(const OffPage& page, const wchar_t* suffix) {
        return std::wstring(L"#notification-center-") + page.id + L"-" + suffix;
    }
    // This overload hides the base class's three-argument one, so the call inside has to name the
    // base. The result is the entry shown once the page's handlers have run, not the entry that
    // was chosen.
    std::int32_t Choose(const OffPage& page, std::int32_t entry) {
        return NotificationPageTree::Choose(page.name, Selector(page, L"select"), entry);
    }
    // The same form as the strings of Actions(): action 2 on the real-time protection page is
    // "4:2".
    std::string Sent(const OffPage& page, int action) {
        return std::to_string(page.type) + ":" + std::to_string(action);
    }
};

TEST_F(ProtectionOffPagesTest, AnEntryOtherThanTheFixIsSentAtOnceThenTheListShowsAndTheDropDownRestsOnTheFix) {
    Open();
    for (const OffPage& page : OffPages) {
        SCOPED_TRACE(StringHelper::ToNarrow(page.name));
        // The drop-down shows the fix at load.
        OpenPage(page);
        EXPECT_EQ(Element(page.name, Selector(page, L"select"))->AsSelect()->SelectedValue(), 1);
        // Entry 3 is chosen but 1 comes back, since the drop-down returns to the fix after the
        // choice is handled. That the choice itself got through shows only in the recorded action,
        // for example "3:3" on the first page.
        EXPECT_EQ(Choose(page, 3), 1);
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 3)});
        EXPECT_TRUE(IsShown(OffList));
        EXPECT_FALSE(IsShown(page.name));
        // With the lock on, a postponement needs no PIN either.
        Lock(true, false);
        OpenPage(page);
        EXPECT_EQ(Choose(page, 2), 1);
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 2)});
        // Both counts are unsigned, so a sum of zero means that neither question was asked.
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>() + CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), 0u);
        EXPECT_EQ(ShownLightBox(), "none");
        EXPECT_TRUE(IsShown(OffList));
        // The lock goes off again because the next page of the loop begins with the case without a
        // lock.
        Lock(false, false);
    }
}

TEST_F(ProtectionOffPagesTest, TheFixIsSentAtOnceWhenTheLockIsOffOrThePinConfirmed) {
    Open();
    const struct {
        const char* name;
        bool enabled, confirmed;
        // How often the service is asked whether the PIN is confirmed. With the lock off the
        // expected number is 0 although the answer would be yes: the first question, whether the
        // lock is on, already settles it.
        std::size_t confirmedAsked;
    } cases[] = {{"lock off", false, true, 0}, {"lock on, PIN confirmed", true, true, 1}};
    for (const auto& test : cases)
        for (const OffPage& page : OffPages) {
            SCOPED_TRACE(std::string(test.name) + " " + StringHelper::ToNarrow(page.name));
            Lock(test.enabled, test.confirmed);
            OpenPage(page);
            EXPECT_EQ(Choose(page, 1), 1);
            EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 1)});
            EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>(), 1u);
            EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), test.confirmedAsked);
            EXPECT_EQ(ShownLightBox(), "none");
            EXPECT_TRUE(IsShown(OffList));
        }
    // Checked once after the loops, as log lines add up: none of the six combinations of lock
    // state and page may have asked for a PIN.
    EXPECT_EQ(logger_->Count(2000, L"Show pin code request"), 0u);
}

TEST_F(ProtectionOffPagesTest, WithoutAConfirmedPinTheFixWaitsForThePromptAndIsSentOnceAfterTheRightPin) {
    Open();
    for (const OffPage& page : OffPages) {
        SCOPED_TRACE(StringHelper::ToNarrow(page.name));
        Lock(true, false);
        OpenPage(page);
        // Requests of the pages already visited are still in the log, so the number before the
        // choice is kept and exactly one more is expected.
        const std::size_t asked = logger_->Find(2000, L"Show pin code request").size();
        EXPECT_EQ(Choose(page, 1), 1);
        const auto lines = logger_->Find(2000, L"Show pin code request");
        ASSERT_EQ(lines.size(), asked + 1);
        // The three pages log the same text; the function tells that the request came from this
        // page's own presenter.
        EXPECT_EQ(lines.back().function, page.function);
        EXPECT_EQ(ShownLightBox(), "PinValidation");
        EXPECT_EQ(Prompt().GetValidationScenario(), CorvaneDesktop::View::IPinValidation::ValidationScenario::Desktop);
        EXPECT_EQ(Screen(), L"enter-pin");
        EXPECT_TRUE(Actions().empty());
        EXPECT_TRUE(IsShown(page.name));
        // A wrong PIN sends nothing; the right one on the same request sends the fix once and shows the list.
        TypePin(L"enter-pin", L"1234");
        ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-submit"));
        EXPECT_EQ(Screen(), L"invalid-pin");
        EXPECT_TRUE(Actions().empty());
        // The service's answer changes while the prompt stays open, so the second PIN completes
        // the request that the first one left waiting.
        Lock(true, true);
        TypePin(L"invalid-pin", L"4321");
        ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-invalid-pin-submit"));
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 1)});
        EXPECT_EQ(ShownLightBox(), "none");
        EXPECT_TRUE(IsShown(OffList));
        // Running the prompt's action once more must add nothing: the request is used up by the
        // first success, and the count stays at 1.
        Prompt().Execute();
        EXPECT_EQ(Actions().size(), 1u);
    }
}

TEST_F(ProtectionOffPagesTest, ACancelledPromptSendsNothingAndTwoFixesBeforeThePinSendOne) {
    Open();
    for (const OffPage& page : OffPages) {
        SCOPED_TRACE(StringHelper::ToNarrow(page.name));
        Lock(true, false);
        OpenPage(page);
        Choose(page, 1);
        // Closing the prompt drops the request and leaves the detail page in front, so the same
        // page can be used for the second half without opening it again.
        ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-close"));
        EXPECT_EQ(ShownLightBox(), "none");
        EXPECT_TRUE(Actions().empty());
        EXPECT_TRUE(IsShown(page.name));

        // The drop-down and then the button, which stands for the fix again: one request, one action.
        Choose(page, 1);
        ASSERT_TRUE(Click(page.name, Selector(page, L"button")));
        EXPECT_EQ(ShownLightBox(), "PinValidation");
        Lock(true, true);
        TypePin(L"enter-pin", L"4321");
        ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-submit"));
        // The records were not cleared since the page was opened, so this one entry also proves
        // that the cancelled request was not sent late. Two waiting requests would show as two
        // equal entries.
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 1)});
        EXPECT_TRUE(IsShown(OffList));
    }
}

TEST_F(ProtectionOffPagesTest, TheButtonSendsTheShownEntryAndWithoutADropDownNoAction) {
    Open();
    for (const OffPage& page : OffPages) {
        SCOPED_TRACE(StringHelper::ToNarrow(page.name));
        OpenPage(page);
        // Entry 4 is sent at once and the drop-down falls back to 1. Opening the page again clears
        // that action from the records, so the button's own action stands alone, as "5:1" on the
        // e-mail page.
        Choose(page, 4);
        OpenPage(page);
        ASSERT_TRUE(Click(page.name, Selector(page, L"button")));
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 1)});
        OpenPage(page);
        // With no drop-down to read, the button sends action 0. That is not the fix, so the lock
        // is not asked about. The removal comes last because the steps before it need the element.
        ASSERT_TRUE(Element(page.name, Selector(page, L"select"))->Remove());
        ASSERT_TRUE(Click(page.name, Selector(page, L"button")));
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 0)});
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>(), 0u);
    }
}

TEST_F(ProtectionOffPagesTest, BothLinksReturnToTheListWithoutACallAndUnconnectedTheActionsDoNothing) {
    Open();
    fake_->Stop();
    Ping();
    for (const OffPage& page : OffPages)
        for (const wchar_t* link : {L"notification-center", L"back"}) {
            SCOPED_TRACE(StringHelper::ToNarrow(std::wstring(page.name) + L" " + link));
            // Each link leaves the page, so it is opened anew for the next one; this works without
            // the service.
            OpenPage(page);
            EXPECT_EQ(Choose(page, 3), 1);
            EXPECT_EQ(Choose(page, 1), 1);
            ASSERT_TRUE(Click(page.name, Selector(page, L"button")));
            EXPECT_TRUE(IsShown(page.name));
            EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
            ASSERT_TRUE(Click(page.name, Selector(page, link)));
            EXPECT_TRUE(IsShown(OffList));
        }
    EXPECT_TRUE(fake_->Records().empty());
}

TEST_F(ProtectionOffPagesTest, WithoutThePinConnectionTheFixIsDroppedWithoutALineAndTheOthersStillGo) {
    Open();
    // Only the PIN connection is cut. The notification center's stays up, which is why entry 2
    // still arrives below while the fix, which must first ask about the lock, does not.
    CorvaneCommon::PinCodeServer::Instance()->Disconnect();
    // Counted after the disconnection, so that lines it may log itself are left out of the
    // comparison at the end.
    const std::size_t lines = logger_->Lines().size();
    for (const OffPage& page : OffPages) {
        SCOPED_TRACE(StringHelper::ToNarrow(page.name));
        OpenPage(page);
        Choose(page, 1);
        EXPECT_TRUE(Actions().empty());
        EXPECT_TRUE(IsShown(page.name));
        EXPECT_EQ(ShownLightBox(), "none");
        Choose(page, 2);
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 2)});
    }
    EXPECT_EQ(logger_->Lines().size(), lines);
}

TEST_F(ProtectionOffPagesTest, AFailedCallEndsTheHandlerWithOneLineAndTheConnectionStaysUp) {
    Open();
    const OffPage& page = OffPages[1];
    // The error is an answer from the service, not a lost connection, so the handler ends but
    // later calls still go through.
    fake_->Fail<IRpcPinCode::Method::Enabled>(RCF::RcfError_FeatureNotAvailable, "lock unknown");
    OpenPage(page);
    Choose(page, 1);
    EXPECT_EQ(logger_->Find(4000, L"lock unknown").size(), 1u);
    EXPECT_EQ(logger_->Find(4000, L"lock unknown")[0].function, page.function);
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(ShownLightBox(), "none");

    // The action the service failed is told with its reason, besides its line.
    fake_->Fail<IRpcNotificationCenter::Method::Action>(RCF::RcfError_FeatureNotAvailable, "no actions");
    // Entry 3 needs no PIN question, so the failure set above for that question does not stand in
    // its way and the choice reaches the failing action.
    Choose(page, 3);
    EXPECT_EQ(logger_->Count(4000, L"no actions"), 1u);
    EXPECT_TRUE(IsShown(page.name));
    Ping();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    // The service's reason "no actions" is shown as a sentence of its own, with a capital and a
    // full stop.
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), L"The change was not made. No actions.");
}

// Hiding a warning that protection is down is an administrator's (the Action row): for a user who is no
// administrator each page's postponing, ignoring and dismissing entries are disabled, its line says who may, and
// such an entry chosen all the same (as a page's script could) asks for nothing; the fix stays the user's.
TEST_F(ProtectionOffPagesTest, AUserWhoIsNoAdministratorIsOfferedOnlyTheFix) {
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    Open();
    for (const OffPage& page : OffPages) {
        SCOPED_TRACE(StringHelper::ToNarrow(page.name));
        OpenPage(page);
        std::string disabled;
        const auto options = Element(page.name, Selector(page, L"select"))->QuerySelectorAll(L"option");
        // Joins the values of the disabled options in page order: "234" means that 2, 3 and 4 are
        // disabled and 1, the fix, is not.
        while (const auto option = options->Next())
            if (option->IsDisabled()) disabled += StringHelper::ToNarrow(option->GetAttribute("value"));
        EXPECT_EQ(disabled, "234");
        const auto line = Element(page.name, Selector(page, L"administrator-only"));
        EXPECT_FALSE(line->HasAttribute("hidden"));
        EXPECT_EQ(line->GetText(),
                  L"Only an administrator of this computer can put off, ignore or dismiss a warning "
                  L"that protection is down.");
        EXPECT_EQ(Choose(page, 3), 1);
        EXPECT_TRUE(Actions().empty());
        EXPECT_TRUE(IsShown(page.name));
        EXPECT_EQ(Choose(page, 1), 1);
        // The records still reach back to the opening of the page, so a single entry also shows
        // that the refused choice of 3 was never sent.
        EXPECT_EQ(Actions(), std::vector<std::string>{Sent(page, 1)});
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
