/*
 * Registers the preset name box's presenter during static initialisation and ties the view's close
 * click to hiding the box. Attaching again replaces the held connection, which disconnects the
 * earlier one.
 */
#include "CorvaneDesktop/ParentalControl/ParentalControlPresetNamePresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ParentalControlPresetNamePresenterRegistered =
    (ParentalControlPresetName::RegisterWithApplication(L"ParentalControlPresetName"), true);

}  // namespace

void ParentalControlPresetName::AttachEvents(const boost::shared_ptr<View::IParentalControlPresetName>& view) {
    close_ =
        view->ConnectCloseClicked(Guard([this] { HideLightBox(&View::IApplication::HideParentalControlPresetName); }));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
