#pragma once

#include "CorvaneServiceKernel/Adapter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionAdaptersSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionAdaptersSettingsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
};

// The firewall's adapters, one row each (friendly name, description) and a button that opens the adapter's
// settings. The view keeps the whole list in the service's order and draws the rows the table shows. For the
// user-interface loop's thread only.
class INetworkProtectionAdaptersSettings : public INetworkProtectionAdaptersSettingsBase {
  public:
    typedef boost::function<void(const CorvaneServiceKernel::Adapter&)> AdapterSlot;

    // The adapter of the row whose button was clicked.
    virtual boost::signals2::connection ConnectAdapterSelected(const AdapterSlot& slot) = 0;
    virtual void ShowAdapters(const std::vector<CorvaneServiceKernel::Adapter>& adapters) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
