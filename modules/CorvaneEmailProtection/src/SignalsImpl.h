#pragma once

#include "CorvaneAntiSpam/ISignals.h"
#include "CorvaneEmailProtection/ISignals.h"

#include <boost/intrusive_ptr.hpp>

#include <boost/signals2/signal.hpp>

#include <utility>

namespace CorvaneEmailProtection {
namespace Detail {

// The module's five signals, and the anti-spam engine's level signal passed through. Inside the module the raising
// side (the options, the safe list) calls the members directly; each signal carries its own mutex and runs its slots
// on the raising thread.
class SignalsImpl : public ISignals {
  public:
    SignalsImpl() = default;
    // The level's handlers go to the engine's signal, which is raised where the level is set.
    explicit SignalsImpl(boost::intrusive_ptr<CorvaneAntiSpam::ISignals> antiSpam) : antiSpam_(std::move(antiSpam)) {}

    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    // Nothing is connected without the engine's signals.
    boost::signals2::connection AggresivityLevelChanged(
        const boost::function<void(CorvaneAntiSpam::ProtectionLevel::Enum)>& handler) override {
        return antiSpam_ ? antiSpam_->AggresivityLevelChanged(handler) : boost::signals2::connection();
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

  private:
    const boost::intrusive_ptr<CorvaneAntiSpam::ISignals> antiSpam_;
};

}  // namespace Detail
}  // namespace CorvaneEmailProtection
