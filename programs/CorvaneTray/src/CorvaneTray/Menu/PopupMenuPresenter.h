#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneTray/Menu/IPopupMenu.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneTray::View::IPopupMenu> {
    static boost::signals2::connection Connect(CorvaneTray::View::IPopupMenu& view,
                                               const boost::function<void()>& slot) {
        return view.OnReady(slot);
    }
};

}  // namespace MarkupFrame

namespace CorvaneTray {
namespace Presenter {

// The icon's menu: each switch shows the service's setting and is usable only while the service has the module;
// the quick-scan item follows the scanner's state; the menu offers starting the service while it cannot be
// reached and stopping it while it can. It also answers the service's PIN requests by opening the desktop on its
// PIN page. Every call to the service is made only on a connection with a client; a failed one is logged and
// leaves the menu as it was.
class PopupMenu : public MarkupFrame::Presenter<PopupMenu, View::IPopupMenu> {
  public:
    static void RegisterPage();

    void RefreshRealTimeProtection();
    void RefreshEmailProtection();
    void RefreshNetworkProtection();
    void RefreshWebProtection();
    void RefreshGamingMode();
    void RefreshQuickScan();
    void RefreshQuickScanText();
    void RefreshServiceState();
    void RefreshAll();

    // The quick-scan item's text for a scanner state (0 idle ... 5 cleaning paused), translated.
    static std::wstring QuickScanText(std::int32_t state);

    void SwitchRealTimeProtection(bool enable);
    void SwitchEmailProtection(bool enable);
    void SwitchNetworkProtection(bool enable);
    void SwitchWebProtection(bool enable);
    void SwitchGamingMode(bool enable);
    void QuickScan();
    // CorvaneServiceHelper "--service-start" from this program's folder; refused plainly, it is started with
    // administrator rights through the session's shell.
    void StartService();
    // A start that did not happen, even as an administrator, told in a notification.
    static void TellServiceNotStarted();
    void StopService();
    void OpenApplication();
    void OnScanStarted();
    void OnPinCodeRequested();
    void OnPinCodeConfirmed(bool confirmed);
    void OnLocaleChanged();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IPopupMenu>& view) override;

  private:
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneTray
