// The notice and promotion pages, outer and inner, their views and presenters, on the whole page tree against the
// fake service. Each case runs for both kinds: the two families differ only in their names and their kind.

#include "PageTree.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Notifications/AnnouncementPageView.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Notifications/INotificationCenterNotice.h"
#include "CorvaneDesktop/Notifications/INotificationCenterPromo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::INotificationCenterCoordinator;

// The page where a successful yes or no, and both links of the outer page, are expected to end.
const wchar_t* const TheList = L"NotificationCenter";

// One family: its page names, its selectors' infix, the kind its buttons dismiss and its show operation.
struct Family {
    const char* name;
    // The outer page carries the two links back to the list, the inner one the address text and
    // the yes and no buttons, so a click has to name the right one of the two. The id is the infix
    // that Selector puts into element ids.
    std::wstring page, content, id;
    int type;
    // A pointer to member, so it is called on the object that Coordinator returns:
    // (Coordinator().*family.show)().
    void (INotificationCenterCoordinator::*show)();
    // The two kinds take their address through separate view interfaces, so each family wraps its
    // own call.
    std::function<void(PageTree&, const std::wstring&)> setContent;
};

// Selectors, expected actions and page names all derive from a Family, so one test body serves
// both kinds.
class AnnouncementPagesTest : public PageTree {
  protected:
    // The order matters: ADocumentsButtonsActOnlyOnTheirOwnKindsPage takes index 0 for the notice
    // and finds the other kind at 1 - i, which holds for exactly two entries. The lambdas capture
    // this, so a Family must not outlive its fixture.
    std::vector<Family> Families() {
        return {
            {"notice", L"NotificationCenterNotice", L"NotificationCenterNoticeContent", L"notice",
             NotificationType::Notice, &INotificationCenterCoordinator::ShowNotice,
             [this](PageTree&, const std::wstring& address) {
                 Page<CorvaneDesktop::View::INotificationCenterNotice>(L"NotificationCenterNotice").SetContent(address);
             }},
            {"promotion", L"NotificationCenterPromo", L"NotificationCenterPromoContent", L"promo",
             NotificationType::Promo, &INotificationCenterCoordinator::ShowPromo,
             [this](PageTree&, const std::wstring& address) {
                 Page<CorvaneDesktop::View::INotificationCenterPromo>(L"NotificationCenterPromo").SetContent(address);
             }}};
    }

    INotificationCenterCoordinator& Coordinator() {
        return Page<INotificationCenterCoordinator>(L"NotificationCenterCoordinator");
    }
    // The family's page in front with the document at that address, as the list opens it.
    void OpenAt(const Family& family, const std::wstring& address) {
        // Starting from the navigation lets a test call this again after a click has left the
        // page. A failed ASSERT ends only this helper, not the test that called it.
        ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
        // The address is set before the page is shown, and pending work is run before the inner
        // page is looked for.
        family.setContent(*this, address);
        (Coordinator().*family.show)();
        RunUntilIdle();
        ASSERT_TRUE(IsShown(family.content));
    }
    // For the notice and the suffix "yes" this gives "#notification-center-notice-yes".
    std::wstring Selector(const Family& family, const wchar_t* suffix) {
        return L"#notification-center-" + family.id + L"-" + suffix;
    }
    // The actions sent, "<kind>:<action>", oldest first.
    std::vector<std::string> Actions() {
        // Tests that compare the whole list clear the records after OpenAt, so that it holds only
        // what the click under test sent.
        std::vector<std::string> sent;
        for (const auto& call : ArgumentsOf<IRpcNotificationCenter::Method::Action>())
            sent.push_back(std::to_string(std::get<0>(call)) + ":" + std::to_string(std::get<1>(call)));
        return sent;
    }
    // Yes and no are expected to send this same pair, the family's own kind followed by 4.
    std::string Dismissal(const Family& family) { return std::to_string(family.type) + ":4"; }
    // The address of the inner page's frame, which can differ from the address written in the
    // page's text.
    std::wstring FrameAddress(const Family& family) { return FindPage(family.content)->GetFrame()->Url(); }
};

TEST_F(AnnouncementPagesTest, YesOpensTheWebAddressThenDismissesThenShowsTheList) {
    std::size_t openedAtDismissal = 0;
    // Counting the opened addresses while the service handles the action proves the order: 1 means
    // the address was opened before the dismissal arrived, 0 would mean the dismissal came first.
    fake_->On<IRpcNotificationCenter::Method::Action>(
        [&](NotificationType::Enum&, NotificationAction::Enum&) { openedAtDismissal = shell_->opened.size(); });
    Open();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        // Without this the promotion's round would still hold the notice's address, and the count
        // at the dismissal would be 2.
        shell_->opened.clear();
        const std::wstring address = L"http://" + family.id + L".test/offer?id=1";
        OpenAt(family, address);
        // The inner page stands for the document: it shows the address and offers it through yes.
        EXPECT_EQ(Element(family.content, Selector(family, L"address"))->GetText(), address);
        EXPECT_EQ(Element(family.content, Selector(family, L"yes"))->GetAttribute("url"), address);
        EXPECT_EQ(FrameAddress(family), address);
        fake_->ClearRecords();
        ASSERT_TRUE(Click(family.content, Selector(family, L"yes")));
        EXPECT_EQ(shell_->opened, std::vector<std::string>{StringHelper::ToNarrow(address)});
        EXPECT_EQ(openedAtDismissal, 1u);
        EXPECT_EQ(Actions(), std::vector<std::string>{Dismissal(family)});
        EXPECT_TRUE(IsShown(TheList));
    }
}

TEST_F(AnnouncementPagesTest, AnAddressThatIsNoWebAddressIsNeverOpenedAndTheItemIsStillDismissed) {
    Open();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const struct {
            std::wstring url;
            bool opened;
        } cases[] = {{L"/usr/bin/xterm", false},
                     {L"file:///etc/passwd", false},
                     {L"javascript:alert(1)", false},
                     {L"httpx://" + family.id + L".test/", false},
                     {L"", false},
                     {L"HTTPS://" + family.id + L".test/", true},
                     {L"Http://" + family.id + L".test/", true}};
        for (const auto& test : cases) {
            SCOPED_TRACE(StringHelper::ToNarrow(test.url));
            shell_->opened.clear();
            OpenAt(family, L"http://" + family.id + L".test/");
            // The page is opened with an ordinary address and only the button's attribute is
            // replaced, so the check is exercised at the click, on what the button holds then.
            Element(family.content, Selector(family, L"yes"))->SetAttribute("url", test.url);
            fake_->ClearRecords();
            ASSERT_TRUE(Click(family.content, Selector(family, L"yes")));
            EXPECT_EQ(shell_->opened.size(), test.opened ? 1u : 0u);
            // Expected in refused and opened cases alike: refusing the address must not keep the
            // item in the list.
            EXPECT_EQ(Actions(), std::vector<std::string>{Dismissal(family)});
            EXPECT_TRUE(IsShown(TheList));
        }
    }
}

TEST_F(AnnouncementPagesTest, NoDismissesAndShowsTheListAndBothLinksReturnToIt) {
    Open();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        OpenAt(family, L"http://" + family.id + L".test/");
        fake_->ClearRecords();
        ASSERT_TRUE(Click(family.content, Selector(family, L"no")));
        EXPECT_EQ(Actions(), std::vector<std::string>{Dismissal(family)});
        EXPECT_TRUE(IsShown(TheList));
        // Each link leaves the page, so the page is opened afresh before the next one.
        for (const wchar_t* link : {L"notification-center", L"back"}) {
            OpenAt(family, L"http://" + family.id + L".test/");
            ASSERT_TRUE(Click(family.page, Selector(family, link)));
            EXPECT_TRUE(IsShown(TheList));
        }
    }
    // Nothing clears the opened addresses in this test, so one check after the loop covers both
    // families.
    EXPECT_TRUE(shell_->opened.empty());
}

TEST_F(AnnouncementPagesTest, UnconnectedTheButtonsDoNothingWhileTheLinksStillReturn) {
    Open();
    // The tree is built while the service runs and loses it afterwards, so the pages exist but
    // have nothing to send to.
    fake_->Stop();
    Ping();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        OpenAt(family, L"http://" + family.id + L".test/");
        ASSERT_TRUE(Click(family.content, Selector(family, L"yes")));
        ASSERT_TRUE(Click(family.content, Selector(family, L"no")));
        EXPECT_TRUE(shell_->opened.empty());
        // A dismissal that cannot be sent must not move on to the list.
        EXPECT_TRUE(IsShown(family.content));
        ASSERT_TRUE(Click(family.page, Selector(family, L"back")));
        EXPECT_TRUE(IsShown(TheList));
    }
    fake_->Start();
    // The records are not cleared in this test, so this covers the yes and no clicks of both
    // families.
    EXPECT_TRUE(Actions().empty());
}

TEST_F(AnnouncementPagesTest, AFailedDismissalIsToldAndThePageStays) {
    fake_->Fail<IRpcNotificationCenter::Method::Action>(39, "no notification center");
    Open();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        OpenAt(family, L"http://" + family.id + L".test/");
        ASSERT_TRUE(Click(family.content, Selector(family, L"no")));
        EXPECT_TRUE(IsShown(family.content));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        // The failure's own text follows the fixed sentence, with its first letter raised and a
        // full stop added.
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
                  L"The change was not made. No notification center.");
        // Closed here so that the box seen in the second round is the second family's own.
        Window().HideAllLightBoxes();
    }
    // One line for each family's failed dismissal, two in all.
    EXPECT_EQ(logger_->Count(4000, L"no notification center"), 2u);
}

TEST_F(AnnouncementPagesTest, TheSameAddressAgainLoadsNothingAndANewOneLoads) {
    Open();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        // An empty address before any other: nothing.
        family.setContent(*this, L"");
        EXPECT_EQ(FrameAddress(family), L"");
        const std::wstring first = L"http://" + family.id + L".test/1";
        family.setContent(*this, first);
        EXPECT_EQ(FrameAddress(family), first);
        // The frame elsewhere meanwhile: the same address again leaves it there.
        FindPage(family.content)->GetFrame()->LoadUrl(L"http://elsewhere.test/");
        // The frame's address now differs from this one and still nothing loads, so the comparison
        // is with the address last set, not with where the frame is.
        family.setContent(*this, first);
        EXPECT_EQ(FrameAddress(family), L"http://elsewhere.test/");
        EXPECT_EQ(Element(family.content, Selector(family, L"address"))->GetText(), first);
        const std::wstring second = L"http://" + family.id + L".test/2";
        family.setContent(*this, second);
        EXPECT_EQ(FrameAddress(family), second);
        EXPECT_EQ(Element(family.content, Selector(family, L"yes"))->GetAttribute("url"), second);
    }
}

TEST_F(AnnouncementPagesTest, AReconnectionBringsTheDocumentBackInFront) {
    Open();
    // Holds the covering frames until the test ends, past the reconnection and the second loop.
    std::vector<boost::intrusive_ptr<MarkupFrame::IFrame>> others;
    for (const Family& family : Families()) {
        OpenAt(family, L"http://" + family.id + L".test/");
        // Another frame in front of the document.
        others.push_back(MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateFrame());
        others.back()->LoadPage(L"Loading.htm");
        RunUntilIdle();
        Element(family.page, L"#content-holder")->ShowFrame(others.back());
        EXPECT_FALSE(IsShown(family.content));
    }
    // Both families are covered before this single loss and return of the service, so one
    // reconnection has to restore both.
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        (Coordinator().*family.show)();
        // Show alone is enough here: no address is set again after the reconnection.
        EXPECT_TRUE(IsShown(family.content));
    }
}

TEST_F(AnnouncementPagesTest, ADocumentsButtonsActOnlyOnTheirOwnKindsPage) {
    Open();
    const std::vector<Family> families = Families();
    for (std::size_t i = 0; i < families.size(); ++i) {
        const Family& family = families[i];
        // 1 - i turns 0 into 1 and 1 into 0.
        const Family& other = families[1 - i];
        SCOPED_TRACE(family.name);
        OpenAt(family, L"http://" + family.id + L".test/");
        // The other kind's document loaded into this kind's page.
        auto& content = Page<MarkupFrame::FrameView>(family.content);
        // In the notice's round the buttons are "notification-center-promo-yes" and
        // "notification-center-promo-no", ids that the notice page does not answer to.
        const std::wstring markup = L"<body><button id=\"notification-center-" + other.id +
                                    L"-yes\" url=\"http://other.test/\">Yes</button><button id=\"notification-center-" +
                                    other.id + L"-no\">No</button></body>";
        // Index 0 is the notice. A cast to the wrong kind's interface would throw std::bad_cast,
        // as these are reference casts.
        if (i == 0)
            dynamic_cast<CorvaneDesktop::View::INotificationCenterNoticeContent&>(content).SetHtml(markup);
        else
            dynamic_cast<CorvaneDesktop::View::INotificationCenterPromoContent&>(content).SetHtml(markup);
        fake_->ClearRecords();
        // The clicks must succeed, which shows that the foreign buttons are there; the empty
        // results below then mean that they were ignored, not that they were missing.
        ASSERT_TRUE(Click(family.content, Selector(other, L"yes")));
        ASSERT_TRUE(Click(family.content, Selector(other, L"no")));
        EXPECT_TRUE(Actions().empty());
        EXPECT_TRUE(shell_->opened.empty());
        EXPECT_TRUE(IsShown(family.content));
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
