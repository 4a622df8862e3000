#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanComputer.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// Keeps a page's scan controls usable only while the service's scanner is initialised: asked on every
// (re)connection, disabled by one that finds no scanner connection, and set by the scanner's Initialized
// callback. It has no page of its own; of its two pages only the computer scan page has scan controls. For the
// user-interface loop's thread only; its subscriptions end with it.
class GeneralScanner : public MarkupFrame::Presenter<GeneralScanner, View::IScanComputer> {
  public:
    // The hooks under "Home" and "ScanComputer".
    static void Register();

    void AttachView(const boost::shared_ptr<View::IScanComputer>& view);

    void Update(const boost::weak_ptr<View::IGeneralScannerView>& view);
    void ShowScannerInitialized(const boost::weak_ptr<View::IGeneralScannerView>& view, bool initialized);

  private:
    friend class MarkupFrame::Presenter<GeneralScanner, View::IScanComputer>;
    GeneralScanner() = default;
    ~GeneralScanner() override = default;

    void OnLoaded(const boost::weak_ptr<View::IScanComputer>& page);

    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
