#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanCleaning.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The cleaning page follows the scanner's cleaning callbacks and hands its buttons to the scanner; the button
// box's state is read from the service on each connection. Unlike the scanning page it does not follow the
// interface language: it shows no caption. For the user-interface loop's thread only; its subscriptions end with
// it.
class ScanCleaning : public MarkupFrame::Presenter<ScanCleaning, View::IScanCleaning> {
  public:
    static void Register();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanCleaning>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanCleaning, View::IScanCleaning>;
    ScanCleaning() = default;
    ~ScanCleaning() override = default;

    void UpdateButtonState();

    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
