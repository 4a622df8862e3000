#pragma once

#include "CorvaneAvcEngine/IOptions.h"

#include <atomic>

namespace CorvaneAvcEngine {
namespace Detail {

// Behaviour monitoring on or off; it starts on. Kept in memory: nothing else reads it yet.
class OptionsImpl : public IOptions {
  public:
    void Enable(bool enable) override;
    bool Enabled() const { return enabled_; }

  private:
    std::atomic<bool> enabled_{true};
};

}  // namespace Detail
}  // namespace CorvaneAvcEngine
