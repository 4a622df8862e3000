// The framework's dialogs on the skin's real page files, driven as a user would, with a main window that records
// what the presenters ask of it.

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Scan/IScanCompleteRebootRequired.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktop/Shell/ILoading.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/INoInternetConnection.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "Logger/LoggerHolder.h"
#include "PlatformShell/Shell.h"
#include "RecordingApplication.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <cerrno>

namespace CorvaneDesktopTests {
namespace {

using boost::shared_ptr;
using MarkupFrame::IClientFactoryObject;
using namespace CorvaneDesktop::View;

class DialogTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        Logger::LoggerHolder::Instance().Set(logger_);
        RecordingApplication::Register(journal_);
        application_ = Registry()->CreateTop(L"Application");
    }

    void TearDown() override {
        pages_.clear();
        application_.reset();
        CorvaneDesktop::View::Application::Register();
        Logger::LoggerHolder::Instance().Set(nullptr);
        PageTest::TearDown();
    }

    static boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> Registry() {
        return MarkupFrame::MarkupFrameFactory::Instance();
    }

    // The page, loaded, with its view interface.
    template <class View>
    shared_ptr<View> Open(const std::wstring& name) {
        shared_ptr<IClientFactoryObject> page = Registry()->Create(name);
        pages_.push_back(page);
        RunUntilIdle();
        return boost::dynamic_pointer_cast<View>(page);
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Element(const std::wstring& selector) {
        return driver_->Find(pages_.back()->GetFrame()->GetDocument(), selector);
    }
    void Click(const std::wstring& selector) {
        ASSERT_TRUE(driver_->Click(Element(selector))) << StringHelper::ToNarrow(selector);
        RunUntilIdle();
    }
    // The journal since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(journal_);
        return taken;
    }

    std::vector<std::string> journal_;
    shared_ptr<IClientFactoryObject> application_;
    std::vector<shared_ptr<IClientFactoryObject>> pages_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(DialogTest, LoadingTakesItsTextOnceLoadedAndOnlyItsCloseButtonSignals) {
    shared_ptr<IClientFactoryObject> page = Registry()->Create(L"Loading");
    pages_.push_back(page);
    const shared_ptr<ILoading> loading = boost::dynamic_pointer_cast<ILoading>(page);
    ASSERT_TRUE(loading);
    loading->SetText(L"too early");
    int closes = 0;
    loading->ConnectClose([&] { ++closes; });
    RunUntilIdle();
    EXPECT_EQ(Element(L"#loading-text")->GetText(), L"Please wait...");

    loading->SetText(L"Checking for updates");
    EXPECT_EQ(Element(L"#loading-text")->GetText(), L"Checking for updates");
    Click(L"#loading-text");
    EXPECT_EQ(closes, 0);
    Click(L"#loading-close");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Take(), std::vector<std::string>());
}

TEST_F(DialogTest, EachMessageBoxButtonSignalsWithTheActionTypeThenTheBoxCloses) {
    const shared_ptr<IMessageBox> box = Open<IMessageBox>(L"MessageBox");
    ASSERT_TRUE(box);
    box->ConnectLeftButton(
        [this](IMessageBox::ActionType::Enum type) { journal_.push_back("left " + std::to_string(type)); });
    box->ConnectMiddleButton(
        [this](IMessageBox::ActionType::Enum type) { journal_.push_back("middle " + std::to_string(type)); });
    box->ConnectRightButton(
        [this](IMessageBox::ActionType::Enum type) { journal_.push_back("right " + std::to_string(type)); });

    const std::pair<const wchar_t*, const char*> buttons[] = {
        {L"#message-box-left", "left"}, {L"#message-box-middle", "middle"}, {L"#message-box-right", "right"}};
    for (const auto& button : buttons) {
        box->SetActionType(static_cast<IMessageBox::ActionType::Enum>(7));
        Click(button.first);
        EXPECT_EQ(Take(), (std::vector<std::string>{std::string(button.second) + " 7", "HideMessageBox"}));
        // The type went back to 0 with the click.
        Click(button.first);
        EXPECT_EQ(Take(), (std::vector<std::string>{std::string(button.second) + " 0", "HideMessageBox"}));
    }

    box->SetActionType(static_cast<IMessageBox::ActionType::Enum>(3));
    Click(L"#message-box-title");
    EXPECT_EQ(Take(), std::vector<std::string>{"HideMessageBox"});
    Click(L"#message-box-left");
    EXPECT_EQ(Take(), (std::vector<std::string>{"left 0", "HideMessageBox"}));
}

TEST_F(DialogTest, TheMessageBoxFillsItsTitleTextAndButtons) {
    const shared_ptr<IMessageBox> box = Open<IMessageBox>(L"MessageBox");
    box->SetTitle(L"Delete the reports?");
    box->SetText(L"The scan reports will be removed.");
    box->SetButtonText(IMessageBox::Left, L"Delete");
    box->SetButtonText(3, L"nothing");
    box->HideButton(IMessageBox::Middle);
    box->HideButton(-1);
    EXPECT_EQ(Element(L"#message-box-title")->GetText(), L"Delete the reports?");
    EXPECT_EQ(Element(L"#message-box-text")->GetText(), L"The scan reports will be removed.");
    EXPECT_EQ(Element(L"#message-box-left")->GetText(), L"Delete");
    EXPECT_FALSE(driver_->IsShown(Element(L"#message-box-middle")));
    EXPECT_TRUE(driver_->IsShown(Element(L"#message-box-right")));
    box->ShowButton(IMessageBox::Middle);
    EXPECT_TRUE(driver_->IsShown(Element(L"#message-box-middle")));
}

TEST_F(DialogTest, ThePresentersDoNothingOnceTheMainWindowIsGone) {
    const shared_ptr<IMessageBox> box = Open<IMessageBox>(L"MessageBox");
    bool closed = false;
    box->ConnectClosed([&] { closed = true; });
    application_.reset();
    Click(L"#message-box-left");
    EXPECT_TRUE(closed);

    Open<INoInternetConnection>(L"NoInternetConnection");
    Click(L"#no-internet-connection-close");
    Open<IScanCompleteRebootRequired>(L"ScanCompleteRebootRequired");
    Click(L"#scan-complete-reboot-required-reboot-later");
    EXPECT_EQ(Take(), std::vector<std::string>());
}

TEST_F(DialogTest, TheNoConnectionDialogClosesItsLightBox) {
    const shared_ptr<INoInternetConnection> dialog = Open<INoInternetConnection>(L"NoInternetConnection");
    ASSERT_TRUE(dialog);
    dialog->ConnectClose([this] { journal_.push_back("close"); });
    Click(L"#no-internet-connection");
    EXPECT_EQ(Take(), std::vector<std::string>());
    Click(L"#no-internet-connection-close");
    EXPECT_EQ(Take(), (std::vector<std::string>{"HideNoInternetConnection", "close"}));
}

// A shell that only counts restarts and answers with the result it was given.
class RecordingShell : public Platform::Shell::IShell {
  public:
    explicit RecordingShell(int result) : result_(result) {}
    int Open(const std::string&) override { return EPERM; }
    int RunAsAdministrator(const std::string&, const std::vector<std::string>&) override { return EPERM; }
    int Reboot() override {
        ++reboots;
        return result_;
    }
    int reboots = 0;

  private:
    const int result_;
};

class RebootDialogTest : public DialogTest {
  protected:
    void TearDown() override {
        Platform::Shell::SetShellForTesting(nullptr);
        DialogTest::TearDown();
    }
    std::shared_ptr<RecordingShell> UseShell(int result) {
        const auto shell = std::make_shared<RecordingShell>(result);
        Platform::Shell::SetShellForTesting(shell);
        return shell;
    }
};

TEST_F(RebootDialogTest, RebootNowRestartsOnceAndThenHides) {
    const auto shell = UseShell(0);
    Open<IScanCompleteRebootRequired>(L"ScanCompleteRebootRequired");
    Click(L"#scan-complete-reboot-required-reboot-now");
    EXPECT_EQ(shell->reboots, 1);
    EXPECT_EQ(Take(), std::vector<std::string>{"HideScanCompleteRebootRequired"});
    const auto lines = logger_->Find(1000, L"Rebooting");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].component, L"CorvaneDesktop");
    EXPECT_EQ(lines[0].function.rfind("CorvaneDesktop::Presenter::ScanCompleteRebootRequired::AttachEvents", 0), 0u);
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
}

TEST_F(RebootDialogTest, ARefusedRestartIsLoggedWithItsMessageAndTheDialogStillHides) {
    const auto shell = UseShell(EPERM);
    Open<IScanCompleteRebootRequired>(L"ScanCompleteRebootRequired");
    Click(L"#scan-complete-reboot-required-reboot-now");
    EXPECT_EQ(shell->reboots, 1);
    EXPECT_EQ(Take(), std::vector<std::string>{"HideScanCompleteRebootRequired"});
    EXPECT_EQ(logger_->Count(4000, L"ExitWindowsEx() failed."), 1u);
}

TEST_F(RebootDialogTest, RebootLaterNeverRestarts) {
    const auto shell = UseShell(0);
    const shared_ptr<IScanCompleteRebootRequired> dialog =
        Open<IScanCompleteRebootRequired>(L"ScanCompleteRebootRequired");
    int later = 0;
    dialog->ConnectRebootLater([&] { ++later; });
    Click(L"#scan-complete-reboot-required-reboot-later");
    Click(L"#scan-complete-reboot-required");
    EXPECT_EQ(shell->reboots, 0);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(Take(), std::vector<std::string>{"HideScanCompleteRebootRequired"});
    EXPECT_EQ(logger_->Count(1000, L"Rebooting"), 0u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
