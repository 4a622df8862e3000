// The main window's first cut: its window, its children in their holders, the light-box stack and the window
// commands, with the framework's dialogs as its light-box pages.

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/LightBoxesView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "DllHelper/DllObject.h"
#include "Logger/LoggerHolder.h"
#include "MarkupFrame/IDialogResponder.h"
#include "NamedPages.h"
#include "PlatformShell/Shell.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <cerrno>
#include <ctime>
#include <string>

namespace CorvaneDesktopTests {
namespace {

using boost::shared_ptr;
using CorvaneDesktop::View::Application;

// Every test gets its own main window, made through the factory by name as the program would. The
// logger and the shell are installed through global access points, so SetUp() and TearDown() must
// stay paired, or one test's recorder would remain in place for the next.
class ApplicationViewTest : public CorvaneDesktopTest::PageTest {
  protected:
    // The order matters: the logger, the shell and the page registrations must be in place before
    // CreateTop(), because creating the window already uses them.
    void SetUp() override {
        PageTest::SetUp();
        // The factory's first window is the program's main window, whose end ends the loop the other tests use.
        static const boost::intrusive_ptr<MarkupFrame::IWindow> mainWindow =
            MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateWindow();
        // Set before the window exists, so that lines from its creation and first showing land in
        // the recorder too and can be dropped in one go at the end.
        Logger::LoggerHolder::Instance().Set(logger_);
        Platform::Shell::SetShellForTesting(shell_);
        // A virtual hook, called here and not from a constructor, where a derived fixture's
        // override would not be reached. It must run before CreateTop() so that substituted views
        // are the ones the window creates for its children.
        RegisterPages();
        page_ = MarkupFrame::MarkupFrameFactory::Instance()->CreateTop(L"Application");
        // The factory returns a general object. The cast yields null when the name is served by
        // some other type, and the assertion then ends SetUp(), in which case GoogleTest skips the
        // test body but still runs TearDown().
        application_ = boost::dynamic_pointer_cast<Application>(page_);
        ASSERT_TRUE(application_);
        // Work queued during creation is finished first, so that a page requested from that work
        // is already up when the light boxes are hidden below, instead of appearing in the middle
        // of a test.
        RunUntilIdle();
        application_->Show();
        // Without a service the presenter has put the service-unavailable page up: these tests start from none.
        application_->HideAllLightBoxes();
        // The showing and hiding above may have logged light-box lines; cleared here, Shows() and
        // Hides() count from zero in every test.
        logger_->Clear();
    }

    // The window goes first, while the recorder and the substitute shell are still installed, so
    // nothing it does on its way out reaches the real ones. The base fixture is taken down last
    // because the window was built on top of it.
    void TearDown() override {
        // Both pointers own the same object, since the cast shares its reference count, so both
        // must be reset before it can be destroyed.
        application_.reset();
        page_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
        Platform::Shell::SetShellForTesting(nullptr);
        PageTest::TearDown();
    }

    // Empty by default, so the program's own views are used. An override can replace a view by
    // name before the window is created.
    virtual void RegisterPages() {}

    boost::intrusive_ptr<MarkupFrame::IDocument> Window() { return application_->GetWindow()->GetDocument(); }
    // The child must have a view: GetChild() can give null, as the test without a page shows, and
    // the result is used here unchecked. The child need not be visible, so its texts can be read
    // before it is requested.
    boost::intrusive_ptr<MarkupFrame::IDocument> ChildDocument(Application::Child child) {
        return application_->GetChild(child)->GetFrame()->GetDocument();
    }

    // The light-box page a user sees, or "none" when the light box is hidden.
    std::string Visible() {
        // The holder is looked at first because a page inside it may keep its own shown state
        // while the holder around it is hidden.
        if (!driver_->IsShown(driver_->Find(Window(), L"#light-box"))) return "none";
        std::string visible;
        const std::pair<Application::Child, const wchar_t*> pages[] = {
            {Application::MessageBox, L"#message-box"},
            {Application::Loading, L"#loading"},
            {Application::NoInternetConnection, L"#no-internet-connection"},
            {Application::ScanCompleteRebootRequired, L"#scan-complete-reboot-required"},
            {Application::About, L"#about"},
            {Application::ApplicationFeatureUnavailable, L"#application-feature-unavailable"},
            {Application::CompatibilityIssues, L"#compatibility-issues"},
            {Application::FeatureInstallConfirmation, L"#feature-install-confirmation"}};
        // All listed pages are looked at, without stopping at the first hit. Two pages shown at
        // once give a joined name such as "MessageBox+Loading", which fails a comparison with
        // either name alone.
        for (const auto& page : pages) {
            // A child without a view is null and is passed over.
            const auto child = application_->GetChild(page.first);
            if (child && driver_->IsShown(driver_->Find(child->GetFrame()->GetDocument(), page.second)))
                visible += (visible.empty() ? "" : "+") + StringHelper::ToNarrow(Application::ChildName(page.first));
        }
        // An empty result differs from "none": the light box is up, but with a page outside the
        // table, such as PinValidation.
        return visible;
    }

    // Counts since the recorder was last cleared, so within a test the numbers add up. A test that
    // wants the effect of one call clears first or compares with an earlier count.
    std::size_t Shows() const { return logger_->Count(2000, L"Show LightBox"); }
    std::size_t Hides() const { return logger_->Count(2000, L"Hide LightBox"); }

    shared_ptr<MarkupFrame::IClientFactoryObject> page_;
    shared_ptr<Application> application_;
    // The maker site button must open nothing for real.
    const std::shared_ptr<OpeningShell> shell_ = std::make_shared<OpeningShell>();
    // GoogleTest builds a new fixture object per test, so each test starts with a recorder of its
    // own.
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

// Walks one window through a sequence of requests and withdrawals; each expectation depends on the
// stack left by the steps before it.
TEST_F(ApplicationViewTest, TheFrontOfTheRequestedLightBoxesIsShownAndTheLastWithdrawalHidesTheLightBox) {
    EXPECT_EQ(Visible(), "none");
    application_->ShowMessageBox();
    EXPECT_EQ(Visible(), "MessageBox");
    application_->ShowLoading();
    EXPECT_EQ(Visible(), "MessageBox");
    // One line per accepted request: the second one is logged although the loading page only waits
    // and the visible page stays the same.
    EXPECT_EQ(Shows(), 2u);

    // Requested again: nothing changes, nothing is drawn again.
    application_->ShowLoading();
    EXPECT_EQ(Shows(), 2u);

    // The no-connection page goes in front at once and back out again.
    application_->ShowNoInternetConnection();
    EXPECT_EQ(Visible(), "NoInternetConnection");
    application_->HideNoInternetConnection();
    EXPECT_EQ(Visible(), "MessageBox");

    // Withdrawing a page that waits behind the visible one keeps the visible one; one that is not requested
    // changes nothing and logs nothing.
    application_->ShowScanCompleteRebootRequired();
    // The stack is now message box, loading, reboot page, so this takes one out of the middle.
    // That the reboot page comes up after the message box later on shows the rest kept their
    // order.
    application_->HideLoading();
    EXPECT_EQ(Visible(), "MessageBox");
    // Taken after the first withdrawal, because withdrawing a waiting page logs a show line of its
    // own. Only the repeated, empty withdrawal is measured.
    const std::size_t shows = Shows();
    application_->HideLoading();
    EXPECT_EQ(Shows(), shows);
    EXPECT_EQ(Hides(), 0u);

    application_->HideMessageBox();
    EXPECT_EQ(Visible(), "ScanCompleteRebootRequired");
    application_->HideScanCompleteRebootRequired();
    EXPECT_EQ(Visible(), "none");
    // Of all the withdrawals so far only the one that emptied the stack logged a hide.
    EXPECT_EQ(Hides(), 1u);
    const auto hide = logger_->Find(2000, L"Hide LightBox");
    // The hide line comes from ShowLightBox, the function that draws the stack's present state;
    // with nothing requested, drawing means hiding.
    EXPECT_EQ(hide[0].function, "CorvaneDesktop::View::Application::ShowLightBox");
    EXPECT_EQ(hide[0].message, L"Hide LightBox");
}

// A main window one of whose light boxes, "HomeCheckEmail", has no view.
class ApplicationWithoutAPageTest : public ApplicationViewTest {
  protected:
    // An empty creator takes the place of the view under this name, which leaves the window's
    // child for it null.
    void RegisterPages() override { MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"HomeCheckEmail", {}); }
};

TEST_F(ApplicationWithoutAPageTest, HidingAllForgetsEveryRequestAndAPageWithoutAViewIsNeverRequested) {
    application_->ShowLoading();
    application_->ShowMessageBox();
    application_->HideAllLightBoxes();
    EXPECT_EQ(Visible(), "none");
    // Loading was requested before the message box earlier on. Had that request survived the
    // hiding, it would still be in front now and the message box would wait behind it.
    application_->ShowMessageBox();
    EXPECT_EQ(Visible(), "MessageBox");
    application_->HideMessageBox();

    EXPECT_FALSE(application_->GetChild(Application::HomeCheckEmail));
    // Drops the lines of the steps above, so that the last expectation covers just the three calls
    // that follow.
    logger_->Clear();
    application_->ShowHomeCheckEmail();
    // Features is called along with the page that has no view because it must be equally silent:
    // its child sits in the features holder and not in the light box.
    application_->ShowFeatures();
    application_->HideHomeCheckEmail();
    EXPECT_EQ(Visible(), "none");
    // Stricter than Shows() and Hides(): no line of any level or text may appear, so a warning
    // about the absent page would fail as well.
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(ApplicationViewTest, AClickInTheMessageBoxClosesItsLightBoxThroughItsPresenter) {
    application_->ShowMessageBox();
    // Loading waits behind the message box, so the closing can be told from a hiding of the whole
    // light box.
    application_->ShowLoading();
    std::vector<std::string> heard;
    const auto box =
        boost::dynamic_pointer_cast<CorvaneDesktop::View::IMessageBox>(application_->GetChild(Application::MessageBox));
    ASSERT_TRUE(box);
    // The handler notes what is visible at the moment it runs. "left while MessageBox" therefore
    // proves that listeners hear the click before the page is withdrawn.
    box->ConnectLeftButton(
        [&](CorvaneDesktop::View::IMessageBox::ActionType::Enum) { heard.push_back("left while " + Visible()); });
    const auto messageBox = application_->GetChild(Application::MessageBox);
    ASSERT_TRUE(driver_->Click(driver_->Find(messageBox->GetFrame()->GetDocument(), L"#message-box-left")));
    EXPECT_EQ(heard, std::vector<std::string>{"left while MessageBox"});
    // The test's own handler withdraws nothing, so the closing comes from the message box's side,
    // and it takes away that one page and leaves the request behind it.
    EXPECT_EQ(Visible(), "Loading");
}

TEST_F(ApplicationViewTest, EachOfTheWindowsElementsRaisesItsOwnEvent) {
    std::vector<std::string> events;
    // The handlers are connected in a different order from the clicks below, so the expected
    // sequence can only come from the clicks themselves.
    application_->OnMinimizeClicked([&] { events.push_back("minimize"); });
    application_->OnCloseClicked([&] { events.push_back("close"); });
    application_->OnTallomirClicked([&] { events.push_back("tallomir"); });
    application_->OnNotificationCenterClicked([&] { events.push_back("notification center"); });
    application_->OnInfoClicked([&] { events.push_back("info"); });
    application_->OnFaqClicked([&] { events.push_back("faq"); });
    // The presenter minimizes and closes the window: those two last, the window restored between them.
    for (const wchar_t* selector :
         {L"#application-title", L"#features-holder", L"#application-faq", L"#application-info",
          L"#application-notification-center", L"#application-tallomir", L"#application-minimize"})
        ASSERT_TRUE(driver_->Click(driver_->Find(Window(), selector))) << StringHelper::ToNarrow(selector);
    application_->Restore();
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-close")));
    // Eight clicks give six events: the title and the features holder are clicked as well and must
    // raise none. Comparing the whole list also catches an event raised twice or by the wrong
    // element.
    EXPECT_EQ(events,
              (std::vector<std::string>{"faq", "info", "notification center", "tallomir", "minimize", "close"}));
}

TEST_F(ApplicationViewTest, TheWindowCommandsReachTheWindow) {
    // Held separately from the view so that the window's state can still be asked for after
    // Close().
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = application_->GetWindow();
    EXPECT_TRUE(driver_->GetWindowState(window).visible);
    // Its address stands for a module handle. The value is never used; the test only checks that
    // the same pointer arrives at the window.
    int module = 0;
    application_->SetIconModule(&module);
    // The caller gives the module alone; the icon's number is chosen inside SetIcon(). The module
    // has to be set before this call.
    application_->SetIcon();
    EXPECT_EQ(driver_->GetWindowState(window).iconModule, &module);
    EXPECT_EQ(driver_->GetWindowState(window).iconId, 1003u);

    application_->Minimize();
    EXPECT_TRUE(driver_->GetWindowState(window).minimized);
    application_->Restore();
    application_->BringToFront();
    EXPECT_FALSE(driver_->GetWindowState(window).minimized);
    // Any rank above zero will do, as the exact number depends on how often windows were brought
    // forward before.
    EXPECT_GT(driver_->GetWindowState(window).frontOrder, 0u);
    application_->Close();
    EXPECT_TRUE(driver_->GetWindowState(window).closed);
}

TEST_F(ApplicationViewTest, TheIconWantsAWindow) {
    // Built directly and not through the factory, so it has no window. SetIcon() must then report
    // the lack in the log and return, and the fixture's recorder hears it because the logger is
    // global.
    Application unshown;
    unshown.SetIcon();
    EXPECT_EQ(logger_->Count(4000, L"Couldn't get window"), 1u);
}

// Every child name served by a page of its own file that records its creation, so that the order of creation and
// of attachment shows whatever views the program has so far.
class ApplicationChildrenTest : public ApplicationViewTest {
  protected:
    // Belongs together with RegisterPages() below: the registered views and the storage their page
    // files are read from both come from NamedPage.
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override { return NamedPage::Skin(); }
    // The journal is still empty at this point; it fills when the window creates its children
    // afterwards, and so must live as long as those views. TearDown() releases them before the
    // fixture's members are destroyed.
    void RegisterPages() override { NamedPage::RegisterAll(journal_); }

    std::vector<std::string> Created() const {
        std::vector<std::string> created;
        // The journal may hold other kinds of lines, so only those ending in " created" count. The
        // suffix has 8 characters: "About created" has 13, and its first 5 give "About". A line
        // with nothing before the suffix is skipped.
        for (const std::string& line : journal_)
            if (line.size() > 8 && line.compare(line.size() - 8, 8, " created") == 0)
                created.push_back(line.substr(0, line.size() - 8));
        return created;
    }

    // The page files in the order of their frames in the holder.
    std::vector<std::string> Frames(const std::string& holder) {
        const std::string dump = driver_->Dump(Window());
        // With an unknown holder this is npos; the loop's condition then stops it at once and the
        // result is empty.
        const std::size_t begin = dump.find("id=\"" + holder + "\"");
        std::vector<std::string> frames;
        // The search runs from the holder to the end of the dump and does not notice where the
        // holder closes. This works for the content holder because its frames come last.
        for (std::size_t at = dump.find("<frame page=\"", begin); at != std::string::npos && begin != std::string::npos;
             at = dump.find("<frame page=\"", at + 1)) {
            const std::size_t name = at + std::string("<frame page=\"").size();
            // The name is what stands between the opening quote and ".htm", so a frame for
            // "About.htm" gives "About".
            frames.push_back(dump.substr(name, dump.find(".htm", name) - name));
            // The content holder's frames follow in the same dump, so reading on would count them
            // as the features holder's. One frame is therefore the most this can report for it.
            if (holder == "features-holder") break;
        }
        return frames;
    }

    // The child page a user sees in the light box, or "none" when the light box is hidden.
    std::string Shown() { return ShownLightBox(*driver_, *application_); }

    std::vector<std::string> journal_;
};

TEST_F(ApplicationChildrenTest, TheChildrenAreCreatedAndAttachedInTheirOrder) {
    // The full list is compared, so a child that is added, removed or moved must be changed here
    // and in the matching holder list below. The 23 names here are the one in the features holder
    // plus the 22 in the content holder.
    EXPECT_EQ(Created(), (std::vector<std::string>{"NetworkProtectionAddZone",
                                                   "Resetting",
                                                   "RealTimeProtectionFileSizeLimit",
                                                   "Features",
                                                   "ResetConfirmation",
                                                   "WebProtectionAddExceptionUrl",
                                                   "MessageBox",
                                                   "Loading",
                                                   "ParentalControlPresetName",
                                                   "NoInternetConnection",
                                                   "ResetComplete",
                                                   "PinManagement",
                                                   "ApplicationFeatureUnavailable",
                                                   "FeatureInstallConfirmation",
                                                   "ServiceUnavailable",
                                                   "NoDefinitions",
                                                   "ScanAddExceptionType",
                                                   "CompatibilityIssues",
                                                   "HomeCheckEmail",
                                                   "PinValidation",
                                                   "About",
                                                   "AppChangeEmail",
                                                   "ScanCompleteRebootRequired"}));
    EXPECT_EQ(Frames("features-holder"), std::vector<std::string>{"Features"});
    // Attachment follows an order of its own: AppChangeEmail is created next to last but attached
    // first.
    EXPECT_EQ(Frames("content-holder"), (std::vector<std::string>{"AppChangeEmail",
                                                                  "HomeCheckEmail",
                                                                  "NoDefinitions",
                                                                  "About",
                                                                  "ServiceUnavailable",
                                                                  "ScanAddExceptionType",
                                                                  "PinValidation",
                                                                  "PinManagement",
                                                                  "FeatureInstallConfirmation",
                                                                  "CompatibilityIssues",
                                                                  "WebProtectionAddExceptionUrl",
                                                                  "ParentalControlPresetName",
                                                                  "ApplicationFeatureUnavailable",
                                                                  "ResetConfirmation",
                                                                  "ResetComplete",
                                                                  "Resetting",
                                                                  "NetworkProtectionAddZone",
                                                                  "NoInternetConnection",
                                                                  "MessageBox",
                                                                  "Loading",
                                                                  "RealTimeProtectionFileSizeLimit",
                                                                  "ScanCompleteRebootRequired"}));
}

// One row per case: the operations in order, then the page shown and the light-box lines logged by the last one.
struct StackCase {
    const char* name;
    // Pointers to member functions without arguments, so any Show or Hide command of the window
    // can be a step.
    std::vector<void (Application::*)()> steps;
    std::string shown;
    // Show lines of the last step alone. It can be 1 although the visible page stays the same, as
    // when a waiting page is withdrawn, and is 0 when the step changed nothing.
    std::size_t shows;
    std::size_t hides;
};

TEST_F(ApplicationChildrenTest, TheLightBoxStackFollowsItsRules) {
    // Rows that share their first steps are meant to be read in pairs. After About, PinValidation
    // and Loading, the service page is shown alone; the next row withdraws it and expects "none",
    // which shows that the three earlier requests were dropped and not merely covered.
    const StackCase cases[] = {
        {"a push shows its page", {&Application::ShowAbout}, "About", 1, 0},
        {"a later push waits behind", {&Application::ShowAbout, &Application::ShowCompatibilityIssues}, "About", 1, 0},
        {"a second request is a no-op",
         {&Application::ShowAbout, &Application::ShowCompatibilityIssues, &Application::ShowAbout},
         "About",
         0,
         0},
        {"PIN entry goes in front", {&Application::ShowAbout, &Application::ShowPinValidation}, "PinValidation", 1, 0},
        {"no connection goes in front",
         {&Application::ShowAbout, &Application::ShowNoInternetConnection},
         "NoInternetConnection",
         1,
         0},
        {"withdrawing the front shows the earlier page",
         {&Application::ShowAbout, &Application::ShowPinValidation, &Application::HidePinValidation},
         "About",
         1,
         0},
        {"withdrawing a waiting page keeps the front",
         {&Application::ShowAbout, &Application::ShowLoading, &Application::HideLoading},
         "About",
         1,
         0},
        {"withdrawing a page never requested is a no-op",
         {&Application::ShowAbout, &Application::HideLoading},
         "About",
         0,
         0},
        {"the last withdrawal hides the light box", {&Application::ShowAbout, &Application::HideAbout}, "none", 0, 1},
        {"service unavailable empties the stack first",
         {&Application::ShowAbout, &Application::ShowPinValidation, &Application::ShowLoading,
          &Application::ShowServiceUnavailable},
         "ServiceUnavailable",
         1,
         0},
        {"withdrawn, it leaves nothing behind",
         {&Application::ShowAbout, &Application::ShowPinValidation, &Application::ShowLoading,
          &Application::ShowServiceUnavailable, &Application::HideServiceUnavailable},
         "none",
         0,
         1},
        {"hiding all forgets every request",
         {&Application::ShowAbout, &Application::ShowLoading, &Application::HideAllLightBoxes},
         "none",
         0,
         1},
        {"after hiding all a request shows its page",
         {&Application::ShowAbout, &Application::HideAllLightBoxes, &Application::ShowLoading},
         "Loading",
         1,
         0},
        {"the Features page never enters the light box", {&Application::ShowFeatures}, "none", 0, 0},
    };
    for (const StackCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one window, and most of them leave pages requested. Without this the next
        // row would start on the previous one's stack.
        application_->HideAllLightBoxes();
        for (std::size_t step = 0; step < row.steps.size(); ++step) {
            // Cleared just before the last step, so the lines of the preparing steps are not
            // counted: three requests followed by ServiceUnavailable still expect a single show.
            if (step + 1 == row.steps.size()) logger_->Clear();
            (application_.get()->*row.steps[step])();
        }
        // Expectations and not assertions, so a failing row is reported under its name and the
        // remaining rows still run.
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(Shows(), row.shows);
        EXPECT_EQ(Hides(), row.hides);
    }
}

// The period ends in the year the program was built, not in one long gone; the link to a closed service is shown
// only while its setting names a page, and a click on it then opens that page.
TEST_F(ApplicationViewTest, AboutShowsTheVersionAndYearsOpensTheMakersPagesAndClosesItself) {
    const auto document = ChildDocument(Application::About);
    EXPECT_EQ(driver_->Find(document, L"#about-application-version")->GetText(), L"11.12.945.9202");
    EXPECT_EQ(driver_->Find(document, L"#about-copyright-period-start-year")->GetText(), L"1999");
    // The page gives text; stoul throws when it does not start with a number, which fails the test
    // as well.
    const unsigned endYear = std::stoul(driver_->Find(document, L"#about-copyright-period-end-year")->GetText());
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    EXPECT_GE(endYear, 2026u) << "a year before this program's sources";
    // The upper bound is the present year in UTC. tm_year counts from 1900, so 126 stands for
    // 2026.
    EXPECT_LE(endYear, static_cast<unsigned>(today.tm_year + 1900));
    // The link is in the page from the start and merely carries the attribute, so it is found here
    // and can be revealed later without rebuilding the page.
    EXPECT_TRUE(driver_->Find(document, L"#about-google-plus-link")->HasAttribute("hidden"))
        << "a link to a closed service with no page set";

    // Closing while not requested changes nothing.
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-info")));
    application_->ShowLoading();
    EXPECT_EQ(Visible(), "About");
    // Set after the window was created, yet the click below opens this address: the setting is
    // read when the link is clicked. The object must stay in scope until then.
    const CorvaneTestSupport::ScopedEnvironment twitter("CORVANE_MAKER_TWITTER", "https://social.test/t");
    const CorvaneTestSupport::ScopedEnvironment site("CORVANE_MAKER_SITE", "http://maker.test/");
    for (const wchar_t* link :
         {L"#about-twitter-link", L"#about-facebook-link", L"#about-linkedin-link", L"#about-visit-tallomir-link"})
        ASSERT_TRUE(driver_->Click(driver_->Find(document, link)));
    // An assertion, because the entries are read by index below. The substitute shell records the
    // addresses in the order of the clicks.
    ASSERT_EQ(shell_->opened.size(), 4u);
    EXPECT_EQ(shell_->opened[0], "https://social.test/t");
    // No setting is made for this link in the test, so this is the address used by default.
    EXPECT_EQ(shell_->opened[1], "https://facebook.example/tallomir");
    // rfind() with position 0 matches only at the very start, so this tests the beginning of the
    // address: the site from the setting, followed by a query the program adds. The rest of the
    // query is left open.
    EXPECT_EQ(shell_->opened[3].rfind("http://maker.test/?utm_source=", 0), 0u);
    // With a page set for it the link is shown and opens that page.
    const CorvaneTestSupport::ScopedEnvironment plus("CORVANE_MAKER_GOOGLE_PLUS", "https://plus.test/m");
    const auto about =
        boost::dynamic_pointer_cast<CorvaneDesktop::View::IAbout>(application_->GetChild(Application::About));
    ASSERT_TRUE(about);
    // The page was filled before the setting above existed, so the test reveals the link itself
    // through the view.
    about->SetGooglePlusShown(true);
    EXPECT_FALSE(driver_->Find(document, L"#about-google-plus-link")->HasAttribute("hidden"));
    ASSERT_TRUE(driver_->Click(driver_->Find(document, L"#about-google-plus-link")));
    ASSERT_EQ(shell_->opened.size(), 5u);
    EXPECT_EQ(shell_->opened[4], "https://plus.test/m");
    ASSERT_TRUE(driver_->Click(driver_->Find(document, L"#about-close")));
    // Closing withdraws the About page alone, and the loading page that waited since the first
    // click comes forward.
    EXPECT_EQ(Visible(), "Loading");
}

TEST_F(ApplicationViewTest, FeatureUnavailableTakesItsTextAndClosesOnlyItself) {
    const auto page = boost::dynamic_pointer_cast<CorvaneDesktop::View::IApplicationFeatureUnavailable>(
        application_->GetChild(Application::ApplicationFeatureUnavailable));
    ASSERT_TRUE(page);
    const auto document = ChildDocument(Application::ApplicationFeatureUnavailable);
    page->SetText(L"Not on this machine");
    EXPECT_EQ(driver_->Find(document, L"#application-feature-unavailable-text")->GetText(), L"Not on this machine");
    // An empty text must replace the earlier one and not be taken as "leave unchanged".
    page->SetText(L"");
    EXPECT_EQ(driver_->Find(document, L"#application-feature-unavailable-text")->GetText(), L"");
    application_->ShowApplicationFeatureUnavailable();
    // Requested second, so it waits. It gives the close button something to uncover, which a
    // hiding of the whole light box would not.
    application_->ShowMessageBox();
    EXPECT_EQ(Visible(), "ApplicationFeatureUnavailable");
    ASSERT_TRUE(driver_->Click(driver_->Find(document, L"#application-feature-unavailable-close")));
    EXPECT_EQ(Visible(), "MessageBox");
}

TEST_F(ApplicationViewTest, CompatibilityIssuesListsEachProductAndContinuesToTheInstallation) {
    const auto page = boost::dynamic_pointer_cast<CorvaneDesktop::View::ICompatibilityIssues>(
        application_->GetChild(Application::CompatibilityIssues));
    ASSERT_TRUE(page);
    const auto document = ChildDocument(Application::CompatibilityIssues);
    // Reads the list from the page anew on each call, so the same helper serves after every
    // change.
    const auto items = [&] {
        std::vector<std::wstring> texts;
        const auto list = driver_->Find(document, L"#compatibility-issues-text");
        for (std::size_t i = 0; i < list->ChildCount(); ++i) texts.push_back(list->Child(i)->GetText());
        return texts;
    };
    using CorvaneServiceKernel::Incompatible;
    // An item's text is the first two fields joined by a space; the third and fourth do not
    // appear, whether filled or empty.
    page->SetIncompatibles({Incompatible{L"Alpha", L"1.0", L"x", 1}, Incompatible{L"Beta", L"2", L"", 2}});
    EXPECT_EQ(items(), (std::vector<std::wstring>{L"Alpha 1.0", L"Beta 2"}));
    page->SetIncompatibles({Incompatible{L"Gamma", L"", L"", 0}});
    // The space is added even when the version is empty, hence "Gamma " with its trailing space. A
    // single item also shows that a new list replaces the former one instead of being appended.
    EXPECT_EQ(items(), std::vector<std::wstring>{L"Gamma "});
    page->SetIncompatibles({});
    EXPECT_TRUE(items().empty());

    application_->ShowCompatibilityIssues();
    ASSERT_TRUE(driver_->Click(driver_->Find(document, L"#compatibility-issues-cancel")));
    EXPECT_EQ(Visible(), "none");
    // The continue asks the window for the installation confirmation in its queue, behind the message box.
    application_->ShowCompatibilityIssues();
    application_->ShowMessageBox();
    ASSERT_TRUE(driver_->Click(driver_->Find(document, L"#compatibility-issues-continue")));
    // The compatibility page has withdrawn itself, and the confirmation it asked for has not
    // jumped the queue, so the message box that was already waiting is what the user sees.
    EXPECT_EQ(Visible(), "MessageBox");
}

// Answers the window's dialogs as a user would and remembers what was asked.
class Responder : public MarkupFrame::IDialogResponder {
  public:
    // Kept in the order of the calls, so one comparison at the end checks the order as well as the
    // arguments.
    std::vector<std::string> asked;

    boost::filesystem::path ChooseFolder(bool allowNewFolder) override {
        asked.push_back(allowNewFolder ? "folder, new allowed" : "folder");
        return "/home/user/scans";
    }
    boost::filesystem::path ChooseFileToOpen(const std::vector<MarkupFrame::FileFilter>& filters,
                                             std::uint32_t flags) override {
        // at(0) throws on an empty list, so a filter string that was not split into entries fails
        // the test instead of passing unnoticed. The flags are written in decimal.
        asked.push_back("open " + StringHelper::ToNarrow(filters.at(0).pattern) + " " + std::to_string(flags));
        return "/usr/bin/tool";
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<MarkupFrame::FileFilter>& filters,
                                             const std::wstring& proposedName, const std::wstring& defaultExtension,
                                             std::uint32_t flags) override {
        asked.push_back("save " + StringHelper::ToNarrow(filters.at(0).pattern) + " " +
                        StringHelper::ToNarrow(proposedName) + " " + StringHelper::ToNarrow(defaultExtension) + " " +
                        std::to_string(flags));
        return "/tmp/report.xml";
    }
};

TEST_F(ApplicationViewTest, TheThreeDialogsGoThroughTheWindowToItsResponder) {
    // The page model alone cancels every dialog.
    EXPECT_TRUE(application_->ChooseFolder().empty());
    // Held here too, so that the answers can be read after the factory has let go of the
    // responder.
    const boost::intrusive_ptr<Responder> responder = DllHelper::Create<Responder>();
    const boost::intrusive_ptr<MarkupFrame::IFactory> factory = MarkupFrame::MarkupFrameFactory::Instance()->Factory();
    factory->SetDialogResponder(responder);
    // Called without an argument, yet the responder hears that a new folder is allowed: that is
    // the default.
    EXPECT_EQ(application_->ChooseFolder(), boost::filesystem::path("/home/user/scans"));
    // The filter is a label and a pattern, each ended by a zero character, and the literal's own
    // terminator closes the list. The flags 0x1800 reach the responder as 6144.
    EXPECT_EQ(application_->ChooseFileToOpen(L"Program\0*.exe\0", 0x1800), boost::filesystem::path("/usr/bin/tool"));
    EXPECT_EQ(application_->ChooseFileToSave(L"Report\0*.xml\0", L"report.xml", L"xml", 2),
              boost::filesystem::path("/tmp/report.xml"));
    // The factory is shared through Instance() and outlasts this test, so the responder has to be
    // taken out again, or later tests would get its answers instead of cancelled dialogs.
    factory->SetDialogResponder(nullptr);
    EXPECT_EQ(responder->asked,
              (std::vector<std::string>{"folder, new allowed", "open *.exe 6144", "save *.xml report.xml xml 2"}));
}

}  // namespace
}  // namespace CorvaneDesktopTests
