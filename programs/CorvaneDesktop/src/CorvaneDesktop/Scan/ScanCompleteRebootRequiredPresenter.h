#pragma once

#include "CorvaneDesktop/Scan/IScanCompleteRebootRequired.h"
#include "CorvaneDesktop/Shell/LightBoxPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// Reboot now restarts the computer; a refused restart is only logged. Both buttons close the light box.
class ScanCompleteRebootRequired
    : public LightBoxPresenter<ScanCompleteRebootRequired, View::IScanCompleteRebootRequired> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanCompleteRebootRequired>& view) override;

  private:
    void RebootNow();
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
