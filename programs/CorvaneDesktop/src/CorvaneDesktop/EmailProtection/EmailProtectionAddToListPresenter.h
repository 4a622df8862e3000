#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtectionAddToList.h"
#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The add-to-list form's ways out: the e-mail protection link to the section's main page, the safe-list link,
// Back and Cancel to the safe list. None sends anything or clears the form; Save is the safe list's. For the
// user-interface loop's thread only.
class EmailProtectionAddToList
    : public MarkupFrame::Presenter<EmailProtectionAddToList, View::IEmailProtectionAddToList> {
  public:
    // The creator under "EmailProtectionAddToList", then the hook under "EmailProtectionCoordinator".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::IEmailProtectionCoordinator>& coordinator) {
        coordinator_ = coordinator;
    }

  protected:
    void AttachEvents(const boost::shared_ptr<View::IEmailProtectionAddToList>& view) override;

  private:
    friend class MarkupFrame::Presenter<EmailProtectionAddToList, View::IEmailProtectionAddToList>;
    EmailProtectionAddToList() = default;
    ~EmailProtectionAddToList() override = default;

    boost::weak_ptr<View::IEmailProtectionCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
