#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionAddZoneBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionAddZoneBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSaveClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectCancelClicked(const Slot& slot) = 0;
};

// The light box in which the user types one zone's address and chooses its action. Save is usable exactly while
// the address field holds text, whether a program or the user wrote it. For the user-interface loop's thread only.
class INetworkProtectionAddZone : public INetworkProtectionAddZoneBase {
  public:
    // Empty without the field.
    virtual std::wstring IpAddress() = 0;
    virtual void SetIpAddress(const std::wstring& address) = 0;
    // The action control's value; 0 without the control.
    virtual std::int32_t ZoneAction() = 0;
    virtual void SetZoneAction(std::int32_t action) = 0;
    virtual void EnableSave(bool enable) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
