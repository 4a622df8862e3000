#pragma once

#include <boost/function.hpp>
#include <boost/signals2/signal.hpp>

namespace CorvaneServiceKernel {

// The notification center's one signal: something that may change an answer of the center happened. Raised
// synchronously on the raising thread by the center's module handlers and by the notifications.
class NotificationSignals {
  public:
    virtual ~NotificationSignals() = default;

    virtual boost::signals2::connection Changed(const boost::function<void()>& handler) {
        return changed.connect(handler);
    }

    boost::signals2::signal<void()> changed;
};

}  // namespace CorvaneServiceKernel
