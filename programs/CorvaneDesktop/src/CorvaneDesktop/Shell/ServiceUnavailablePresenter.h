#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IServiceUnavailable.h"

namespace CorvaneDesktop {
namespace Presenter {

// The presenter of "ServiceUnavailable" holds the page and reacts to nothing: the main window's presenter shows the
// page when the service connection is missing or lost and withdraws it on a new connection.
class ServiceUnavailable : public MarkupFrame::Presenter<ServiceUnavailable, View::IServiceUnavailable> {};

}  // namespace Presenter
}  // namespace CorvaneDesktop
