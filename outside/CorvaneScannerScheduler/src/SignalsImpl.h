/*
 * Lets listeners connect through the ISignals methods, while the holder of the concrete class
 * raises the public signal members directly. Slots run one after another on the raising thread, so
 * a slow slot holds up that thread.
 */
#pragma once

#include "CorvaneScannerScheduler/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneScannerScheduler {
namespace Detail {

// The scheduler's six signals. boost::signals2 guards its slot lists itself, so connecting and raising may happen
// on any threads at once.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& slot) override {
        // Dropping the returned connection leaves the slot connected; a listener that dies first
        // must disconnect it or hold it in a scoped_connection.
        return enabled.connect(slot);
    }
    boost::signals2::connection PeriodChanged(
        const boost::function<void(CorvaneScannerScheduler::Period::Enum)>& slot) override {
        return periodChanged.connect(slot);
    }
    boost::signals2::connection ScanTypeChanged(
        const boost::function<void(CorvaneCommon::ScanType::Enum)>& slot) override {
        return scanTypeChanged.connect(slot);
    }
    boost::signals2::connection ScanTimeChanged(
        const boost::function<void(const boost::posix_time::ptime&)>& slot) override {
        return scanTimeChanged.connect(slot);
    }
    boost::signals2::connection WeekDayEnabled(const boost::function<void(std::uint64_t, bool)>& slot) override {
        return weekDayEnabled.connect(slot);
    }
    boost::signals2::connection MonthDayEnabled(const boost::function<void(std::uint64_t, bool)>& slot) override {
        return monthDayEnabled.connect(slot);
    }

    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<void(CorvaneScannerScheduler::Period::Enum)> periodChanged;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum)> scanTypeChanged;
    // The time is passed by reference, so a slot that needs it after returning must copy it.
    boost::signals2::signal<void(const boost::posix_time::ptime&)> scanTimeChanged;
    // Carries one day and its new state, so a change that switches two days takes two raises.
    boost::signals2::signal<void(std::uint64_t, bool)> weekDayEnabled;
    boost::signals2::signal<void(std::uint64_t, bool)> monthDayEnabled;
};

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
