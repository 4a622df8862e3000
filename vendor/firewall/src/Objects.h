#pragma once

#include "VendorSdk/Firewall.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The firewall library's objects as its entry points reach them through opaque pointers. They are plain values:
// the core guards the ones it holds with its data mutex (Core.h), and an object the caller owns is the caller's
// to guard.
namespace Firewall {

// A container of values. Add and Insert copy; Get lends the element until the container changes.
template <class Element>
class ValueContainer {
  public:
    int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
    void Add(const Element& element) { elements_.push_back(element); }
    // False when the index is out of range (the end is a valid place to insert).
    bool Insert(const Element& element, int32_t index) {
        if (index < 0 || index > Count()) return false;
        elements_.insert(elements_.begin() + index, element);
        return true;
    }
    bool Delete(int32_t index) {
        if (index < 0 || index >= Count()) return false;
        elements_.erase(elements_.begin() + index);
        return true;
    }
    void Clear() { elements_.clear(); }
    const Element* Get(int32_t index) const {
        if (index < 0 || index >= Count()) return nullptr;
        return &elements_[static_cast<std::size_t>(index)];
    }
    const std::vector<Element>& Elements() const { return elements_; }

  private:
    std::vector<Element> elements_;
};

// A container of objects, each held apart so that a lent element stays where it is while others are added.
template <class Object>
class ObjectContainer {
  public:
    ObjectContainer() = default;
    ObjectContainer(const ObjectContainer& other) { *this = other; }
    ObjectContainer& operator=(const ObjectContainer& other) {
        if (this != &other) {
            std::vector<std::unique_ptr<Object>> copies;
            for (const auto& element : other.elements_) copies.push_back(std::make_unique<Object>(*element));
            elements_ = std::move(copies);
        }
        return *this;
    }

    int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
    void Add(const Object& element) { elements_.push_back(std::make_unique<Object>(element)); }
    bool Insert(const Object& element, int32_t index) {
        if (index < 0 || index > Count()) return false;
        elements_.insert(elements_.begin() + index, std::make_unique<Object>(element));
        return true;
    }
    bool Delete(int32_t index) {
        if (index < 0 || index >= Count()) return false;
        elements_.erase(elements_.begin() + index);
        return true;
    }
    void Clear() { elements_.clear(); }
    const Object* Get(int32_t index) const {
        if (index < 0 || index >= Count()) return nullptr;
        return elements_[static_cast<std::size_t>(index)].get();
    }
    std::vector<const Object*> Elements() const {
        std::vector<const Object*> all;
        for (const auto& element : elements_) all.push_back(element.get());
        return all;
    }

  private:
    std::vector<std::unique_ptr<Object>> elements_;
};

// One network interface as the engine listed it.
struct Adapter {
    int32_t index = 0;
    std::string name;
    std::u16string friendlyName;
    std::u16string description;
    uint32_t flags = 0;
    // The interface's addresses as text, sorted, so that a change of address is a change of the adapter.
    std::vector<std::string> addresses;

    bool operator==(const Adapter& other) const {
        return index == other.index && name == other.name && friendlyName == other.friendlyName &&
               description == other.description && flags == other.flags && addresses == other.addresses;
    }
    bool operator!=(const Adapter& other) const { return !(*this == other); }
};

struct Profile {
    std::string adapterName;
    uint32_t flags = 1;
    _FwStealth stealth = FW_STEALTH_OFF;
    ValueContainer<_FwZone> zones;
};

struct Process {
    std::u16string path;
    std::u16string commandLine;
    uint64_t parentsHash = 0;
    std::vector<uint8_t> md5;
    std::vector<uint8_t> sid;
    int32_t unused = 0;
};

// The network record for any address: the zero address with prefix 0.
_FwNetwork AnyNetwork();

struct Rule {
    int32_t index = 0;
    _FwAction action = FW_ACTION_ALLOW;
    uint32_t protocol = FW_PROTOCOL_ANY;
    _FwIpVersion ipVersion = FW_IP_VERSION_BOTH;
    _FwDirection direction = FW_DIRECTION_BOTH;
    _FwNetwork localNetwork = AnyNetwork();
    ValueContainer<_FwNetwork> remoteNetworks;
    ValueContainer<_FwPortRange> localPorts;
    ValueContainer<_FwPortRange> remotePorts;
    ValueContainer<_FwNetwork> remoteMacs;
    uint32_t profileFlags = 0;
    _FwTrafficType trafficType = 0;
    int32_t directPath = 0;
    int32_t checkCommandLine = 0;
    uint32_t weekdays = 0;
    uint32_t flags = 0;
    uint8_t startHour = 0;
    uint8_t startMinute = 0;
    uint8_t endHour = 0;
    uint8_t endMinute = 0;
    Process process;
    const void* callbackData = nullptr;
    std::map<uint32_t, uint64_t> integerValues;
    std::map<uint32_t, std::vector<uint8_t>> customValues;
};

typedef ObjectContainer<Adapter> AdapterContainer;
typedef ObjectContainer<Profile> ProfileContainer;
typedef ObjectContainer<Rule> RuleContainer;

}  // namespace Firewall

// The traffic description of the C interface; the engine makes it for a connection that no rule decides.
struct FwTrafficInfo {
    _FwDirection direction = FW_DIRECTION_OUTBOUND;
    _FwIpVersion ipVersion = FW_IP_VERSION_4;
    uint32_t protocol = FW_PROTOCOL_ANY;
    _FwIp localAddress{};
    uint16_t localPort = 0;
    _FwIp remoteAddress{};
    uint16_t remotePort = 0;
    std::u16string programPath;
    int32_t pid = 0;
    uint32_t interfaceIndex = 0;
};

namespace Firewall {

// A rule for the traffic in one of the FW_RULE_SCOPE_* scopes; null for another scope.
std::unique_ptr<Rule> RuleFromTraffic(_FwAction action, uint32_t scope, const FwTrafficInfo& traffic);

// Addresses: IPv4 is stored IPv4-mapped.
_FwIp MakeIp(const uint8_t (&bytes)[16]);
_FwIp MakeIpv4(uint32_t networkOrderAddress);
bool IsIpv4Mapped(const _FwIp& ip);
bool IsZeroIp(const _FwIp& ip);
std::string IpText(const _FwIp& ip);

}  // namespace Firewall
