#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/AppManagement/ISupportCenter.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ILoading.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/Feedback.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The support form: checks the form and sends it through the service's feedback module, whose outcome comes
// back as callbacks (the loading box while it is sent, then the result in the message box; the form is cleared
// only after a ticket went); and opens the manual, the FAQ, the forums, the partner's site and the log folder.
// For the user-interface loop's thread only; its subscriptions end with it.
class SupportCenter : public MarkupFrame::Presenter<SupportCenter, View::ISupportCenter> {
  public:
    // The creator under "SupportCenter", then the hooks under "Loading", "MessageBox" and "Application".
    static void Register();

    void OnLoading(const boost::shared_ptr<View::ILoading>& loading) { loading_ = loading; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) { messageBox_ = messageBox; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }

    // The version the ticket names: the program's own, with points ("11.12.945.9202").
    static std::wstring ProductVersion();

  protected:
    void AttachEvents(const boost::shared_ptr<View::ISupportCenter>& view) override;

  private:
    friend class MarkupFrame::Presenter<SupportCenter, View::ISupportCenter>;
    SupportCenter() = default;
    ~SupportCenter() override = default;

    void SendTicket();
    // False, with the first failing check's warning shown, when the form cannot go.
    bool ValidateForm(View::ISupportCenter& view);
    static void FillFeedback(View::ISupportCenter& view, CorvaneServiceKernel::Feedback& feedback);
    void ShowMessage(const std::wstring& title, const std::wstring& text);
    void OnSendingStarted();
    void OnSendingDone();
    void OnSendingFailed();
    // The service took the request and refused the ticket: why, in the product's words, the form kept.
    void OnSendingRefused(const std::wstring& reason);
    void HideLoading();

    boost::weak_ptr<View::ILoading> loading_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IApplication> application_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
