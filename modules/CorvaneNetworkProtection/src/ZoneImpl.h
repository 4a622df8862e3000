#pragma once

#include "CorvaneNetworkProtection/IZone.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// A zone: its own network, never replaced, and a verdict. Not locked: one thread changes it at a time.
class ZoneImpl : public IZone {
  public:
    ZoneImpl();
    boost::intrusive_ptr<INetwork> Network() override { return network_; }
    CorvaneNetworkProtection::Action::Enum Action() override { return action_; }
    void Action(CorvaneNetworkProtection::Action::Enum action) override { action_ = action; }

  private:
    boost::intrusive_ptr<INetwork> network_;
    CorvaneNetworkProtection::Action::Enum action_ = CorvaneNetworkProtection::Action::Allow;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
