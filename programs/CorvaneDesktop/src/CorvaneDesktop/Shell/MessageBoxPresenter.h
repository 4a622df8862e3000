#pragma once

#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/LightBoxPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// Closes the message box's light box after every click in it, once the button's handlers have run.
class MessageBox : public LightBoxPresenter<MessageBox, View::IMessageBox> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::IMessageBox>& view) override;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
