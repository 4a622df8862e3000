#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/AppManagement/IResetting.h"

namespace CorvaneDesktop {
namespace Presenter {

// The presenter of "Resetting" holds the page and reacts to nothing: the confirmation's presenter shows and
// withdraws the page as the service's reset callbacks come.
class Resetting : public MarkupFrame::Presenter<Resetting, View::IResetting> {};

}  // namespace Presenter
}  // namespace CorvaneDesktop
