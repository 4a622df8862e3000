#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/IFeatures.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstddef>

namespace CorvaneDesktop {
namespace View {

// Page "Features": nine coordinator pages in "#content-holder", one displayed, its button marked "active". Shows
// the home feature once loaded. For the user-interface loop's thread only.
class Features : public MarkupFrame::BaseView<MarkupFrame::FrameView, IFeatures> {
  public:
    // The children in creation order.
    enum Child : std::size_t {
        RealTimeProtection,
        EmailProtection,
        SupportCenter,
        NotificationCenter,
        Home,
        AppManagement,
        NetworkProtection,
        WebProtection,
        Scan,
        ChildCount
    };

    Features();

    static const wchar_t* ChildName(Child child);
    const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& GetChild(Child child) const { return children_[child]; }

    void Ready() override;
    boost::signals2::connection OnPageLoaded(const Slot& slot) override;
    void ShowRealTimeProtection() override;
    void ShowEmailProtection() override;
    void ShowSupportCenter() override;
    void ShowNotificationCenter() override;
    void ShowHome() override;
    void ShowAppManagement() override;
    void ShowNetworkProtection() override;
    void ShowWebProtection() override;
    void ShowScan() override;
    boost::signals2::connection OnHomeClicked(const Slot& slot) override;
    boost::signals2::connection OnScanClicked(const Slot& slot) override;
    boost::signals2::connection OnRealTimeClicked(const Slot& slot) override;
    boost::signals2::connection OnWebProtectionClicked(const Slot& slot) override;
    boost::signals2::connection OnEmailProtectionClicked(const Slot& slot) override;
    boost::signals2::connection OnNetworkProtectionClicked(const Slot& slot) override;
    boost::signals2::connection OnAppClicked(const Slot& slot) override;
    boost::signals2::connection OnSupportCenterClicked(const Slot& slot) override;
    boost::signals2::connection OnNotificationCenterClicked(const Slot& slot) override;

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;

  private:
    void Show(Child child);
    // Takes "active" from every "[feature-button]" and gives it to the first element of the selector.
    void MarkActiveButton(const wchar_t* selector);

    std::array<boost::shared_ptr<MarkupFrame::IClientFactoryObject>, ChildCount> children_;
};

}  // namespace View
}  // namespace CorvaneDesktop
