/*
 * Runs the real scan section of the desktop program against a fake service, with recording or stub
 * views around it. SetUp prepares the service's replies and registers the views, Open builds the
 * application and the coordinator, and Ping then carries out a connection step when a case wants
 * one. Whether the service is there before the pages or after them depends on programOrder_, which
 * SetUp and Open both read. Cases then look at the result through the visible pages, the elements,
 * the log and the recorded message box calls. TearDown undoes the process-wide settings, as later
 * cases share the same process.
 */
#include "ScanPagesTestSupport.h"

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "DllHelper/DllObject.h"
#include "Logger/LoggerHolder.h"
#include "MessageCatalogue.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <algorithm>

#include <chrono>

namespace CorvaneDesktopTests {

using namespace std::chrono_literals;
using CorvaneDesktop::View::ScanCoordinator;

namespace {

// The coordinator's children this section builds; the others stand in as placeholders.
bool Built(const std::wstring& name) {
    // The names must equal what ScanCoordinator::ChildName gives. A child that is not listed here
    // gets both a stub page from Skin() and a Placeholder view from SetUp.
    return name == L"ScanComputer" || name == L"ScanCustom" || name == L"ScanComputerQuarantine" ||
           name == L"ScanComputerManageExclusions" || name == L"ScanScanning" || name == L"ScanSummary" ||
           name == L"ScanReportList" || name == L"ScanReportDetails" || name == L"ScanAutomated" ||
           name == L"ScanCleaning" || name == L"ScanComplete" || name == L"ScanComputerDefinitions";
}

// Stands in for a child's view. It loads the page named after the child, which Skin() has written
// under the same file name.
class Placeholder : public MarkupFrame::FrameView {
  public:
    explicit Placeholder(std::wstring name) : name_(std::move(name)) {}
    std::wstring GetPageFile() override { return name_ + L".htm"; }

  private:
    std::wstring name_;
};

std::string Narrow(const std::wstring& text) { return StringHelper::ToNarrow(text); }

}  // namespace

// Keeps the type besides recording the call, because Answer() has to hand it to the button's
// callback.
void RecordingMessageBox::SetActionType(ActionType::Enum type) {
    actionType = type;
    calls_.push_back("SetActionType " + std::to_string(type));
}
// The setters record their name and arguments as one text, in call order, so a case can compare
// the whole conversation with the box at once: ShowButton(2) becomes "ShowButton 2".
void RecordingMessageBox::SetTitle(const std::wstring& title) { calls_.push_back("SetTitle " + Narrow(title)); }
void RecordingMessageBox::SetText(const std::wstring& text) { calls_.push_back("SetText " + Narrow(text)); }
void RecordingMessageBox::ShowButton(int button) { calls_.push_back("ShowButton " + std::to_string(button)); }
void RecordingMessageBox::HideButton(int button) { calls_.push_back("HideButton " + std::to_string(button)); }
void RecordingMessageBox::SetButtonText(int button, const std::wstring& text) {
    calls_.push_back("SetButtonText " + std::to_string(button) + " " + Narrow(text));
}

// Plays the user's click: the button's callback runs first with the type that was set, then the
// type is cleared, then the closing callback runs. The callbacks must have been set by then, as
// they are called without a test.
void RecordingMessageBox::Answer(int button) {
    const ActionType::Enum type = actionType;
    buttons_[button](type);
    actionType = ActionType::None;
    closed_();
    // Optional, unlike the two callbacks above; Box() fills it so that the work started by the
    // answer is run before Answer() returns.
    if (afterAnswer) afterAnswer();
}

// Hands over the record and leaves it empty, so each call returns only what happened since the one
// before. Cases also call it just to drop earlier entries.
std::vector<std::string> RecordingMessageBox::Calls() {
    std::vector<std::string> calls;
    calls.swap(calls_);
    return calls;
}

// Starts from the skin of the named pages and adds the scan section: real files for the pages
// under test, stubs for the other children. The result depends on placeholders_ and german_ as
// they are at the time of the call.
boost::intrusive_ptr<StorageCommon::IStorage> ScanPageTest::Skin() {
    const boost::intrusive_ptr<CorvaneDesktopTest::MemoryStorage> skin = NamedPage::Skin();
    for (const wchar_t* page : {L"ScanCoordinator.htm", L"ScanAddExceptionType.htm"})
        skin->Put(page, CorvaneDesktopTest::DefaultSkin()->Read(page));
    for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child) {
        const std::wstring name = ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child));
        // The stub needs a body, since Shown() looks for that element on each child's page.
        skin->Put(name + L".htm", Builds(name)
                                      ? CorvaneDesktopTest::DefaultSkin()->Read(name + L".htm")
                                      : "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><div id=\"page\">" +
                                            Narrow(name) + "</div></body></html>");
    }
    // The catalogue has a single entry, so under German only "Quick" has a translation.
    if (german_)
        skin->Put(L"locale/de/LC_MESSAGES/CorvaneDesktop.mo",
                  LocalizationTest::MessageCatalogue({{"Quick", "Schnell"}}));
    return skin;
}

// A case can turn a real child into a stub by listing its name in placeholders_. It must do so
// before SetUp, which registers the stub views. Page and view both follow this one answer, so a
// stub page never meets a Placeholder missing from the registry.
bool ScanPageTest::Builds(const std::wstring& name) const {
    return Built(name) && std::find(placeholders_.begin(), placeholders_.end(), name) == placeholders_.end();
}

void ScanPageTest::LoadLanguages() { CorvaneDesktop::Main::Instance()->LoadLocalization(logger_, Skin()); }

// Prepares all that must stand before a page is created: the service's state, the logger, the
// views and the connection handlers. The main window is static, so it is created by the first case
// only and outlives it.
void ScanPageTest::SetUp() {
    // Unless in the program's order, the connection's first step, which its worker posts at once, must find no
    // service: the pages are built first and a Ping connects.
    if (!programOrder_) fake_->Stop();
    PageTest::SetUp();
    // The programs' user is an administrator unless a case says otherwise (asked once a connection).
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(true);
    CorvaneCommon::CallerStanding::ForgetForTesting();
    // An hour is far longer than a case, so connection steps come from Ping() and not from the
    // timer in the middle of a check.
    CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
    Logger::LoggerHolder::Instance().Set(logger_);
    // The factory's first window is the program's main window, whose end ends the loop.
    static const boost::intrusive_ptr<MarkupFrame::IWindow> mainWindow =
        MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateWindow();
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    NamedPage::RegisterAll(journal_);
    // This factory holds the fixture for its journal, so it is good only for the running case;
    // each SetUp registers a new one.
    registry->RegisterView(L"Features", [this] { return boost::make_shared<ScanFeatures>(L"Features", journal_); });
    registry->RegisterView(L"MessageBox", [] { return boost::make_shared<RecordingMessageBox>(); });
    registry->RegisterView(L"ScanAddExceptionType",
                           [] { return boost::make_shared<CorvaneDesktop::View::ScanAddExceptionType>(); });
    // The feature list's children are named pages; the scan section's container is the real one.
    registry->RegisterView(L"ScanCoordinator", [] { return boost::make_shared<ScanCoordinator>(); });
    for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child) {
        const std::wstring name = ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child));
        // The name is captured by copy, because the loop's variable is gone when the view is
        // created later. For the children that are built for real, nothing is registered here.
        if (!Builds(name)) registry->RegisterView(name, [name] { return boost::make_shared<Placeholder>(name); });
    }
    folders_ = DllHelper::Create<FolderResponder>();
    registry->Factory()->SetDialogResponder(folders_);
    fake_->Reply<CorvaneServiceKernel::IRpcScanner::Method::Initialized>(true);
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    // Both handlers are in place before Open() lets a connection happen, so the first one already
    // goes through ConnectAll.
    application->OnConnected(&CorvaneDesktop::ConnectAll);
    application->OnDisconnected(&CorvaneDesktop::DisconnectAll);
}

// The pages are released first and the queue is run empty, so their last work is done while the
// service and the logger are still there. The logger is taken away last, after the base has
// finished.
void ScanPageTest::TearDown() {
    coordinator_.reset();
    application_.reset();
    RunUntilIdle();
    // Before this case's service goes; the next case of this process starts as a new program.
    CorvaneDesktop::EndConnectionsForTesting();
    MarkupFrame::MarkupFrameFactory::Instance()->Factory()->SetDialogResponder(nullptr);
    PageTest::TearDown();
    Logger::LoggerHolder::Instance().Set(nullptr);
}

// Has two orders. Normally the pages are built without a service, and the fake starts at the end,
// still unconnected until a Ping(). With programOrder_ the connection must stand before the first
// page is created.
void ScanPageTest::Open() {
    if (programOrder_) {
        // Waits for the worker's first step, for at most 20 seconds, and then runs what it left in
        // the queue before asking whether the connection stands.
        ASSERT_TRUE(
            driver_->RunUntil([] { return CorvaneCommon::ApplicationServer::Instance()->StepsRunForTesting() > 0; },
                              std::chrono::seconds(20)));
        RunUntilIdle();
        ASSERT_TRUE(CorvaneCommon::ApplicationServer::Instance()->Connected());
    }
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // The cast gives null when the registry returns another kind of view, which the check below
    // reports before the pointer is used.
    application_ = boost::dynamic_pointer_cast<CorvaneDesktop::View::Application>(registry->CreateTop(L"Application"));
    ASSERT_TRUE(application_);
    coordinator_ = boost::dynamic_pointer_cast<ScanCoordinator>(registry->CreateChild(L"ScanCoordinator"));
    ASSERT_TRUE(coordinator_);
    // The connection worker posts its first step from its own thread: it must have found the service away before
    // the fake serves, or it would connect behind the test's back.
    ASSERT_TRUE(driver_->RunUntil([] { return CorvaneCommon::ApplicationServer::Instance()->StepsRunForTesting() > 0; },
                                  std::chrono::seconds(20)));
    RunUntilIdle();
    application_->Show();
    if (programOrder_) RunUntilIdle();
    fake_->Start();
}

// Makes one connection step at once and runs its consequences, so the pages are up to date on
// return. Whether it connects or notices a loss depends on whether the fake is serving.
void ScanPageTest::Ping() {
    CorvaneCommon::ApplicationServer::Instance()->PingStepForTesting();
    RunUntilIdle();
}

// Stopping the service is not enough: the client learns of it only with the next step. The fake
// stays stopped afterwards.
void ScanPageTest::Disconnect() {
    fake_->Stop();
    Ping();
}

// Needs both steps: the one in Disconnect() lets the client see the loss, the second finds the
// service back. Without the first, the pages would not go through a disconnection.
void ScanPageTest::Reconnect() {
    Disconnect();
    fake_->Start();
    Ping();
}

// Joins the names of all visible children with a plus sign and gives an empty text when there is
// none. A comparison with one name therefore also proves that no second page is visible.
std::string ScanPageTest::Shown() {
    std::string shown;
    for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child) {
        const auto page = coordinator_->GetChild(static_cast<ScanCoordinator::Child>(child));
        // A child that does not exist counts as not shown.
        if (page && driver_->IsShown(driver_->Find(page->GetFrame()->GetDocument(), L"body")))
            shown += (shown.empty() ? "" : "+") +
                     Narrow(ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child)));
    }
    return shown;
}

// Only for children of the coordinator, and only after Open(); the child must exist.
boost::intrusive_ptr<MarkupFrame::IElement> ScanPageTest::Element(ScanCoordinator::Child child,
                                                                  const std::wstring& selector) {
    return driver_->Find(coordinator_->GetChild(child)->GetFrame()->GetDocument(), selector);
}

// The cast to a reference throws if the application's message box is not the recording one that
// SetUp registered.
RecordingMessageBox& ScanPageTest::Box() {
    auto& box =
        dynamic_cast<RecordingMessageBox&>(*application_->GetChild(CorvaneDesktop::View::Application::MessageBox));
    // Set only while empty, so a hook that a case has put there itself stays.
    if (!box.afterAnswer) box.afterAnswer = [this] { driver_->RunUntilIdle(); };
    return box;
}

ScanFeatures& ScanPageTest::FeaturesPage() {
    return dynamic_cast<ScanFeatures&>(*application_->GetChild(CorvaneDesktop::View::Application::Features));
}

CorvaneDesktop::View::ScanAddExceptionType& ScanPageTest::AddExceptionTypePage() {
    return dynamic_cast<CorvaneDesktop::View::ScanAddExceptionType&>(
        *application_->GetChild(CorvaneDesktop::View::Application::ScanAddExceptionType));
}

// The exception type page belongs to the application, so Element() cannot reach it.
boost::intrusive_ptr<MarkupFrame::IElement> ScanPageTest::AddExceptionTypeElement(const std::wstring& selector) {
    return driver_->Find(AddExceptionTypePage().GetFrame()->GetDocument(), selector);
}

// Returns the messages in log order. The function name must match in full, and lines below or
// above the error level are left out.
std::vector<std::wstring> ScanPageTest::Errors(const std::string& function) {
    std::vector<std::wstring> errors;
    for (const auto& line : logger_->Lines())
        if (line.level == Logger::LevelError && line.function == function) errors.push_back(line.message);
    return errors;
}

// Takes a start action from a case and leads it through each way a start can fail to begin a scan,
// then through one that waits its turn. The start must belong to the scan computer page or the
// custom page. Afterwards the scanning page is shown, and the fake still fails StartScanner.
void ScanPageTest::ExpectTurnedDownStartsSayWhy(const std::function<void()>& start) {
    using CorvaneServiceKernel::IRpcScanner;
    using CorvaneServiceKernel::IRpcScannerHistory;
    // Counts are compared with this starting value, as the case may have started scans before.
    const std::size_t starts =
        CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>();
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::ThreatsPending);
    // Drops what the box recorded earlier, so the comparison below sees this start alone.
    Box().Calls();
    start();
    // With threats pending the client must stop by itself, without asking the service to start.
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              starts);
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{"SetActionType 20", "SetTitle The scan was not started",
                                        "SetText The scan was not started: the threats the last scan found wait to "
                                        "be cleaned",
                                        "HideButton 1", "SetButtonText 0 OK", "SetButtonText 2 Show the threats",
                                        "ShowButton 0", "ShowButton 2"}));
    EXPECT_EQ(LightBox(), "MessageBox");
    EXPECT_NE(Shown(), "ScanSummary");
    // Taken before the answer, so that the single further request can be put down to the button: a
    // count of 1 must become 2.
    const std::size_t asked = CountCalls<IRpcScannerHistory::Method::LastReportId>();
    Box().Answer(CorvaneDesktop::View::IMessageBox::Right);
    driver_->RunUntilIdle();
    EXPECT_EQ(Shown(), "ScanSummary");
    EXPECT_EQ(CountCalls<IRpcScannerHistory::Method::LastReportId>(), asked + 1) << "the summary is read anew";

    // Closing the box does nothing more.
    coordinator_->ShowScanComputer();
    // The summary was left just before, so its absence after the answer shows that this button
    // does not lead there.
    start();
    Box().Calls();
    Box().Answer(CorvaneDesktop::View::IMessageBox::Left);
    driver_->RunUntilIdle();
    EXPECT_NE(Shown(), "ScanSummary");

    // The service turns the start down itself: its reason, and only Close.
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Idle);
    // With the state idle again the client does call the service, which now refuses. This is the
    // first call in this method that gets through, hence starts + 1 below.
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_UserException, "a scan is running");
    start();
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              starts + 1);
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{"SetActionType 0", "SetTitle The scan was not started",
                                        "SetText The scan was not started: a scan is running", "HideButton 0",
                                        "HideButton 2", "SetButtonText 1 OK", "ShowButton 1"}));
    EXPECT_EQ(LightBox(), "MessageBox");

    // A service without a running scanner (no definitions yet) turns it down the same way, in its own words.
    application_->HideMessageBox();
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_FeatureNotAvailable, "the scanner is not running");
    start();
    // Kept in a variable because Calls() empties the record and the search needs both ends of the
    // same list.
    const std::vector<std::string> told = Box().Calls();
    EXPECT_NE(std::find(told.begin(), told.end(), "SetText The scan was not started: the scanner is not running"),
              told.end());
    EXPECT_EQ(LightBox(), "MessageBox");

    // A start that waits its turn behind another user's scan was taken: the box says it waits, in the service's
    // words, with OK alone; the page stays as it was (no complete scan, no failure), and when the scan starts by
    // itself the scanning page shows it as any start.
    application_->HideMessageBox();
    // The error code is the same as for the running scan above; the extra argument is what sets a
    // waiting start apart from a refused one.
    fake_->Fail<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        RCF::RcfError_UserException,
        "another scan has the scanner: yours waits its turn and starts by itself when it comes",
        CorvaneServiceKernel::ScanWaitsItsTurnError);
    start();
    // Noted while the box is still open and compared again after the answer, so neither the start
    // nor the OK may change the page.
    const std::string page = Shown();
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{
                  "SetActionType 0", "SetTitle The scan waits its turn",
                  "SetText Another scan has the scanner: yours waits its turn and starts by itself when it comes.",
                  "HideButton 0", "HideButton 2", "SetButtonText 1 OK", "ShowButton 1"}));
    EXPECT_EQ(LightBox(), "MessageBox");
    EXPECT_TRUE(page == "ScanComputer" || page == "ScanCustom") << page;
    // A waiting start must not be logged as one that was not started.
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scan not started: another scan"), 0u);
    // The middle button is the only one shown in this box.
    Box().Answer(CorvaneDesktop::View::IMessageBox::Middle);
    driver_->RunUntilIdle();
    EXPECT_EQ(Shown(), page);
    // The service's signal alone must bring up the scanning page; start() is not called again.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(CorvaneCommon::ScanMode::Manual,
                                                                       CorvaneCommon::ScanType::Quick);
    EXPECT_EQ(Shown(), "ScanScanning");
}

}  // namespace CorvaneDesktopTests
