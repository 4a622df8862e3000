#pragma once

#include "CorvaneReset/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneReset {
namespace Detail {

// The three stages of a reset run. Connecting and disconnecting may happen on any thread; the signals' own
// mutexes guard their slot lists and are not held while the slots run.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection ResetStarted(const boost::function<void()>& handler) override;
    boost::signals2::connection Resetting(const boost::function<void()>& handler) override;
    boost::signals2::connection ResetFinished(const boost::function<void()>& handler) override;

    boost::signals2::signal<void()> resetStarted;
    boost::signals2::signal<void()> resetting;
    boost::signals2::signal<void()> resetFinished;
};

}  // namespace Detail
}  // namespace CorvaneReset
