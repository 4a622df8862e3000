#pragma once

#include "CorvaneGamingMode/IOptions.h"

#include <atomic>

namespace CorvaneGamingMode {
namespace Detail {

// Gaming mode on or off; it starts off. Kept in memory: nothing else reads it yet.
class OptionsImpl : public IOptions {
  public:
    void Enable(bool enable) override;
    bool Enabled() const { return enabled_; }

  private:
    std::atomic<bool> enabled_{false};
};

}  // namespace Detail
}  // namespace CorvaneGamingMode
