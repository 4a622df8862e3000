#pragma once

#include "CorvaneNetworkProtection/IProfile.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// An adapter's profile: flags 1, stealth off and no zones when new. Not locked: one thread changes it at a time.
class ProfileImpl : public IProfile {
  public:
    explicit ProfileImpl(const std::string& adapterName) : adapterName_(adapterName) {}
    std::string AdapterName() override { return adapterName_; }
    std::uint32_t Flags() override { return flags_; }
    void Flags(std::uint32_t flags) override { flags_ = flags; }
    CorvaneNetworkProtection::Stealth::Enum Stealth() override { return stealth_; }
    void Stealth(CorvaneNetworkProtection::Stealth::Enum stealth) override { stealth_ = stealth; }
    boost::intrusive_ptr<IZone> NewZone() override;
    // Copying the given pointers releases each earlier one once; the profile's own list given back is left alone.
    void Zones(const std::vector<boost::intrusive_ptr<IZone>>& zones) override {
        if (&zones != &zones_) zones_ = zones;
    }
    std::vector<boost::intrusive_ptr<IZone>> Zones() override { return zones_; }

  private:
    const std::string adapterName_;
    std::uint32_t flags_ = 1;
    CorvaneNetworkProtection::Stealth::Enum stealth_ = CorvaneNetworkProtection::Stealth::Disabled;
    std::vector<boost::intrusive_ptr<IZone>> zones_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
