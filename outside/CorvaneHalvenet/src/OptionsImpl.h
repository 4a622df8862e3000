#pragma once

#include "CorvaneHalvenet/IOptions.h"

#include <atomic>

namespace CorvaneHalvenet {
namespace Detail {

// Community threat sharing on or off; it starts on. Kept in memory: nothing else reads it yet.
class OptionsImpl : public IOptions {
  public:
    void Enable(bool enable) override;
    bool Enabled() const { return enabled_; }

  private:
    std::atomic<bool> enabled_{true};
};

}  // namespace Detail
}  // namespace CorvaneHalvenet
