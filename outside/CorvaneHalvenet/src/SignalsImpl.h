/*
 * Subscribers connect through the interface's method, while code holding the concrete class raises
 * the public signal member directly.
 */
#pragma once

#include "CorvaneHalvenet/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneHalvenet {
namespace Detail {

class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }

    boost::signals2::signal<void(bool)> enabled;
};

}  // namespace Detail
}  // namespace CorvaneHalvenet
