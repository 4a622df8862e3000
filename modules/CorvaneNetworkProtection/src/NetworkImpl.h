#pragma once

#include "CorvaneNetworkProtection/INetwork.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// One address text, unchecked. Not locked: one thread changes it at a time.
class NetworkImpl : public INetwork {
  public:
    std::string Ip() override { return address_; }
    void Ip(const std::string& address) override {
        if (&address != &address_) address_ = address;
    }

  private:
    std::string address_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
