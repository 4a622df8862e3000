#pragma once

#include "CorvaneDefinitionsUpdaterScheduler/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

// The scheduler's two signals. boost::signals2 guards its slot lists itself, so connecting and raising may happen
// on any threads at once.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& slot) override {
        return enabled.connect(slot);
    }
    boost::signals2::connection IntervalChanged(const boost::function<void(std::uint64_t)>& slot) override {
        return intervalChanged.connect(slot);
    }

    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<void(std::uint64_t)> intervalChanged;
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
