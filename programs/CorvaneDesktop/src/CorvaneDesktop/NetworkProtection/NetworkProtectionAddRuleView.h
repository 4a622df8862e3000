#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAddRule.h"

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionAddRule" (prefix "#network-protection-add-rule-"): "program-path" and "browse"; per side
// ("local-address", "remote-address") the radios "-any" and "-specific", the block of the side's own name and its
// fields "-ip" and "-port"; the protocol radios "protocol-any", "-tcp", "-udp", "-other" (name "protocol") and the
// number field "protocol"; the lists "direction", "ip-version" and "permission" at the firewall's numbers; "save",
// "cancel" and the links "network-protection", "advanced-settings", "applications-rules". No page script runs, so
// the view itself shows a side's block with its specific radio, the number field with the other protocol, and
// makes Save usable while the typed path holds text. For the user-interface loop's thread only.
class NetworkProtectionAddRule : public MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtectionAddRule> {
  public:
    NetworkProtectionAddRule();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectApplicationsRulesClicked(const Slot& slot) override;
    boost::signals2::connection ConnectBrowseClicked(const Slot& slot) override;
    boost::signals2::connection ConnectSaveClicked(const Slot& slot) override;
    boost::signals2::connection ConnectCancelClicked(const Slot& slot) override;

    std::wstring ProgramPath() override;
    void ProgramPath(const std::wstring& path) override;
    void SpecifyLocalAddress(bool specify) override;
    std::wstring LocalAddress() override;
    void LocalAddress(const std::wstring& address) override;
    std::wstring LocalPorts() override;
    void LocalPorts(const std::wstring& ports) override;
    void SpecifyRemoteAddress(bool specify) override;
    std::wstring RemoteAddress() override;
    void RemoteAddress(const std::wstring& addresses) override;
    std::wstring RemotePorts() override;
    void RemotePorts(const std::wstring& ports) override;
    std::uint32_t Protocol() override;
    void Protocol(std::uint32_t protocol) override;
    std::int32_t Direction() override;
    void Direction(std::int32_t direction) override;
    std::int32_t IpVersion() override;
    void IpVersion(std::int32_t ipVersion) override;
    std::int32_t Action() override;
    void Action(std::int32_t action) override;
    void EnableSave(bool enable) override;
    bool IsLocalAddressAny() override;
    bool IsRemoteAddressAny() override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  protected:
    // The fields take what the service takes of a rule.
    void Ready() override;

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& suffix);
    std::wstring Value(const std::wstring& suffix);
    void SetValue(const std::wstring& suffix, const std::wstring& value);
    void Specify(const std::wstring& side, bool specify);
    std::int32_t Listed(const std::wstring& suffix, std::int32_t missing);
    void List(const std::wstring& suffix, std::int32_t value);
};

}  // namespace View
}  // namespace CorvaneDesktop
