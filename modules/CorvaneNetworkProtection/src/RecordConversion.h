#pragma once

#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "FwFunctions.h"
#include "ObjectModel.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace CorvaneNetworkProtection {
namespace Detail {

// The one place where the module's rules and profiles become the firewall core's, and back. Takes no lock: the
// caller holds the lock of the list the objects belong to, or owns a core object no list holds.
class RecordConversion {
  public:
    explicit RecordConversion(boost::shared_ptr<FwFunctions> functions);

    // The network record of a canonical dotted-decimal IPv4 address other than 255.255.255.255; false for any
    // other text. Thread-safe: no shared buffer.
    bool ParseAddress(const std::string& text, _FwNetwork& network) const;
    // The text of a core address; empty for the zero address.
    std::string IpText(const _FwIp& ip) const;

    // Why the rule cannot reach the core as it means it, or empty when it can: everything the core's update
    // refuses (an unknown action, direction or IP version, a port range from the higher port to the lower, ports
    // for a protocol without ports, a local address under IPv6 alone) and what the conversion would narrow (a port
    // above 65535, a local network refused, remote networks none of which is accepted). Narrowing such a rule
    // would make it act on other ports or on every address; handing it to the core would fail every update.
    std::wstring Refusal(const boost::intrusive_ptr<IRule>& rule) const;
    // Why the profile cannot reach the core as it means it (an unknown stealth value, a zone address that is no
    // IPv4 address, a zone action other than allow and deny), or empty when it can.
    std::wstring Refusal(const boost::intrusive_ptr<IProfile>& profile) const;
    // Fills a core rule the caller made; false, the core rule untouched, when the rule is refused (Refusal).
    bool Convert(const boost::intrusive_ptr<IRule>& rule, void* coreRule) const;
    void Convert(const void* coreRule, const boost::intrusive_ptr<IRule>& rule) const;
    // A refused zone address drops that zone only.
    void Convert(const boost::intrusive_ptr<IProfile>& profile, void* coreProfile) const;
    void Convert(const void* coreProfile, const boost::intrusive_ptr<IProfile>& profile) const;

  private:
    PortRangeList ReadPorts(void* list, const wchar_t* indexMessage) const;

    boost::shared_ptr<FwFunctions> functions_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
