#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdapterSettings.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionAdapterSettings": the adapter's friendly name in "-bread-crumb-adapter-name" and
// "-caption-adapter-name", the zones table
// "#network-protection-adapter-settings-zones" (data rows with "zone-index", the address in cell 0 and the action's
// text in cell 1; the selected zone's row checked), the buttons "-add-zone", "-edit-zone", "-remove-zone" (the last
// two usable while a zone is selected) and the links "-network-protection", "-advanced-settings",
// "-adapters-settings". A click on a row that names no zone is logged at 4000. For the user-interface loop's
// thread only.
class NetworkProtectionAdapterSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtectionAdapterSettings> {
  public:
    NetworkProtectionAdapterSettings();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAdaptersSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAddZoneClicked(const Slot& slot) override;
    boost::signals2::connection ConnectEditZoneClicked(const Slot& slot) override;
    boost::signals2::connection ConnectRemoveZoneClicked(const Slot& slot) override;

    void SetAdapter(const CorvaneServiceKernel::Adapter& adapter) override;
    void SetProfile(const CorvaneServiceKernel::Profile& profile) override;
    const CorvaneServiceKernel::Adapter& CurrentAdapter() const override { return adapter_; }
    const CorvaneServiceKernel::Profile& CurrentProfile() const override { return profile_; }
    boost::optional<std::uint64_t> SelectedZoneIndex() const override { return selection_; }

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    CorvaneServiceKernel::Adapter adapter_;
    CorvaneServiceKernel::Profile profile_;
    boost::optional<std::uint64_t> selection_;
    PageStandings standings_{L"network-protection-adapter-settings"};
};

}  // namespace View
}  // namespace CorvaneDesktop
