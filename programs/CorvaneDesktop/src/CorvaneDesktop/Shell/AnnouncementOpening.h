#pragma once

#include "CorvaneDesktop/Shell/IApplication.h"
#include "PlatformHelpers/SystemHelper/Computer.h"

#include <boost/weak_ptr.hpp>

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Opens the current promotion's or notice's page in the notification center. The address comes from a web
// service: only an http or https address that can be reached is given to the page, which the container then shows;
// anything else opens the main window's no-internet light box (while the window lives) and goes nowhere. True when
// the page was opened. For the user-interface loop's thread only.
template <class Page, class Coordinator>
bool OpenAnnouncement(const std::wstring& address, Page& page, Coordinator& coordinator, void (Coordinator::*show)(),
                      const boost::weak_ptr<View::IApplication>& application) {
    if (!SystemHelper::Computer::IsInternetConnected(address)) {
        if (const boost::shared_ptr<View::IApplication> window = application.lock()) window->ShowNoInternetConnection();
        return false;
    }
    page.SetContent(address);
    (coordinator.*show)();
    return true;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
