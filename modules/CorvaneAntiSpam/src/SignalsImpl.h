#pragma once

#include "CorvaneAntiSpam/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneAntiSpam {
namespace Detail {

// The module's one signal. Threads: the signal guards its own slot list, so slots may be connected and
// disconnected from any thread; slots run synchronously on the thread that fires.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection AggresivityLevelChanged(
        const boost::function<void(ProtectionLevel::Enum level)>& handler) override;

    void FireAggresivityLevelChanged(ProtectionLevel::Enum level);

  private:
    boost::signals2::signal<void(ProtectionLevel::Enum)> aggresivityLevelChanged_;
};

}  // namespace Detail
}  // namespace CorvaneAntiSpam
