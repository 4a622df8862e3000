// The refusal of a protected change, told to the user. The pages that change protection settings have no message
// box of their own: this module keeps the links to the shared box and the main window that open it.

#include "CorvaneCommon/RemoteCall.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "MarkupFrame/Presenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// Lives while the main window or the message box lives; it attaches to no page of its own.
class ProtectedChangeRefusal : public MarkupFrame::Presenter<ProtectedChangeRefusal, View::IMessageBox> {
  public:
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) { messageBox_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }

    void Tell() {
        AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::None, Translate("Warning!"),
                      ProtectedChangeRefusalText());
    }

  private:
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IApplication> application_;
};

const bool ProtectedChangeRefusalRegistered =
    (ProtectedChangeRefusal::RegisterHook<View::IMessageBox>(L"MessageBox", &ProtectedChangeRefusal::OnMessageBox),
     ProtectedChangeRefusal::RegisterHook<View::IApplication>(L"Application", &ProtectedChangeRefusal::OnApplication),
     true);

}  // namespace

bool ContainProtectedChange(const char* function, const std::function<void()>& step) {
    return CorvaneCommon::ContainRefusedChange(function, step, [] {
        if (ProtectedChangeRefusal* const refusal = ProtectedChangeRefusal::Live()) refusal->Tell();
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
