#pragma once

#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/ScanAddExceptionTypeView.h"
#include "CorvaneDesktop/Scan/ScanCoordinatorView.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "FakeService/FakeService.h"
#include "MarkupFrame/IDialogResponder.h"
#include "NamedPages.h"
#include "RCF/Exception.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {

using FakeService::Ids;

// The feature list with a scan button a test can press.
class ScanFeatures : public NamedPage {
  public:
    using NamedPage::NamedPage;
    boost::signals2::connection OnScanClicked(const Slot& slot) override { return scanClicked.connect(slot); }
    boost::signals2::signal<void()> scanClicked;
};

// The shared question box, writing down what the pages ask of it ("SetTitle Confirm Deletion"); Answer presses a
// button as the box does: the button's signal with the type it holds, then the type goes back to 0 and it closes.
class RecordingMessageBox : public MarkupFrame::FrameView, public CorvaneDesktop::View::IMessageBox {
  public:
    std::wstring GetPageFile() override { return L"MessageBox.htm"; }
    void Ready() override { loaded_(); }

    boost::signals2::connection ConnectLoaded(const Slot& slot) override { return loaded_.connect(slot); }
    boost::signals2::connection ConnectLeftButton(const ButtonSlot& slot) override { return buttons_[0].connect(slot); }
    boost::signals2::connection ConnectMiddleButton(const ButtonSlot& slot) override {
        return buttons_[1].connect(slot);
    }
    boost::signals2::connection ConnectRightButton(const ButtonSlot& slot) override {
        return buttons_[2].connect(slot);
    }
    boost::signals2::connection ConnectClosed(const Slot& slot) override { return closed_.connect(slot); }
    void SetActionType(ActionType::Enum actionType) override;
    void SetTitle(const std::wstring& title) override;
    void SetText(const std::wstring& text) override;
    void ShowButton(int button) override;
    void HideButton(int button) override;
    void SetButtonText(int button, const std::wstring& text) override;

    // The button clicked, then the box closed, as the page model does, and what the answer left on the loop run
    // (`afterAnswer`, the fixture's): an answer that waits for the box to close has run when this returns.
    void Answer(int button);
    std::function<void()> afterAnswer;
    // The calls so far, taken.
    std::vector<std::string> Calls();
    ActionType::Enum actionType = ActionType::None;

  private:
    std::vector<std::string> calls_;
    boost::signals2::signal<void()> loaded_;
    boost::signals2::signal<void(ActionType::Enum)> buttons_[3];
    boost::signals2::signal<void()> closed_;
};

// Answers the folder dialog with the path it holds (empty: the user cancels) and counts the questions.
class FolderResponder : public MarkupFrame::IDialogResponder {
  public:
    boost::filesystem::path ChooseFolder(bool) override {
        ++asked;
        return folder;
    }
    boost::filesystem::path ChooseFileToOpen(const std::vector<MarkupFrame::FileFilter>&, std::uint32_t) override {
        return {};
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<MarkupFrame::FileFilter>&, const std::wstring&,
                                             const std::wstring&, std::uint32_t) override {
        return {};
    }
    boost::filesystem::path folder;
    int asked = 0;
};

// The scan section in the page tree: the main window (its other children named pages, the feature list a
// ScanFeatures, the question box a RecordingMessageBox, the add-extension light box the real one) and the scan
// coordinator with its twelve children, the pages built so far from the default skin (but those a fixture names in
// placeholders_) and the others as placeholders, against the fake service.
class ScanPageTest : public CorvaneDesktopTest::PageTest {
  protected:
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override;
    void SetUp() override;
    void TearDown() override;
    // Whether the coordinator's child of that name is the real page here (the others are placeholders).
    bool Builds(const std::wstring& name) const;

    // Gives the program its languages over the skin, as the start does; before Open. With german_ set (in the
    // fixture's constructor) the skin holds a German catalogue that translates "Quick" as "Schnell".
    void LoadLanguages();

    // The main window, then the coordinator and its children, all loaded; then the service is there for the next
    // Ping. With programOrder_ set (in the fixture's constructor), as the program starts: the service is there
    // from the start, the connection's first step connects and raises Started, and the pages load after it.
    void Open();
    // One step of the application connection's ping worker (a connection raises Started), and what it posted.
    void Ping();
    // The service goes away and comes back: two Started signals apart, the second on the new connection.
    void Reconnect();
    void Disconnect();

    // Sends a callback of the interface's signal interface to the program and runs what it posted.
    template <class M, class... Arguments>
    void Emit(Arguments&&... arguments) {
        const std::size_t reached = fake_->Emit<M>(std::forward<Arguments>(arguments)...);
        ASSERT_EQ(reached, 1u);
        driver_->RunUntilIdle();
    }

    // Calls of that method the fake service has taken, and their arguments.
    template <class M>
    std::vector<typename FakeService::ArgumentsOf<M>::Type> CallsOf() {
        std::vector<typename FakeService::ArgumentsOf<M>::Type> calls;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<M>()) calls.push_back(FakeService::FakeService::Arguments<M>(record));
        return calls;
    }
    template <class M>
    std::size_t CountCalls() {
        return fake_->CountCalls<M>();
    }

    // The coordinator child in front ("ScanComputer"), or the names of all shown, joined by "+".
    std::string Shown();
    // The shown light box of the main window, "none" when none.
    std::string LightBox() { return ShownLightBox(*driver_, *application_); }
    boost::intrusive_ptr<MarkupFrame::IElement> Element(CorvaneDesktop::View::ScanCoordinator::Child child,
                                                        const std::wstring& selector);
    RecordingMessageBox& Box();
    ScanFeatures& FeaturesPage();
    // The main window's add-extension light box, the real page on the default skin's page file.
    CorvaneDesktop::View::ScanAddExceptionType& AddExceptionTypePage();
    boost::intrusive_ptr<MarkupFrame::IElement> AddExceptionTypeElement(const std::wstring& selector);
    // The log lines at 4000 of that function.
    std::vector<std::wstring> Errors(const std::string& function);
    // A scan start (the click given) turned down says why: while the last scan's threats wait, without asking the
    // service to start, in the box with the way to them (which shows the summary read anew); then, when the
    // service itself turns the start down, with its reason. The service keeps refusing afterwards.
    void ExpectTurnedDownStartsSayWhy(const std::function<void()>& start);

    bool german_ = false;
    bool programOrder_ = false;
    // Children of the section built as placeholders all the same (set in the fixture's constructor): a page whose
    // calls to the service would mix with those of the page a case counts.
    std::vector<std::wstring> placeholders_;
    std::unique_ptr<FakeService::FakeService> fake_ = std::make_unique<FakeService::FakeService>();
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    boost::intrusive_ptr<FolderResponder> folders_;
    std::vector<std::string> journal_;
    boost::shared_ptr<CorvaneDesktop::View::Application> application_;
    boost::shared_ptr<CorvaneDesktop::View::ScanCoordinator> coordinator_;
};

// A change the service refuses to a user who is no administrator, and one it fails to store: the service's words
// for each, and the title and text of the shared box that tells it.
struct ChangeFailure {
    int error;
    const char* serviceText;
    const char* title;
    const char* text;
};
inline const ChangeFailure ChangeFailures[] = {
    {RCF::RcfError_AccessDenied, "needs an administrator", "SetTitle Warning!",
     "SetText Only an administrator of this computer can turn off or lower this protection."},
    {RCF::RcfError_Busy, "the change was not queued", "SetTitle Error",
     "SetText The change was not made. The change was not queued."},
};

}  // namespace CorvaneDesktopTests
