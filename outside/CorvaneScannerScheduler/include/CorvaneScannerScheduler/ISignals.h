#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerScheduler/Period.h"
#include "DllHelper/DllObject.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneScannerScheduler {

// What the scheduler announces when a setting changed (a setter or Reset gave it a different value). Each
// operation connects a slot at the back of its signal and returns the connection. Slots run synchronously on
// the thread that made the change, after it is stored and with no lock of the scheduler held.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    virtual boost::signals2::connection Enabled(const boost::function<void(bool enabled)>& slot) = 0;
    virtual boost::signals2::connection PeriodChanged(
        const boost::function<void(CorvaneScannerScheduler::Period::Enum period)>& slot) = 0;
    virtual boost::signals2::connection ScanTypeChanged(
        const boost::function<void(CorvaneCommon::ScanType::Enum scanType)>& slot) = 0;
    virtual boost::signals2::connection ScanTimeChanged(
        const boost::function<void(const boost::posix_time::ptime& scanTime)>& slot) = 0;
    virtual boost::signals2::connection WeekDayEnabled(
        const boost::function<void(std::uint64_t day, bool enabled)>& slot) = 0;
    virtual boost::signals2::connection MonthDayEnabled(
        const boost::function<void(std::uint64_t day, bool enabled)>& slot) = 0;
};

}  // namespace CorvaneScannerScheduler
