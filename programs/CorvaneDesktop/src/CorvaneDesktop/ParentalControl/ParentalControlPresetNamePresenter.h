#pragma once

#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"
#include "CorvaneDesktop/Shell/LightBoxPresenter.h"

#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// The preset name box's own part: its close button takes it out of the main window's light box, whatever the
// scenario, without a service call. Naming belongs to the page that opened it. For the user-interface loop's thread
// only; its subscription ends with it.
class ParentalControlPresetName
    : public LightBoxPresenter<ParentalControlPresetName, View::IParentalControlPresetName> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::IParentalControlPresetName>& view) override;

  private:
    boost::signals2::scoped_connection close_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
