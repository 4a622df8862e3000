#pragma once

#include "CorvaneNetworkProtection/INetwork.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// One address text, unchecked. Not locked: one thread changes it at a time.
class NetworkImpl : public INetwork {
  public:
    std::string Address() override { return address_; }
    void Address(const std::string& address) override {
        if (&address != &address_) address_ = address;
    }

  private:
    std::string address_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
