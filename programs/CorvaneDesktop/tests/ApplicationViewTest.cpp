// The main window's first cut: its window, its children in their holders, the light-box stack and the window
// commands, with the framework's dialogs as its light-box pages.

#include "CorvaneDesktop/View/Application.h"
#include "CorvaneDesktop/View/IMessageBox.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "Logger/LoggerHolder.h"
#include "MarkupFrame/MarkupFrameFactory.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktopTests {
namespace {

using boost::shared_ptr;
using CorvaneDesktop::View::Application;

// Creates the application view through the page factory, drives it with direct calls and
// test-driver clicks, and judges it by what its document shows and what it logs. SetUp puts the
// recording logger in place, creates the page, lets pending work finish and shows the window, and
// TearDown releases all of this in reverse. Visible turns the light box's state into a string,
// while Shows and Hides count log lines to catch a redraw that leaves the same page on view. Tests
// change requests through the Show and Hide calls and compare these readings after each step.
class ApplicationViewTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        // The factory's first window is the program's main window, whose end ends the loop the other tests use.
        static const boost::intrusive_ptr<MarkupFrame::IWindow> mainWindow =
            MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateWindow();
        // The logger goes in before the page is created, so what the page logs while being built
        // is recorded as well. The holder is process-wide, which is why TearDown must clear it
        // again.
        Logger::LoggerHolder::Instance().Set(logger_);
        page_ = MarkupFrame::MarkupFrameFactory::Instance()->CreateTop(L"Application");
        // The cast shares ownership with page_, so the view stays alive until both pointers are
        // released.
        application_ = boost::dynamic_pointer_cast<Application>(page_);
        ASSERT_TRUE(application_);
        RunUntilIdle();
        application_->Show();
    }

    void TearDown() override {
        // Both references go while the logger and the base fixture are still in place, so a view
        // that ends here can still use them.
        application_.reset();
        page_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
        PageTest::TearDown();
    }

    boost::intrusive_ptr<MarkupFrame::IDocument> Window() { return application_->GetWindow()->GetDocument(); }

    // The light-box page a user sees, or "none" when the light box is hidden.
    std::string Visible() {
        if (!driver_->IsShown(driver_->Find(Window(), L"#light-box"))) return "none";
        std::string visible;
        const std::pair<Application::Child, const wchar_t*> pages[] = {
            {Application::MessageBox, L"#message-box"},
            {Application::Loading, L"#loading"},
            {Application::NoInternetConnection, L"#no-internet-connection"},
            {Application::ScanCompleteRebootRequired, L"#scan-complete-reboot-required"}};
        // Every visible page is joined with "+", for example "MessageBox+Loading". Comparing with
        // a single name therefore also proves that the other pages in the table are not shown. A
        // light box showing none of them gives an empty string, not "none".
        for (const auto& page : pages) {
            const auto child = application_->GetChild(page.first);
            // A child without a view is null and is skipped.
            if (child && driver_->IsShown(driver_->Find(child->GetFrame()->GetDocument(), page.second)))
                visible += (visible.empty() ? "" : "+") + StringHelper::ToNarrow(Application::ChildName(page.first));
        }
        return visible;
    }

    std::size_t Shows() const { return logger_->Count(2000, L"Show LightBox"); }
    std::size_t Hides() const { return logger_->Count(2000, L"Hide LightBox"); }

    shared_ptr<MarkupFrame::IClientFactoryObject> page_;
    shared_ptr<Application> application_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(ApplicationViewTest, TheFrontOfTheRequestedLightBoxesIsShownAndTheLastWithdrawalHidesTheLightBox) {
    EXPECT_EQ(Visible(), "none");
    application_->ShowMessageBox();
    EXPECT_EQ(Visible(), "MessageBox");
    application_->ShowLoading();
    EXPECT_EQ(Visible(), "MessageBox");
    // One line for each new request: the loading page counts although it waits behind the message
    // box.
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
    application_->HideLoading();
    EXPECT_EQ(Visible(), "MessageBox");
    // Counted after the first withdrawal, so only the repeated one below could change the number.
    const std::size_t shows = Shows();
    application_->HideLoading();
    EXPECT_EQ(Shows(), shows);
    // Up to here at least one page was always requested, so the light box has never been hidden.
    EXPECT_EQ(Hides(), 0u);

    // Loading was withdrawn while it waited, so the reboot page is the only request left to come
    // forward.
    application_->HideMessageBox();
    EXPECT_EQ(Visible(), "ScanCompleteRebootRequired");
    application_->HideScanCompleteRebootRequired();
    EXPECT_EQ(Visible(), "none");
    EXPECT_EQ(Hides(), 1u);
    const auto hide = logger_->Find(2000, L"Hide LightBox");
    // The hiding is logged by the same function that shows pages, so the recorded function is
    // ShowLightBox here too.
    EXPECT_EQ(hide[0].function, "CorvaneDesktop::View::Application::ShowLightBox");
    EXPECT_EQ(hide[0].message, L"Hide LightBox");
}

TEST_F(ApplicationViewTest, HidingAllForgetsEveryRequestAndAPageWithoutAViewIsNeverRequested) {
    application_->ShowLoading();
    application_->ShowMessageBox();
    // Drops both requests at once. Had Loading survived, it would come up once the message box is
    // hidden below, and the later check for "none" would fail.
    application_->HideAllLightBoxes();
    EXPECT_EQ(Visible(), "none");
    application_->ShowMessageBox();
    EXPECT_EQ(Visible(), "MessageBox");
    application_->HideMessageBox();

    // "About" has no view in this program yet.
    EXPECT_FALSE(application_->GetChild(Application::About));
    logger_->Clear();
    application_->ShowAbout();
    application_->ShowFeatures();
    application_->HideAbout();
    // Visible has no entry for these pages and would return an empty string if the light box had
    // opened for one, so "none" shows that it stayed hidden.
    EXPECT_EQ(Visible(), "none");
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(ApplicationViewTest, AClickInTheMessageBoxClosesItsLightBoxThroughItsPresenter) {
    application_->ShowMessageBox();
    // Loading waits behind, so closing the message box must uncover it instead of hiding the light
    // box.
    application_->ShowLoading();
    std::vector<std::string> heard;
    const auto box =
        boost::dynamic_pointer_cast<CorvaneDesktop::View::IMessageBox>(application_->GetChild(Application::MessageBox));
    ASSERT_TRUE(box);
    // The handler reads Visible during the click and still finds the message box. The test itself
    // never hides it, so the change to Loading afterwards comes from the view's own handling of
    // the click.
    box->ConnectLeftButton(
        [&](CorvaneDesktop::View::IMessageBox::ActionType::Enum) { heard.push_back("left while " + Visible()); });
    const auto messageBox = application_->GetChild(Application::MessageBox);
    ASSERT_TRUE(driver_->Click(driver_->Find(messageBox->GetFrame()->GetDocument(), L"#message-box-left")));
    EXPECT_EQ(heard, std::vector<std::string>{"left while MessageBox"});
    EXPECT_EQ(Visible(), "Loading");
}

TEST_F(ApplicationViewTest, EachOfTheWindowsElementsRaisesItsOwnEvent) {
    std::vector<std::string> events;
    application_->OnMinimizeClicked([&] { events.push_back("minimize"); });
    application_->OnCloseClicked([&] { events.push_back("close"); });
    application_->OnTallomirClicked([&] { events.push_back("tallomir"); });
    application_->OnNotificationCenterClicked([&] { events.push_back("notification center"); });
    application_->OnInfoClicked([&] { events.push_back("info"); });
    application_->OnFaqClicked([&] { events.push_back("faq"); });
    // The six connected elements are clicked in another order than they were connected in. The
    // title and the features holder come last and must add nothing, so eight clicks give six
    // events.
    for (const wchar_t* selector :
         {L"#application-faq", L"#application-info", L"#application-notification-center", L"#application-tallomir",
          L"#application-close", L"#application-minimize", L"#application-title", L"#features-holder"})
        ASSERT_TRUE(driver_->Click(driver_->Find(Window(), selector))) << StringHelper::ToNarrow(selector);
    EXPECT_EQ(events,
              (std::vector<std::string>{"faq", "info", "notification center", "tallomir", "close", "minimize"}));
}

TEST_F(ApplicationViewTest, TheWindowCommandsReachTheWindow) {
    // Holding the window here keeps its state readable after Close.
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = application_->GetWindow();
    EXPECT_TRUE(driver_->GetWindowState(window).visible);
    // Only the address matters: it is a distinct value to recognise again in the window's state.
    int module = 0;
    application_->SetIconModule(&module);
    application_->SetIcon();
    EXPECT_EQ(driver_->GetWindowState(window).iconModule, &module);
    EXPECT_EQ(driver_->GetWindowState(window).iconId, 1003u);

    application_->Minimize();
    EXPECT_TRUE(driver_->GetWindowState(window).minimized);
    application_->Restore();
    application_->BringToFront();
    EXPECT_FALSE(driver_->GetWindowState(window).minimized);
    EXPECT_GT(driver_->GetWindowState(window).frontOrder, 0u);
    application_->Close();
    EXPECT_TRUE(driver_->GetWindowState(window).closed);
}

TEST_F(ApplicationViewTest, TheIconWantsAWindow) {
    // Built directly and never shown, so it has no window. SetIcon must then log one error and
    // return.
    Application unshown;
    unshown.SetIcon();
    EXPECT_EQ(logger_->Count(4000, L"Couldn't get window"), 1u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
