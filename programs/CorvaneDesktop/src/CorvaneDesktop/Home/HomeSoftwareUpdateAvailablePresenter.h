#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Home/IHomeSoftwareUpdateAvailable.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneServiceKernel/InstallerComponent.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The newer version of the application and its release notes, from the service's updater; update-now starts the
// web installer and closes the main window. The last list received is kept and shown again after a language
// change. For the user-interface loop's thread only; its subscriptions end with it.
class HomeSoftwareUpdateAvailable
    : public MarkupFrame::Presenter<HomeSoftwareUpdateAvailable, View::IHomeSoftwareUpdateAvailable> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }

    void Refresh();
    void UpdateShield();
    void UpdateDescription();
    void UpdateNotes(const std::wstring& notes);
    void UpdateNow();

    // The text of each "<note>...</note>" in order (case-sensitive, across lines, nearest closing tag); a failure
    // of the matcher is logged and leaves the notes found before it.
    static void ParseNotes(const std::wstring& notes, std::vector<std::wstring>& parsed);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IHomeSoftwareUpdateAvailable>& view) override;

  private:
    boost::weak_ptr<View::IApplication> application_;
    std::vector<CorvaneServiceKernel::InstallerComponent> components_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
