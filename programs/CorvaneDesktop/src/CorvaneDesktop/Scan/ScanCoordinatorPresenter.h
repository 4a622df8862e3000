#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IFeatures.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// Chooses the scan page in front from the scanner's state and from its callbacks: on the feature list's scan
// click, on every (re)connection and when a scan or a clean starts or ends. For the user-interface loop's thread
// only; its subscriptions end with it.
class ScanCoordinator : public MarkupFrame::Presenter<ScanCoordinator, View::IScanCoordinator> {
  public:
    // The creator under "ScanCoordinator", then the hooks under "Features" and "Application".
    static void Register();

    void OnFeatures(const boost::shared_ptr<View::IFeatures>& features) { features_ = features; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }

    void ShowCurrentStatePage();
    void ScanFinished(std::uint64_t reportId);
    void CleanFinished(std::uint64_t reportId);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanCoordinator>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanCoordinator, View::IScanCoordinator>;
    ScanCoordinator() = default;
    ~ScanCoordinator() override = default;

    boost::weak_ptr<View::IFeatures> features_;
    boost::weak_ptr<View::IApplication> application_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
