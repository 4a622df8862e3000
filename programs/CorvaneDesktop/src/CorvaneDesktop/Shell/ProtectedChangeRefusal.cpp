// The refusal or the failure of a change, told to the user. The pages that change protection settings have no
// message box of their own: this module keeps the links to the shared box and the main window that open it.

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// Lives while the main window or the message box lives; it attaches to no page of its own.
class ProtectedChangeRefusal : public MarkupFrame::Presenter<ProtectedChangeRefusal, View::IMessageBox> {
  public:
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) { messageBox_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }

    // In front of the light box the change came from (the file size box, the PIN box), else it would wait unseen
    // behind it.
    void Tell(const std::wstring& title, const std::wstring& text) {
        AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::None, title, text, "No", "OK",
                      BoxPlace::InFront);
    }

  private:
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IApplication> application_;
};

const bool ProtectedChangeRefusalRegistered =
    (ProtectedChangeRefusal::RegisterHook<View::IMessageBox>(L"MessageBox", &ProtectedChangeRefusal::OnMessageBox),
     ProtectedChangeRefusal::RegisterHook<View::IApplication>(L"Application", &ProtectedChangeRefusal::OnApplication),
     true);

// A refusal told with `refusal`, any other failure with `failed` of the failure's text.
bool ContainTold(const char* function, const std::function<void()>& step, const std::wstring& refusal,
                 std::wstring (*failed)(const std::wstring&)) {
    return CorvaneCommon::ContainRefusedChange(
        function, step,
        [&refusal] {
            if (ProtectedChangeRefusal* const live = ProtectedChangeRefusal::Live())
                live->Tell(Translate("Warning!"), refusal);
        },
        [failed](const std::wstring& reason) { TellFailure(failed(reason)); });
}

}  // namespace

bool ContainProtectedChange(const char* function, const std::function<void()>& step) {
    return ContainProtectedChange(function, step, ProtectedChangeRefusalText());
}

bool ContainProtectedChange(const char* function, const std::function<void()>& step, const std::wstring& refusal) {
    return ContainTold(function, step, refusal, &FailedChangeText);
}

bool ContainUserAction(const char* function, const std::function<void()>& step) {
    return ContainUserAction(function, step, Translate("Only an administrator of this computer can do this."));
}

bool ContainUserAction(const char* function, const std::function<void()>& step, const std::wstring& refusal) {
    return ContainTold(function, step, refusal, &FailedActionText);
}

std::wstring FailedActionText(const std::wstring& reason) {
    const std::wstring text = Translate("What you asked for could not be done.");
    return reason.empty() ? text : text + L" " + reason;
}

void TellFailure(const std::wstring& text) {
    if (ProtectedChangeRefusal* const live = ProtectedChangeRefusal::Live()) live->Tell(Translate("Error"), text);
}

void TellWarning(const std::wstring& text) {
    if (ProtectedChangeRefusal* const live = ProtectedChangeRefusal::Live()) live->Tell(Translate("Warning!"), text);
}

void TellDone(const std::wstring& title, const std::wstring& text) {
    if (ProtectedChangeRefusal* const live = ProtectedChangeRefusal::Live()) live->Tell(title, text);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
