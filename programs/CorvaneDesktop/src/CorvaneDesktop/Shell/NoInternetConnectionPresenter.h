#pragma once

#include "CorvaneDesktop/Shell/INoInternetConnection.h"
#include "CorvaneDesktop/Shell/LightBoxPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// The close button closes the dialog's light box.
class NoInternetConnection : public LightBoxPresenter<NoInternetConnection, View::INoInternetConnection> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::INoInternetConnection>& view) override;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
