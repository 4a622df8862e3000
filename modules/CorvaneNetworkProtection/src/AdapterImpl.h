#pragma once

#include "CorvaneNetworkProtection/IAdapter.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// What the firewall said of one adapter when it was listed; never changes, so any thread may read it.
class AdapterImpl : public IAdapter {
  public:
    AdapterImpl(std::string name, std::wstring friendlyName, std::wstring description)
        : name_(std::move(name)), friendlyName_(std::move(friendlyName)), description_(std::move(description)) {}
    std::string Name() override { return name_; }
    std::wstring FriendlyName() override { return friendlyName_; }
    std::wstring Description() override { return description_; }

  private:
    const std::string name_;
    const std::wstring friendlyName_;
    const std::wstring description_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
