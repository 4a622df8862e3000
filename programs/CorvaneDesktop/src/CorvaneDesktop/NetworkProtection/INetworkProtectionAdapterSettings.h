#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneServiceKernel/Adapter.h"
#include "CorvaneServiceKernel/Profile.h"

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionAdapterSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionAdapterSettingsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdaptersSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAddZoneClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEditZoneClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRemoveZoneClicked(const Slot& slot) = 0;
};

// One adapter's profile: its name and its zones, one of which is selected whenever it has any (its stealth mode is
// kept as read, never offered: the service applies every profile with it off).
// The view holds the adapter and the last profile it accepted for that adapter; it never changes the profile by
// itself. For the user-interface loop's thread only.
class INetworkProtectionAdapterSettings : public INetworkProtectionAdapterSettingsBase, public IStandings {
  public:
    // Keeps the profile and the selection.
    virtual void SetAdapter(const CorvaneServiceKernel::Adapter& adapter) = 0;
    // Taken only when it is the held adapter's profile.
    virtual void SetProfile(const CorvaneServiceKernel::Profile& profile) = 0;
    virtual const CorvaneServiceKernel::Adapter& CurrentAdapter() const = 0;
    virtual const CorvaneServiceKernel::Profile& CurrentProfile() const = 0;
    virtual boost::optional<std::uint64_t> SelectedZoneIndex() const = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
