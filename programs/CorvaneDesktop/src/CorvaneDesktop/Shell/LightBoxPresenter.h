#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// The presenter of a light-box page that closes its own light box: it is attached to the main window as well
// (hook under "Application") and asks it to close the light box. Once the main window is gone that does nothing.
template <class Concrete, class PageView>
class LightBoxPresenter : public MarkupFrame::Presenter<Concrete, PageView> {
  public:
    // The presenter under its page's name and its hook under "Application".
    static void RegisterWithApplication(const std::wstring& page) {
        LightBoxPresenter::Register(page);
        LightBoxPresenter::template RegisterHook<View::IApplication>(L"Application", &Concrete::OnApplication);
    }

    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }

  protected:
    // Runs the main window's operation that closes this light box, when the window still lives.
    void HideLightBox(void (View::IApplication::*hide)()) {
        if (const boost::shared_ptr<View::IApplication> application = application_.lock()) ((*application).*hide)();
    }

  private:
    boost::weak_ptr<View::IApplication> application_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
