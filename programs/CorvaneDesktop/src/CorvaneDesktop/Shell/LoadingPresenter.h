#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ILoading.h"

namespace CorvaneDesktop {
namespace Presenter {

// The loading page's own presenter has nothing to do: the pages that open the dialog listen to it.
class Loading : public MarkupFrame::Presenter<Loading, View::ILoading> {};

}  // namespace Presenter
}  // namespace CorvaneDesktop
