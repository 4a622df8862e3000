#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAddZone.h"

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionAddZone": the address field "#network-protection-add-zone-ip", the action list
// "#network-protection-add-zone-action" (allow 0, deny 1), the buttons "-save" and "-cancel". Typing in the field
// makes Save usable exactly while it holds text, as SetIpAddress does. For the user-interface loop's thread only.
class NetworkProtectionAddZone : public MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtectionAddZone> {
  public:
    NetworkProtectionAddZone();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectSaveClicked(const Slot& slot) override;
    boost::signals2::connection ConnectCancelClicked(const Slot& slot) override;
    std::wstring IpAddress() override;
    void SetIpAddress(const std::wstring& address) override;
    std::int32_t ZoneAction() override;
    void SetZoneAction(std::int32_t action) override;
    void EnableSave(bool enable) override;

    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  protected:
    // The field takes what the service takes of a zone's address.
    void Ready() override;

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const wchar_t* selector);
};

}  // namespace View
}  // namespace CorvaneDesktop
