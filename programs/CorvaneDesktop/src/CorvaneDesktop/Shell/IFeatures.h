/*
 * Declares what the feature list offers its presenter: a loaded event, one show operation per
 * feature and one click event per feature. Clicks go out through slots and page changes come in as
 * calls, and nothing declared here ties a click to its show call, so whoever connects the slot
 * decides what follows. The specialization at the end lets the presenter framework reach the
 * loaded event by a uniform name.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IFeaturesBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IFeaturesBase() = default;

    // Dropping the returned connection leaves the slot connected; it has to be disconnected
    // explicitly or held in a scoped_connection.
    virtual boost::signals2::connection OnPageLoaded(const Slot& slot) = 0;
    // Each marks its feature's button and displays its coordinator page.
    virtual void ShowRealTimeProtection() = 0;
    virtual void ShowEmailProtection() = 0;
    virtual void ShowSupportCenter() = 0;
    virtual void ShowNotificationCenter() = 0;
    virtual void ShowHome() = 0;
    virtual void ShowAppManagement() = 0;
    virtual void ShowNetworkProtection() = 0;
    virtual void ShowWebProtection() = 0;
    virtual void ShowScan() = 0;
    // The click events pair one to one with the show operations, though some names are shorter:
    // OnAppClicked goes with ShowAppManagement, OnRealTimeClicked with ShowRealTimeProtection.
    virtual boost::signals2::connection OnHomeClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnScanClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnRealTimeClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnWebProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnEmailProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnNetworkProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnAppClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnSupportCenterClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnNotificationCenterClicked(const Slot& slot) = 0;
};

// The "Features" page: the feature buttons and the holder of the feature's coordinator page in front. For the
// user-interface loop's thread only.
class IFeatures : public IFeaturesBase {};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

// Must be visible before any code instantiates LoadedEvent for IFeatures, so it stays in the
// header that declares the view.
template <>
struct LoadedEvent<CorvaneDesktop::View::IFeatures> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IFeatures& view,
                                               const boost::function<void()>& slot) {
        return view.OnPageLoaded(slot);
    }
};

}  // namespace MarkupFrame
