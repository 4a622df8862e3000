#pragma once

#include "FactoryState.h"
#include "MarkupFrame/ITestDriver.h"
#include "MarkupFrame/ITray.h"
#include "Node.h"

#include <memory>
#include <string>

namespace MarkupFrame {
namespace Detail {

// What a notification-area icon shows. Only the loop's thread touches it.
struct TrayData {
    // False once the program let go of its icon.
    bool alive = true;
    bool shown = false;
    std::uint32_t iconId = 0;
    std::wstring toolTip;
    // The element open as the icon's menu.
    std::shared_ptr<Node> menu;
    // The element named as the icon's menu (SetMenu, ShowMenu), open or not: what the session bus publishes.
    std::shared_ptr<Node> namedMenu;
    ITrayEvent* sink = nullptr;
};

class TrayImpl : public ITray {
  public:
    explicit TrayImpl(const std::shared_ptr<FactoryState>& factory);
    // The program let go of its icon: it disappears and its sink hears nothing more.
    ~TrayImpl() override;

    void SetEventSink(ITrayEvent* sink) override;
    void Show() override;
    void Hide() override;
    void SetIcon(std::uint32_t resourceId) override;
    void SetToolTip(const std::wstring& text) override;
    void HideMenu() override;
    void ShowMenu(const boost::intrusive_ptr<IElement>& menu) override;
    void SetMenu(const boost::intrusive_ptr<IElement>& menu) override;

  private:
    const std::shared_ptr<FactoryState> factory_;
    const std::shared_ptr<TrayData> data_;
};

// The user uses the icon at that index of the factory's list: its sink hears the notification. False when there
// is no such icon or it is not shown. A sink's failure is reported as a problem of the factory. Loop's thread only.
bool RaiseTrayNotification(FactoryState& factory, std::size_t index, TrayNotification notification);

}  // namespace Detail
}  // namespace MarkupFrame
