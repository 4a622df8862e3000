// The home area's container and the page files of the home pages, on the whole page tree against the fake service.

#include "PageTree.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "MarkupFrame/IElementList.h"

#include <gtest/gtest.h>

#include <functional>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

// Drives the home container from the service's side and the user's, and reads off two things: the
// page shown and the questions that led to it. The fake service answers from two flags at the
// moment it is asked, so a test sets the flags first and raises an event after. Displayed() and
// Asked() then give the outcome. Each test chooses when Open() loads the page tree and when Ping()
// makes the connection notice the service, because the container has to cope with either order,
// with a service that is gone and with one that fails.
class HomeCoordinatorTest : public PageTree {
  protected:
    void SetUp() override {
        PageTree::SetUp();
        // The notification center's list asks about the same two kinds on the same events: a page without its
        // view stands in for it.
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
            L"NotificationCenter", [this] { return boost::make_shared<NamedPage>(L"NotificationCenter", journal_); });
        fake_->On<IRpcNotificationCenter::Method::Actual>([this](NotificationType::Enum& type) {
            return (type == NotificationType::NoDefinitions && noDefinitions_) ||
                   (type == NotificationType::SoftwareUpdateAvailable && softwareUpdate_);
        });
    }

    // The home page the user sees.
    std::string Displayed() {
        // Collects every home page that is shown, not the first one: two at once give
        // "HomeNoDefinitions+Home", which matches no expectation.
        std::string shown;
        for (const wchar_t* page : {L"HomeSoftwareUpdateAvailable", L"HomeNoDefinitions", L"Home"})
            if (IsShown(page)) shown += (shown.empty() ? "" : "+") + StringHelper::ToNarrow(page);
        return shown.empty() ? "none" : shown;
    }

    // The kinds the container asked about (the dashboard asks about others), in order; taken.
    std::vector<int> Asked() {
        std::vector<int> asked;
        for (const FakeService::Record& record : fake_->Records()) {
            if (!record.Is<IRpcNotificationCenter::Method::Actual>()) continue;
            const int type =
                std::get<0>(FakeService::FakeService::Arguments<IRpcNotificationCenter::Method::Actual>(record));
            // The filter goes by the kind, not by who asked. SoftwareUpdateAvailable and
            // NoDefinitions pass, later kinds drop out. The dashboard's own question about missing
            // definitions passes too, so the expectations have to count it.
            if (type <= NotificationType::NoDefinitions) asked.push_back(type);
        }
        // Drops every record, not just those of Actual, so a test that counts other calls must do
        // so before it calls Asked().
        fake_->ClearRecords();
        return asked;
    }

    std::vector<std::string> journal_;
    bool noDefinitions_ = false;
    bool softwareUpdate_ = false;
};

TEST_F(HomeCoordinatorTest, TheDashboardComesFirstAndEachEventDecidesAgainInOrder) {
    noDefinitions_ = true;
    // Connected, and started, before the tree exists (the program's order): the container, loaded after that
    // Started, still decides once.
    Ping();
    Open();
    EXPECT_EQ(Displayed(), "HomeNoDefinitions");
    // The dashboard's judgement of the protection state asks whether definitions are missing, after the container.
    EXPECT_EQ(Asked(), (std::vector<int>{NotificationType::NoDefinitions, NotificationType::NoDefinitions}));

    const struct {
        const char* name;
        std::function<void()> raise;
        // The dashboard judges the protection state again on the event.
        bool judged;
    } events[] = {
        {"started",
         [this] {
             // The Ping() between Stop() and Start() is needed: it lets the connection find the
             // service gone and drop its client, so that the one after Start() connects anew.
             fake_->Stop();
             Ping();
             fake_->Start();
             Ping();
         },
         true},
        {"home clicked", [this] { ASSERT_TRUE(Click(L"Features", L"#features-show-home")); }, false},
        {"notifications changed", [this] { Emit<IRpcNotificationCenterSignal::Method::Changed>(); }, true},
    };
    // From the second row on, each row expects another page than the row before, so a page that
    // fails to change is caught. With both flags set the missing definitions win, and the update
    // is not even asked about.
    const struct {
        bool noDefinitions, softwareUpdate;
        const char* page;
        std::vector<int> asked;
    } rows[] = {
        {true, true, "HomeNoDefinitions", {NotificationType::NoDefinitions}},
        {false,
         true,
         "HomeSoftwareUpdateAvailable",
         {NotificationType::NoDefinitions, NotificationType::SoftwareUpdateAvailable}},
        {false, false, "Home", {NotificationType::NoDefinitions, NotificationType::SoftwareUpdateAvailable}},
        {true, false, "HomeNoDefinitions", {NotificationType::NoDefinitions}},
    };
    for (const auto& event : events) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(event.name) + " -> " + row.page);
            noDefinitions_ = row.noDefinitions;
            softwareUpdate_ = row.softwareUpdate;
            event.raise();
            EXPECT_EQ(Displayed(), row.page);
            // Example: "started" with only an update available expects NoDefinitions and
            // SoftwareUpdateAvailable from the container, then NoDefinitions from the dashboard. A
            // click on home expects the first two alone.
            std::vector<int> asked = row.asked;
            if (event.judged) asked.push_back(NotificationType::NoDefinitions);
            EXPECT_EQ(Asked(), asked);
        }
    }
}

TEST_F(HomeCoordinatorTest, WithoutTheServiceNothingIsAskedAndThePageStays) {
    Open();
    Ping();
    // The service goes: the connections drop their clients.
    fake_->Stop();
    Ping();
    // The service is back, but no Ping() follows, so there is still no client. The flag set below
    // would turn the page to HomeNoDefinitions if the click led to a question.
    fake_->Start();
    fake_->ClearRecords();
    noDefinitions_ = true;
    ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
    EXPECT_EQ(Displayed(), "Home");
    EXPECT_EQ(fake_->Count([](const FakeService::Record& r) { return r.Is<IRpcNotificationCenter::Method::Actual>(); }),
              0u);
}

TEST_F(HomeCoordinatorTest, AFailingQuestionIsLoggedOnceAndKeepsPageAndConnection) {
    Open();
    Ping();
    // Set once the connection stands, with the log emptied after it, so the one line found below
    // belongs to the click.
    fake_->Fail<IRpcNotificationCenter::Method::Actual>(39, "feature not available");
    logger_->Clear();
    ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
    EXPECT_EQ(Displayed(), "Home");
    const auto lines = logger_->Find(4000, L"RCF::RemoteException:");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, "CorvaneDesktop::Presenter::HomeCoordinator::UpdateCurrentPage");
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 1u);
}

// Each page file of the home pages loads, and each selector its view binds finds exactly one element.
TEST_F(HomeCoordinatorTest, EveryHomePageFileLoadsWithEachBoundElementOnce) {
    std::vector<std::wstring> home = {
        L"#home-protection-summary",          L"#home-notifications",     L"#home-view-all",
        L"#home-pending-notifications-count", L"#home-last-scan",         L"#home-definitions-release-date",
        L"#home-number-of-signatures",        L"#home-scan-now",          L"#home-manual-definitions-update",
        L"#home-promo-description",           L"#home-notice-description"};
    for (const wchar_t* feature :
         {L"real-time-protection", L"web-protection", L"email-protection", L"network-protection"})
        for (const wchar_t* state : {L"on", L"off", L"not-installed", L"enabled", L"disabled", L"not-initialized"})
            home.push_back(std::wstring(L"#home-") + feature + L"-" + state);
    for (const wchar_t* item :
         {L"definitions-out-of-date", L"automatic-definitions-update-disabled", L"real-time-protection-disabled",
          L"email-protection-disabled", L"system-scan-old", L"promo", L"notice"})
        home.push_back(std::wstring(L"#home-") + item + L"-view");
    for (const wchar_t* item :
         {L"definitions-out-of-date", L"automatic-definitions-update-disabled", L"real-time-protection-disabled",
          L"email-protection-disabled-notification", L"system-scan-old"})
        for (const wchar_t* action : {L"fix", L"remind-later", L"ignore"})
            home.push_back(std::wstring(L"#home-") + item + L"-menu-" + action);
    // The bare "-disabled" names of real-time and e-mail protection already belong to their
    // feature blocks, so their notifications carry "-notification" at the end.
    for (const wchar_t* item : {L"definitions-out-of-date", L"automatic-definitions-update-disabled",
                                L"real-time-protection-disabled-notification",
                                L"email-protection-disabled-notification", L"system-scan-old", L"promo", L"notice"})
        home.push_back(std::wstring(L"#home-") + item);
    for (const wchar_t* item : {L"promo", L"notice"})
        for (const wchar_t* action : {L"view", L"dismiss"})
            home.push_back(std::wstring(L"#home-") + item + L"-menu-" + action);
    // Guards the loops above against a slip: 4 features by 6 states, 7 views, 5 warnings by 3
    // actions, 7 items and 2 items by 2 actions, with the 11 written out, make 68.
    ASSERT_EQ(home.size(), 11u + 24u + 7u + 15u + 7u + 4u);

    // A page with an empty list is still checked: it has to load without an error.
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> pages = {
        {L"HomeCoordinator", {L"#content-holder"}},
        {L"Home", home},
        {L"HomeNoDefinitions", {L"#home-no-definitions-start"}},
        {L"NoDefinitions",
         {L"#no-definitions-downloading", L"#no-definitions-success", L"#no-definitions-error",
          L"#no-definitions-progress", L"#no-defintions-progress-text", L"#no-definitions-close",
          L"#no-definitions-retry"}},
        {L"HomeSoftwareUpdateAvailable",
         {L"#home-software-update-available-version", L"#home-software-update-available-notes",
          L"#home-software-update-available-update-now"}},
        {L"ResetConfirmation", {L"#reset-confirmation-close", L"#reset-confirmation-reset"}},
        {L"Resetting", {}},
        {L"ResetComplete", {L"#reset-complete-close"}},
        {L"ServiceUnavailable", {}},
    };
    Open();
    for (const auto& page : pages) {
        SCOPED_TRACE(StringHelper::ToNarrow(page.first));
        const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document(page.first);
        ASSERT_TRUE(document);
        EXPECT_EQ(driver_->PageError(document), L"");
        for (const std::wstring& selector : page.second) {
            std::size_t found = 0;
            // No list at all counts as none found, so a missing element and a doubled one both
            // fail the check for exactly one.
            const boost::intrusive_ptr<MarkupFrame::IElementList> elements = document->QuerySelectorAll(selector);
            while (elements && elements->Next()) ++found;
            EXPECT_EQ(found, 1u) << StringHelper::ToNarrow(selector);
        }
    }
    // Drawn enabled: the scan starts when the service says so, never before.
    EXPECT_FALSE(Element(L"Home", L"#home-scan-now")->IsDisabled());
}

}  // namespace
}  // namespace CorvaneDesktopTests
