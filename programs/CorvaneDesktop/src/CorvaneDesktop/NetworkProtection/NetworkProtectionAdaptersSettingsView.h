#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdaptersSettings.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionAdaptersSettings": the table "#network-protection-adapters-settings-adapters-table", whose
// data rows carry "adapter-index" (the adapter's position in the kept list), the friendly name in cell 0, the
// description in cell 1 and, two levels below a cell, the row's button; the links "-network-protection" and
// "-advanced-settings". A click on a row's button that cannot name a kept adapter is logged at 4000. For the
// user-interface loop's thread only.
class NetworkProtectionAdaptersSettings
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtectionAdaptersSettings> {
  public:
    NetworkProtectionAdaptersSettings();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAdapterSelected(const AdapterSlot& slot) override;
    void ShowAdapters(const std::vector<CorvaneServiceKernel::Adapter>& adapters) override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

  private:
    boost::signals2::signal<void(const CorvaneServiceKernel::Adapter&)> adapterSelected_;
    std::vector<CorvaneServiceKernel::Adapter> adapters_;
};

}  // namespace View
}  // namespace CorvaneDesktop
