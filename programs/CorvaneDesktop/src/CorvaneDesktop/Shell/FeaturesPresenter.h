#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IFeatures.h"
#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The feature navigation: a button brings its coordinator to the front and back to its main page; every
// (re)connection applies the "show-scan" and "show-rtp-history" switches. For the user-interface loop's thread
// only; its subscriptions end with it.
class Features : public MarkupFrame::Presenter<Features, View::IFeatures> {
  public:
    // The creator under "Features" and the ten hooks, in their order.
    static void Register();

    void OnAnyPage(const boost::shared_ptr<MarkupFrame::IClientFactoryObject>&) {}
    template <class View, boost::weak_ptr<View> Features::*Link>
    void OnLink(const boost::shared_ptr<View>& view) {
        this->*Link = view;
    }

    void ApplyCommandLine();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IFeatures>& view) override;

  private:
    friend class MarkupFrame::Presenter<Features, View::IFeatures>;
    Features() = default;
    ~Features() override = default;

    boost::weak_ptr<View::IRealTimeProtectionSection> realTimeProtection_;
    boost::weak_ptr<View::IWebProtectionSection> webProtection_;
    boost::weak_ptr<View::IEmailProtectionSection> emailProtection_;
    boost::weak_ptr<View::INetworkProtectionSection> networkProtection_;
    boost::weak_ptr<View::IAppManagementSection> appManagement_;
    boost::weak_ptr<View::ISupportForm> supportCenter_;
    boost::weak_ptr<View::ISupportCenterSection> supportCenterCoordinator_;
    boost::weak_ptr<View::INotificationCenterSection> notificationCenter_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
