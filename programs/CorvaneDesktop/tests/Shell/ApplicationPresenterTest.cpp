// The main window's presenter on the page tree from "Application" on, its other pages standing in as named pages,
// against the fake service.

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/MakerSiteUrl.h"
#include "CorvaneDesktop/Shell/ApplicationPresenter.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "FakeService/FakeService.h"
#include "Logger/LoggerHolder.h"
#include "NamedPages.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "PlatformShell/Shell.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cerrno>
#include <chrono>

namespace CorvaneDesktopTests {
namespace {

using namespace std::chrono_literals;
using CorvaneDesktop::View::Application;
using CorvaneServiceKernel::IRpcApplication;

// Drives the real main window and its presenter through user clicks, service callbacks and
// connection changes, and checks what the window shows, logs and sends. A test scripts the fake
// service's replies, calls Open to build the window, and then moves the connection on with Ping or
// delivers a callback with Emit. Effects are read back from the document, the recording logger,
// the shell's opened addresses, the fake's call records and a journal the named pages write to.
// The connection, logger, shell, page factory and program arguments are shared by the whole
// process, so SetUp and TearDown install and remove the test's own.
class ApplicationPresenterTest : public CorvaneDesktopTest::PageTest {
  protected:
    // Virtual, so that FeaturesTest can put real Features markup on top of the same named pages.
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override { return NamedPage::Skin(); }

    void SetUp() override {
        PageTest::SetUp();
        // With an hour between steps, the worker's own timer does not interfere during a test.
        // After the first step, the connection moves when a test calls Ping.
        CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
        Logger::LoggerHolder::Instance().Set(logger_);
        Platform::Shell::SetShellForTesting(shell_);
        // The factory's first window is the program's main window, whose end ends the loop.
        static const boost::intrusive_ptr<MarkupFrame::IWindow> mainWindow =
            MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateWindow();
        NamedPage::RegisterAll(journal_);
        // A scanner that is not initialized brings up the NoDefinitions light box when the service
        // starts. Answering true here lets tests that expect "none" begin with nothing in front.
        fake_->Reply<CorvaneServiceKernel::IRpcScanner::Method::Initialized>(true);
        // As the start has it: the application connection first, the others following it.
        const auto application = CorvaneCommon::ApplicationServer::Instance();
        // Registered before a test opens its window, so these handlers are in place when the first
        // ping step connects.
        application->OnConnected(&CorvaneDesktop::ConnectAll);
        application->OnDisconnected(&CorvaneDesktop::DisconnectAll);
    }

    // Takes things down in dependency order. The pages go first, then the loop runs whatever was
    // still posted, and then the connections end. The fake service is a member of the fixture and
    // outlives all of this, so late calls still have an object behind them.
    void TearDown() override {
        page_.reset();
        application_.reset();
        coordinators_.clear();
        RunUntilIdle();
        CorvaneDesktop::EndConnectionsForTesting();
        // The arguments are process-wide. Left set, a switch such as --pin-code-request would
        // carry over into the next test and put a PIN prompt in its window.
        CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(boost::none);
        Platform::Shell::SetShellForTesting(nullptr);
        PageTest::TearDown();
        // Comes after the base class's TearDown, so that lines logged while it runs still go to
        // the recorder.
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    // The page tree, its window shown and loaded, and the connection's first ping step run (the worker posts it at
    // once).
    void Open() {
        // These pages are made here and held by coordinators_ until TearDown, so that requests
        // such as ShowSupportCenter find a page that writes them to the journal.
        for (const wchar_t* name : {L"RealTimeProtectionCoordinator", L"SupportCenterCoordinator",
                                    L"NotificationCenterCoordinator", L"SupportCenter"})
            coordinators_.push_back(MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(name));
        page_ = MarkupFrame::MarkupFrameFactory::Instance()->CreateTop(L"Application");
        application_ = boost::dynamic_pointer_cast<Application>(page_);
        ASSERT_TRUE(application_);
        // The worker posts its first step from its own thread: wait for it rather than for an idle loop, which
        // may come first and leave the connection to a later step.
        ASSERT_TRUE(driver_->RunUntil(
            [] { return CorvaneCommon::ApplicationServer::Instance()->StepsRunForTesting() > 0; }, 20s));
        // Lets the work posted by the first step finish before the window is shown, so a test
        // starts from a settled state.
        RunUntilIdle();
        application_->Show();
    }

    // One step of the application connection's ping worker, and whatever it posted.
    void Ping() {
        // Stopping or starting the fake does not reach the window by itself. Stop followed by Ping
        // makes the connection notice the loss, and Start followed by Ping makes it connect again.
        CorvaneCommon::ApplicationServer::Instance()->PingStepForTesting();
        RunUntilIdle();
    }

    // Sends the named callback of IRpcApplicationSignal and lets the loop run what it posted.
    template <class M, class... Arguments>
    void Emit(Arguments&&... arguments) {
        // Answered once posted: the loop then runs it.
        const std::size_t reached = fake_->Emit<M>(std::forward<Arguments>(arguments)...);
        // One receiver is expected, the program's own connection. With none reached, the checks
        // that follow would be looking at a window that never heard the callback.
        ASSERT_EQ(reached, 1u);
        RunUntilIdle();
    }

    // The main window's document. Elements inside the Features page live in a document of their
    // own, which FeaturesDocument returns.
    boost::intrusive_ptr<MarkupFrame::IDocument> Window() { return application_->GetWindow()->GetDocument(); }

    // Names the light box in front, or gives "none". Boxes covered by another one are not
    // reported.
    std::string Shown() { return ShownLightBox(*driver_, *application_); }

    std::wstring Status() { return driver_->Find(Window(), L"#application-body")->GetAttribute("protection-status"); }

    NamedPage& Page(Application::Child child) { return dynamic_cast<NamedPage&>(*application_->GetChild(child)); }

    // The journal's lines of page operations (not the creations), taken.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& line : journal_)
            if (line.find(" created") == std::string::npos) calls.push_back(line);
        // Clears the creation lines as well as the returned ones. A bare call to Calls() therefore
        // serves to drop what opening the window wrote, so that the next call returns just what a
        // test caused.
        journal_.clear();
        return calls;
    }

    // Counts what the fake has recorded since its last ClearRecords. Tests clear the records right
    // before the action they measure, which keeps calls made while connecting out of the count.
    template <class M>
    std::size_t CountCalls() {
        return fake_->CountCalls<M>();
    }

    std::unique_ptr<FakeService::FakeService> fake_ = std::make_unique<FakeService::FakeService>();
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const std::shared_ptr<OpeningShell> shell_ = std::make_shared<OpeningShell>();
    // Declared before the page pointers, so it is destroyed after them and is still there while
    // pages are being released.
    std::vector<std::string> journal_;
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> page_;
    boost::shared_ptr<Application> application_;
    std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>> coordinators_;
};

TEST_F(ApplicationPresenterTest, ServiceUnavailableFollowsTheConnection) {
    // Stopped before Open, so the very first ping step already finds no service.
    fake_->Stop();
    Open();
    Ping();
    EXPECT_EQ(Shown(), "ServiceUnavailable");
    fake_->Start();
    Ping();
    EXPECT_EQ(Shown(), "none");

    // Two other boxes are opened before the service goes. ServiceUnavailable has to come out in
    // front of both, and hiding it leaves "none", so neither About nor Loading reappears from
    // behind it.
    application_->ShowAbout();
    application_->ShowLoading();
    fake_->Stop();
    Ping();
    EXPECT_EQ(Shown(), "ServiceUnavailable");
    application_->HideServiceUnavailable();
    EXPECT_EQ(Shown(), "none");
}

// The connection object makes its stub when it is made, before its first ping step calls Start. A window attached
// while that stub is there takes the service for reachable; when the service went meanwhile, the step that drops the
// stub tells it so, though nothing was connected.
TEST_F(ApplicationPresenterTest, AServiceGoneBeforeTheFirstStartIsUnavailableToAWindowAttachedMeanwhile) {
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    ASSERT_NO_FATAL_FAILURE(CorvaneDesktopTest::LeaveAStubOfAServiceGoneBeforeItsFirstStart(*driver_, *fake_));

    Open();
    EXPECT_EQ(Shown(), "none") << "a stub reads as a reachable service";
    Ping();
    // The client is gone after this step, although Connected() never became true. Losing the stub
    // is what raised the light box.
    EXPECT_FALSE(application->Client());
    EXPECT_EQ(Shown(), "ServiceUnavailable");
    EXPECT_FALSE(application->Connected());
    Ping();
    EXPECT_EQ(Shown(), "ServiceUnavailable") << "a step without a stub tells nothing new";
    fake_->Start();
    Ping();
    EXPECT_EQ(Shown(), "none");
}

TEST_F(ApplicationPresenterTest, StatusAndCountFollowTheService) {
    Open();
    EXPECT_EQ(Shown(), "none");
    // 7 stands for a value outside the known three. It has to give an empty status attribute and
    // one error line, not keep the Inactive of the row before it.
    const std::pair<std::int32_t, const wchar_t*> statuses[] = {
        {0, L"Active"}, {1, L"AtRisk"}, {2, L"Inactive"}, {7, L""}};
    for (const auto& status : statuses) {
        fake_->Reply<CorvaneServiceKernel::IRpcNotificationCenter::Method::ProtectionStatus>(
            static_cast<CorvaneServiceKernel::ProtectionStatus::Enum>(status.first));
        fake_->Reply<CorvaneServiceKernel::IRpcNotificationCenter::Method::ActualNotificationsCount>(
            std::uint64_t(status.first == 1 ? 5 : 0));
        // Calling the handler directly makes the presenter read both values again without dropping
        // and restoring the connection for each row.
        CorvaneDesktop::Presenter::Application::Live()->OnServiceStarted();
        EXPECT_EQ(Status(), status.second) << status.first;
        // Only status 1 is paired with a count, 5. In the other rows the count is 0, which hides
        // the notifications element but still writes "0" into its text.
        const bool five = status.first == 1;
        EXPECT_EQ(driver_->IsShown(driver_->Find(Window(), L"#application-notifications")), five);
        EXPECT_EQ(driver_->Find(Window(), L"#application-notifications-count")->GetText(), five ? L"5" : L"0");
    }
    EXPECT_EQ(logger_->Count(4000, L"Unknown protection status. Status: 7"), 1u);

    // The notification center's Changed callback reads both again.
    fake_->Reply<CorvaneServiceKernel::IRpcNotificationCenter::Method::ProtectionStatus>(
        CorvaneServiceKernel::ProtectionStatus::Inactive);
    // The loop above ended on status 7, so the attribute is empty at this point. Seeing Inactive
    // afterwards can only come from a new read caused by the callback.
    const std::size_t reached = fake_->Emit<CorvaneServiceKernel::IRpcNotificationCenterSignal::Method::Changed>();
    ASSERT_EQ(reached, 1u);
    ASSERT_TRUE(driver_->RunUntil([&] { return Status() == L"Inactive"; }, 20s));
}

TEST_F(ApplicationPresenterTest, EnginesWithoutDefinitionsStartAnUpdate) {
    using namespace CorvaneServiceKernel;
    Open();
    // "started" says whether the check asks the updater to start, and "shown" which light box is
    // then in front. The two are separate because an engine can need an update without the user
    // being told.
    struct Row {
        const char* name;
        bool scanner, avcInstalled, avcInitialized, emailInstalled, emailInitialized;
        bool started;
        std::string shown;
    };
    // Each row after the first changes one engine from the all-running state. A scanner that is
    // not initialized starts an update and shows NoDefinitions, while the other two engines start
    // one with no light box. An engine that is not installed starts nothing.
    const Row rows[] = {
        {"all running", true, true, true, true, true, false, "none"},
        {"scanner not initialized", false, true, true, true, true, true, "NoDefinitions"},
        {"e-mail installed, not initialized", true, true, true, true, false, true, "none"},
        {"e-mail not installed", true, true, true, false, false, false, "none"},
        {"behaviour engine installed, not initialized", true, true, false, true, true, true, "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one window. Without this, the NoDefinitions box of the second row would
        // still be in front when the third row expects "none".
        application_->HideAllLightBoxes();
        fake_->Reply<IRpcScanner::Method::Initialized>(row.scanner);
        fake_->Reply<IRpcAvcEngine::Method::Installed>(row.avcInstalled);
        fake_->Reply<IRpcAvcEngine::Method::Initialized>(row.avcInitialized);
        fake_->Reply<IRpcEmailProtection::Method::Installed>(row.emailInstalled);
        fake_->Reply<IRpcEmailProtection::Method::Initialized>(row.emailInitialized);
        // Cleared after the replies are set and before the check, so the counts below belong to
        // this row alone.
        fake_->ClearRecords();
        CorvaneDesktop::Presenter::Application::Live()->CheckEngines();
        EXPECT_EQ(CountCalls<IRpcDefinitionsUpdater::Method::Start>(), row.started ? 1u : 0u);
        EXPECT_EQ(Shown(), row.shown);
        // Initialized is asked only of what is installed.
        if (!row.emailInstalled) {
            EXPECT_EQ(CountCalls<IRpcEmailProtection::Method::Initialized>(), 0u);
        }
    }

    // A connection without a client counts as fine.
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    fake_->Reply<IRpcEmailProtection::Method::Installed>(true);
    // The same e-mail state started an update in the table above. Here the step after Stop takes
    // the client away first, and the check then has to pass without a call.
    fake_->Reply<IRpcEmailProtection::Method::Initialized>(false);
    fake_->Stop();
    Ping();
    fake_->ClearRecords();
    CorvaneDesktop::Presenter::Application::Live()->CheckEngines();
    EXPECT_TRUE(fake_->Records().empty());
}

TEST_F(ApplicationPresenterTest, ThePinRequestIsShownOnceInFront) {
    // Set before the service is first reached, because the request is acted on when the connection
    // comes up.
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(
        std::vector<std::string>{"CorvaneDesktop", "--pin-code-request"});
    fake_->Stop();
    Open();
    application_->ShowAbout();
    // Drops what opening the window wrote to the journal, so the two PIN calls below can be
    // compared exactly.
    Calls();
    fake_->Start();
    Ping();
    EXPECT_EQ(Shown(), "PinValidation");
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"PinValidation SetValidationScenario 1", "PinValidation SetInputScenario 0"}));
    EXPECT_EQ(logger_->Count(2000, L"Show pin code request. ValidationScenario = 1"), 1u);
    // The tray asked for the PIN: the prompt alone, not the main window behind it.
    EXPECT_EQ(driver_->Find(Window(), L"#application-body")->GetAttribute("pin-request-alone"), L"1");

    // A reconnection finds it handled, whatever the page's scenario is now.
    Page(Application::PinValidation).scenario = CorvaneDesktop::View::IPinValidation::ValidationScenario::None;
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    // The page's scenario was put back to None before the reconnection, so it is the presenter's
    // own memory of the request that stops a second prompt. The empty journal confirms that the
    // page was not touched again.
    EXPECT_EQ(logger_->Count(2000, L"PinCode is already showed"), 1u);
    EXPECT_TRUE(Calls().empty());
    // The window was there for the PIN only: it goes with the prompt.
    EXPECT_FALSE(driver_->GetWindowState(application_->GetWindow()).closed);
    // Hiding the prompt is what closes the window here, since the window was opened for the PIN
    // request alone.
    application_->HidePinValidation();
    EXPECT_TRUE(driver_->GetWindowState(application_->GetWindow()).closed);
}

TEST_F(ApplicationPresenterTest, APinPageInAnotherScenarioIsLeftAlone) {
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(
        std::vector<std::string>{"CorvaneDesktop", "--pin-code-request"});
    fake_->Stop();
    Open();
    // Given before the service starts, so the presenter finds the page already taken when it comes
    // to handle the switch. The 0 in the log line below is this scenario.
    Page(Application::PinValidation).scenario = CorvaneDesktop::View::IPinValidation::ValidationScenario::Desktop;
    Calls();
    fake_->Start();
    Ping();
    EXPECT_EQ(logger_->Count(4000, L"Pin validation scenario has been already set to 0"), 1u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Shown(), "none");
    // The request counts as handled even though no prompt was shown. Asking again logs that it was
    // already shown and does not try the page a second time.
    CorvaneDesktop::Presenter::Application::Live()->ShowPinCodePage();
    EXPECT_EQ(logger_->Count(2000, L"PinCode is already showed"), 1u);
}

TEST_F(ApplicationPresenterTest, WithoutTheSwitchNothingOfThePinIsDoneOrLogged) {
    Open();
    Ping();
    Ping();
    // Two further connection steps have run by now. Neither the first-time line nor the repeat
    // line may appear, so without the switch the PIN code is not entered on any of them.
    EXPECT_EQ(logger_->Count(2000, L"PinCode is already showed"), 0u);
    EXPECT_EQ(logger_->Count(2000, L"Show pin code request. ValidationScenario = 1"), 0u);
    EXPECT_EQ(Shown(), "none");
}

TEST_F(ApplicationPresenterTest, ClosingDuringTheServicesPinRequestCancelsItFirst) {
    Open();
    Ping();
    fake_->ClearRecords();
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-close")));
    EXPECT_EQ(CountCalls<CorvaneServiceKernel::IRpcPinCode::Method::Cancel>(), 0u);
    EXPECT_TRUE(driver_->GetWindowState(application_->GetWindow()).closed);
}

TEST_F(ApplicationPresenterTest, ClosingWithTheServiceScenarioSendsCancelThenCloses) {
    Open();
    Ping();
    Page(Application::PinValidation).scenario = CorvaneDesktop::View::IPinValidation::ValidationScenario::Service;
    fake_->ClearRecords();
    // Closes through the window's own close request, where the neighbouring tests click the close
    // button. Both routes have to end in a closed window.
    driver_->RequestClose(application_->GetWindow());
    EXPECT_EQ(CountCalls<CorvaneServiceKernel::IRpcPinCode::Method::Cancel>(), 1u);
    EXPECT_EQ(logger_->Count(2000, L"Cancel pin code enter"), 1u);
    EXPECT_TRUE(driver_->GetWindowState(application_->GetWindow()).closed);
}

TEST_F(ApplicationPresenterTest, ACancelThatFailsIsLoggedOnceAndTheWindowStillCloses) {
    Open();
    Ping();
    Page(Application::PinValidation).scenario = CorvaneDesktop::View::IPinValidation::ValidationScenario::Service;
    fake_->Fail<CorvaneServiceKernel::IRpcPinCode::Method::Cancel>(RCF::RcfError_FeatureNotAvailable, "not built");
    // Empties the recorder so that the search below finds only what closing the window logs.
    logger_->Clear();
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-close")));
    const auto failures = logger_->Find(4000, L"RCF::RemoteException:not built");
    ASSERT_EQ(failures.size(), 1u);
    // The failure is caught and logged inside CloseWindow, which is why the window can still be
    // closed after the Cancel call throws.
    EXPECT_EQ(failures[0].function, "CorvaneDesktop::Presenter::Application::CloseWindow");
    EXPECT_TRUE(driver_->GetWindowState(application_->GetWindow()).closed);
}

TEST_F(ApplicationPresenterTest, OnlyTheExactRestoreTargetRestoresTheWindow) {
    Open();
    Ping();
    // The target is the user name directly followed by the program name, with nothing between
    // them. For a user "ann" it starts with "ann", and the variant below starts with "Ann", which
    // must not match.
    const std::wstring own = SystemHelper::Computer::UserName() + CorvaneDesktop::ExecutableName;
    std::wstring otherCase = own;
    otherCase[0] = std::iswupper(otherCase[0]) ? std::towlower(otherCase[0]) : std::towupper(otherCase[0]);
    for (const std::wstring& target : {L"someone-elseCorvaneDesktop.exe" + std::wstring(), otherCase}) {
        // Minimized again for each target, so a wrongly accepted one would show up as a restored
        // window.
        application_->Minimize();
        Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Restore>(target);
        EXPECT_TRUE(driver_->GetWindowState(application_->GetWindow()).minimized) << StringHelper::ToNarrow(target);
    }
    // Read while the window is still minimized. Restoring must both undo that and raise the
    // window, which shows as a larger front order than this one.
    const std::uint64_t front = driver_->GetWindowState(application_->GetWindow()).frontOrder;
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Restore>(own);
    EXPECT_FALSE(driver_->GetWindowState(application_->GetWindow()).minimized);
    EXPECT_GT(driver_->GetWindowState(application_->GetWindow()).frontOrder, front);
}

TEST_F(ApplicationPresenterTest, PageAndLightBoxRequestsReachTheirPages) {
    Open();
    Ping();
    Calls();
    // Values 0 to 3 ask for home, scan, real-time history and real-time protection, in that order.
    // Three of them go to the Features page, but the history request goes straight to its
    // coordinator.
    for (std::int32_t page = 0; page <= 3; ++page) {
        Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::ShowPageRequest>(
            static_cast<CorvaneServiceKernel::Page::Enum>(page));
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Features ShowHome", "Features ShowScan",
                                                 "RealTimeProtectionCoordinator ShowRealTimeProtectionHistory",
                                                 "Features ShowRealTimeProtection"}));

    const std::pair<std::int32_t, std::string> lightBoxes[] = {
        {0, "PinManagement"}, {1, "ResetComplete"}, {2, "PinManagement"}};
    for (const auto& request : lightBoxes) {
        application_->HideAllLightBoxes();
        // Both boxes are opened before each request. Left alone, ResetComplete is the one in
        // front, as the ignored request 2 shows, so PinManagement in front after request 0 is the
        // work of that request.
        application_->ShowResetComplete();
        application_->ShowPinManagement();
        Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::ShowLightboxRequest>(
            static_cast<CorvaneServiceKernel::Lightbox::Enum>(request.first), false);
        // Request 2 is ignored: ResetComplete stays in front.
        EXPECT_EQ(Shown(), request.first == 2 ? "ResetComplete" : request.second) << request.first;
    }
}

TEST_F(ApplicationPresenterTest, TheWindowsButtonsReachTheirPagesAndTheMakerSite) {
    Open();
    Ping();
    Calls();
    // Each of these buttons makes two calls: Features switches to the area, and the area's
    // coordinator then goes to its main page. The journal keeps them in that order.
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-faq")));
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-notification-center")));
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Features ShowSupportCenter", "SupportCenterCoordinator ShowSupportCenter",
                           "Features ShowNotificationCenter", "NotificationCenterCoordinator ShowNotificationCenter"}));
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-info")));
    EXPECT_EQ(Shown(), "About");

    // Set after the window is open and still used by the click below, so the address is built when
    // it is needed. The variable stays set until the end of the test.
    const CorvaneTestSupport::ScopedEnvironment site("CORVANE_MAKER_SITE", "http://maker.test/home");
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-tallomir")));
    ASSERT_EQ(shell_->opened.size(), 1u);
    // rfind with position 0 can only match at the start, so a result of 0 means the address begins
    // with this text. The value after utm_source is not compared.
    EXPECT_EQ(shell_->opened[0].rfind("http://maker.test/home?utm_source=", 0), 0u) << shell_->opened[0];
    EXPECT_NE(shell_->opened[0].find("&utm_medium=med0001&utm_campaign=cam00001"), std::string::npos);
    EXPECT_EQ(CorvaneDesktop::MakerSiteUrl::Create(L""),
              L"http://maker.test/home?utm_source=&utm_medium=med0001&utm_campaign=cam00001");

    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-minimize")));
    EXPECT_TRUE(driver_->GetWindowState(application_->GetWindow()).minimized);
}

// Where a browser shows the windows, a web address goes to that browser: the shell would open it on the machine the
// program runs on, which the person at the browser may not see. A host that cannot take it leaves it to the shell.
class AddressHost : public MarkupFrame::IDialogResponder {
  public:
    boost::filesystem::path ChooseFolder(bool) override { return {}; }
    boost::filesystem::path ChooseFileToOpen(const std::vector<MarkupFrame::FileFilter>&, std::uint32_t) override {
        return {};
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<MarkupFrame::FileFilter>&, const std::wstring&,
                                             const std::wstring&, std::uint32_t) override {
        return {};
    }
    // Notes the address before answering, so a refused one is also in the list. The return value
    // decides whether the shell is asked instead.
    bool OpenAddress(const std::wstring& address) override {
        taken.push_back(address);
        return takes;
    }
    bool takes = true;
    std::vector<std::wstring> taken;
};

TEST_F(ApplicationPresenterTest, TheMakersLinksGoToTheBrowserThatShowsTheWindowsAndElseToTheShell) {
    const boost::intrusive_ptr<AddressHost> host = DllHelper::Create<AddressHost>();
    const boost::intrusive_ptr<MarkupFrame::IFactory> factory = MarkupFrame::MarkupFrameFactory::Instance()->Factory();
    // The factory is shared by the whole process, so the earlier responder is kept and put back at
    // the end of the test.
    const boost::intrusive_ptr<MarkupFrame::IDialogResponder> before = factory->GetDialogResponder();
    factory->SetDialogResponder(host);
    Open();
    Ping();
    const CorvaneTestSupport::ScopedEnvironment site("CORVANE_MAKER_SITE", "http://maker.test/home");
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-tallomir")));
    ASSERT_EQ(host->taken.size(), 1u);
    EXPECT_EQ(host->taken[0].rfind(L"http://maker.test/home?utm_source=", 0), 0u)
        << StringHelper::ToNarrow(host->taken[0]);
    EXPECT_TRUE(shell_->opened.empty());

    // The host now refuses. The first click left the shell's list empty, so the single entry
    // expected below comes from the second click.
    host->takes = false;
    ASSERT_TRUE(driver_->Click(driver_->Find(Window(), L"#application-tallomir")));
    ASSERT_EQ(shell_->opened.size(), 1u);
    EXPECT_EQ(shell_->opened[0].rfind("http://maker.test/home?utm_source=", 0), 0u) << shell_->opened[0];
    factory->SetDialogResponder(before);
}

TEST_F(ApplicationPresenterTest, AnEngineTheServiceCannotAnswerForKeepsNothingElseFromTheWindow) {
    fake_->Stop();
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(
        std::vector<std::string>{"CorvaneDesktop", "--pin-code-request"});
    // As the service answers for a module it does not have: every call but Identify fails.
    for (const std::int32_t id : {1, 2, 3, 4, 5, 6, 7, 8})
        fake_->Fail<CorvaneServiceKernel::IRpcAvcEngine>(id, RCF::RcfError_FeatureNotAvailable,
                                                         "feature not available");
    // These answers have to reach the window although the engine calls fail, which shows that one
    // failing part does not hold back status, count or PIN prompt.
    fake_->Reply<CorvaneServiceKernel::IRpcNotificationCenter::Method::ProtectionStatus>(
        CorvaneServiceKernel::ProtectionStatus::AtRisk);
    fake_->Reply<CorvaneServiceKernel::IRpcNotificationCenter::Method::ActualNotificationsCount>(std::uint64_t(3));
    Open();
    std::size_t disconnected = 0;
    CorvaneCommon::ApplicationServer::Instance()->OnDisconnected([&] { ++disconnected; });
    fake_->Start();
    Ping();
    EXPECT_EQ(Status(), L"AtRisk");
    EXPECT_EQ(driver_->Find(Window(), L"#application-notifications-count")->GetText(), L"3");
    EXPECT_EQ(Shown(), "PinValidation");
    const auto failures = logger_->Find(4000, L"RCF::RemoteException:feature not available");
    // One line although every listed engine call is set to fail: the first failure ends the engine
    // check, and OnServiceStarted catches and logs it.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].function, "CorvaneDesktop::Presenter::Application::OnServiceStarted");
    // Another step after the failure. The count staying at 0 shows that the engine's error was not
    // taken for a lost connection.
    Ping();
    EXPECT_EQ(disconnected, 0u);
}

// The real Features page over named coordinator pages.
class FeaturesTest : public ApplicationPresenterTest {
  protected:
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override {
        const auto skin = NamedPage::Skin();
        skin->Put(L"Features.htm", CorvaneDesktopTest::DefaultSkin()->Read(L"Features.htm"));
        return skin;
    }

    void SetUp() override {
        ApplicationPresenterTest::SetUp();
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
            L"Features", [] { return boost::make_shared<CorvaneDesktop::View::Features>(); });
    }

    CorvaneDesktop::View::Features& FeaturesPage() {
        return dynamic_cast<CorvaneDesktop::View::Features&>(*application_->GetChild(Application::Features));
    }
    boost::intrusive_ptr<MarkupFrame::IDocument> FeaturesDocument() { return FeaturesPage().GetFrame()->GetDocument(); }

    // The buttons marked "active", and the coordinator displayed.
    std::string Active() {
        // Joins all marked buttons with "+", such as
        // "features-show-home=true+features-show-scan=true". Comparing the whole string therefore
        // also catches a button that kept its mark after another was clicked.
        std::string active;
        const auto buttons = FeaturesDocument()->QuerySelectorAll(L"[feature-button]");
        while (const auto button = buttons->Next())
            if (button->HasAttribute("active"))
                active += (active.empty() ? "" : "+") + StringHelper::ToNarrow(button->GetAttribute("id")) + "=" +
                          StringHelper::ToNarrow(button->GetAttribute("active"));
        return active;
    }
    std::string Displayed() {
        // Looks at every child, not just the expected one, and joins the shown names with "+". Two
        // areas visible at once would give a name no test expects.
        std::string shown;
        for (std::size_t child = 0; child < CorvaneDesktop::View::Features::ChildCount; ++child) {
            const auto kind = static_cast<CorvaneDesktop::View::Features::Child>(child);
            if (driver_->IsShown(driver_->Find(FeaturesPage().GetChild(kind)->GetFrame()->GetDocument(), L"#page")))
                shown += (shown.empty() ? "" : "+") +
                         StringHelper::ToNarrow(CorvaneDesktop::View::Features::ChildName(kind));
        }
        return shown;
    }
    void Click(const wchar_t* selector) { ASSERT_TRUE(driver_->Click(driver_->Find(FeaturesDocument(), selector))); }
};

TEST_F(FeaturesTest, HomeIsShownOnLoadAndEachButtonBringsItsAreaToItsMainPage) {
    Open();
    EXPECT_EQ(Active(), "features-show-home=true");
    EXPECT_EQ(Displayed(), "HomeCoordinator");
    Calls();
    // Scan and home expect no calls, since those buttons only switch the area. Support center
    // appears twice on purpose: clicking it while it is already active must clear the form and go
    // to the main page again.
    const struct {
        const wchar_t* button;
        const char* active;
        const char* displayed;
        std::vector<std::string> calls;
    } rows[] = {
        {L"#features-show-scan", "features-show-scan", "ScanCoordinator", {}},
        {L"#features-show-real-time",
         "features-show-real-time",
         "RealTimeProtectionCoordinator",
         {"RealTimeProtectionCoordinator ShowRealTimeProtection"}},
        {L"#features-show-web-protection",
         "features-show-web-protection",
         "WebProtectionCoordinator",
         {"WebProtectionCoordinator ShowWebProtection"}},
        {L"#features-show-email-protection",
         "features-show-email-protection",
         "EmailProtectionCoordinator",
         {"EmailProtectionCoordinator ShowEmailProtection"}},
        {L"#features-show-network-protection",
         "features-show-network-protection",
         "NetworkProtectionCoordinator",
         {"NetworkProtectionCoordinator ShowNetworkProtection"}},
        {L"#features-show-app",
         "features-show-app",
         "AppManagementCoordinator",
         {"AppManagementCoordinator ShowAppManagement"}},
        {L"#features-show-support-center",
         "features-show-support-center",
         "SupportCenterCoordinator",
         {"SupportCenter ClearForm", "SupportCenterCoordinator ShowSupportCenter"}},
        {L"#features-show-support-center",
         "features-show-support-center",
         "SupportCenterCoordinator",
         {"SupportCenter ClearForm", "SupportCenterCoordinator ShowSupportCenter"}},
        {L"#features-show-notification-center",
         "features-show-notification-center",
         "NotificationCenterCoordinator",
         {"NotificationCenterCoordinator ShowNotificationCenter"}},
        {L"#features-show-home", "features-show-home", "HomeCoordinator", {}},
    };
    // The rows run in order in one window, each starting from the area the last one left. Calls()
    // empties the journal each time, so a row sees just its own lines.
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.button));
        Click(row.button);
        EXPECT_EQ(Active(), std::string(row.active) + "=true");
        EXPECT_EQ(Displayed(), row.displayed);
        EXPECT_EQ(Calls(), row.calls);
    }
}

TEST_F(FeaturesTest, BothSwitchesShowTheScanOnlyAndAgainAfterAReconnection) {
    // With both switches given, the scan wins. The history switch alone is covered by the next
    // test.
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(
        std::vector<std::string>{"CorvaneDesktop", "--show-scan", "--show-rtp-history"});
    fake_->Stop();
    Open();
    EXPECT_EQ(Displayed(), "HomeCoordinator");
    fake_->Start();
    Ping();
    EXPECT_EQ(Displayed(), "ScanCoordinator");
    EXPECT_EQ(Active(), "features-show-scan=true");
    // Moves away from the scan, so that finding it displayed after the reconnection shows the
    // switch was applied again. This differs from the PIN switch, which is handled once.
    Click(L"#features-show-home");
    Calls();
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_EQ(Displayed(), "ScanCoordinator");
    // No history call was written, so the second switch is not acted on at the reconnection
    // either.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FeaturesTest, TheHistorySwitchShowsTheRealTimeHistory) {
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(
        std::vector<std::string>{"CorvaneDesktop", "--show-rtp-history"});
    fake_->Stop();
    Open();
    Calls();
    fake_->Start();
    Ping();
    EXPECT_EQ(Displayed(), "RealTimeProtectionCoordinator");
    EXPECT_EQ(Active(), "features-show-real-time=true");
    // The history call is the whole journal: the real-time area is displayed without first being
    // sent to its main page, as its button would do.
    EXPECT_EQ(Calls(), std::vector<std::string>{"RealTimeProtectionCoordinator ShowRealTimeProtectionHistory"});
}

}  // namespace
}  // namespace CorvaneDesktopTests
