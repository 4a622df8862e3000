#pragma once

#include "CorvaneDesktop/Scan/IScanAddExceptionType.h"
#include "CorvaneDesktop/Shell/LightBoxPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// The add-extension light box: asks the service whether the typed extension is excluded already, shows the error
// if so, and otherwise sends it exactly as typed and closes. The new row reaches the exclusions page only through
// the service's callback. For the user-interface loop's thread only.
class ScanAddExceptionType : public LightBoxPresenter<ScanAddExceptionType, View::IScanAddExceptionType> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanAddExceptionType>& view) override;

  private:
    void Add();
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
