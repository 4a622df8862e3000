#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtectionAddToList.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtectionSafeList.h"
#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/WhiteListElement.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The e-mail safe list and the Save of its add-to-list form: the table follows the service (its count and rows
// asked as the table shows them, redrawn on each reconnection and on every change the service reports), Add and
// Edit open the form, Remove asks first, and Save checks the form and adds or updates through the service. A
// change shows in the table only when the service reports it. A failed call ends its step, logged at 4000, and
// leaves the page as it was. For the user-interface loop's thread only; its subscriptions end with it.
class EmailProtectionSafeList : public MarkupFrame::Presenter<EmailProtectionSafeList, View::IEmailProtectionSafeList> {
  public:
    struct EditMode {
        enum Enum : std::int32_t { None = 0, Add = 1, Edit = 2 };
    };

    // The creator under "EmailProtectionSafeList", then the hooks under "EmailProtectionCoordinator",
    // "EmailProtectionAddToList", "Application" and "MessageBox".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::IEmailProtectionCoordinator>& coordinator) {
        coordinator_ = coordinator;
    }
    void OnAddToList(const boost::shared_ptr<View::IEmailProtectionAddToList>& addToList);
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox);

    EditMode::Enum Mode() const { return editMode_; }

  protected:
    void AttachEvents(const boost::shared_ptr<View::IEmailProtectionSafeList>& view) override;

  private:
    friend class MarkupFrame::Presenter<EmailProtectionSafeList, View::IEmailProtectionSafeList>;
    EmailProtectionSafeList() = default;
    ~EmailProtectionSafeList() override = default;

    void ShowEmailProtection();
    void StartAdd();
    void StartEdit();
    void Confirmed(View::IMessageBox::ActionType::Enum type);
    void SaveElement();
    bool ValidateInput(View::IEmailProtectionAddToList& addToList);
    // True when the address is listed already, the warning then shown.
    bool Duplicate(const CorvaneServiceKernel::WhiteListElement& element);
    void ShowSafeList();
    void ShowMessage(const std::wstring& title, const std::wstring& text, View::IMessageBox::ActionType::Enum type);
    void RefreshTable();

    boost::weak_ptr<View::IEmailProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IEmailProtectionAddToList> addToList_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    CorvaneServiceKernel::WhiteListElement edited_;
    EditMode::Enum editMode_ = EditMode::None;
    boost::signals2::scoped_connection save_;
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
