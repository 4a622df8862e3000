#pragma once

#include "CorvaneEmailProtection/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneEmailProtection {
namespace Detail {

// The module's five signals. Inside the module the raising side (the options, the safe list) calls the members
// directly; each signal carries its own mutex and runs its slots on the raising thread.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    boost::signals2::connection WhiteListElementAdded(const boost::function<void(std::uint64_t)>& handler) override {
        return whiteListElementAdded.connect(handler);
    }
    boost::signals2::connection WhiteListElementsRemoved(
        const boost::function<void(const std::vector<std::uint64_t>&)>& handler) override {
        return whiteListElementsRemoved.connect(handler);
    }
    boost::signals2::connection WhiteListElementUpdated(const boost::function<void(std::uint64_t)>& handler) override {
        return whiteListElementUpdated.connect(handler);
    }
    boost::signals2::connection WhiteListCleared(const boost::function<void()>& handler) override {
        return whiteListCleared.connect(handler);
    }

    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<void(std::uint64_t)> whiteListElementAdded;
    boost::signals2::signal<void(const std::vector<std::uint64_t>&)> whiteListElementsRemoved;
    boost::signals2::signal<void(std::uint64_t)> whiteListElementUpdated;
    boost::signals2::signal<void()> whiteListCleared;
};

}  // namespace Detail
}  // namespace CorvaneEmailProtection
