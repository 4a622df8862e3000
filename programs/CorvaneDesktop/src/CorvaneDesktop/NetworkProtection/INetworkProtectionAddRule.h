#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionAddRuleBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionAddRuleBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectApplicationsRulesClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBrowseClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSaveClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectCancelClicked(const Slot& slot) = 0;
};

// The rule form: the program, each side's address and ports (any, or specific with their block shown), the
// protocol (any, TCP, UDP or another number), the direction, the IP version and the permission as the firewall's
// numbers. Save is usable while a program path is given, whether a program or the user wrote it. A setter
// without its element does nothing; a getter gives its default (empty text, 0, or 3 for the direction and the IP
// version). For the user-interface loop's thread only.
class INetworkProtectionAddRule : public INetworkProtectionAddRuleBase {
  public:
    virtual std::wstring ProgramPath() = 0;
    virtual void ProgramPath(const std::wstring& path) = 0;
    virtual void SpecifyLocalAddress(bool specify) = 0;
    // Empty while the side is "any", whatever the hidden fields hold.
    virtual std::wstring LocalAddress() = 0;
    virtual void LocalAddress(const std::wstring& address) = 0;
    virtual std::wstring LocalPorts() = 0;
    virtual void LocalPorts(const std::wstring& ports) = 0;
    virtual void SpecifyRemoteAddress(bool specify) = 0;
    virtual std::wstring RemoteAddress() = 0;
    virtual void RemoteAddress(const std::wstring& addresses) = 0;
    virtual std::wstring RemotePorts() = 0;
    virtual void RemotePorts(const std::wstring& ports) = 0;
    // Another protocol's number as typed (a sign taken, -1 reading 4294967295); 0, logged, for a text that is no
    // number.
    virtual std::uint32_t Protocol() = 0;
    virtual void Protocol(std::uint32_t protocol) = 0;
    virtual std::int32_t Direction() = 0;
    virtual void Direction(std::int32_t direction) = 0;
    virtual std::int32_t IpVersion() = 0;
    virtual void IpVersion(std::int32_t ipVersion) = 0;
    virtual std::int32_t Action() = 0;
    virtual void Action(std::int32_t action) = 0;
    virtual void EnableSave(bool enable) = 0;
    virtual bool IsLocalAddressAny() = 0;
    virtual bool IsRemoteAddressAny() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
