#pragma once

#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IScanAutomatedBase {
  public:
    typedef boost::function<void()> Slot;
    // The box's new checked state.
    typedef boost::function<void(bool)> DaySlot;
    typedef boost::function<void(const boost::posix_time::ptime&)> ScanTimeSlot;

    static const std::size_t WeekDayCount = 7;
    static const std::size_t MonthDayCount = 31;

    virtual ~IScanAutomatedBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanComputer(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBack(const Slot& slot) = 0;
    // The click on week-day box 1 to 7 or month-day box 1 to 31 (std::out_of_range for another number).
    virtual boost::signals2::connection ConnectWeekDay(std::size_t day, const DaySlot& slot) = 0;
    virtual boost::signals2::connection ConnectMonthDay(std::size_t day, const DaySlot& slot) = 0;
    // The start time the user chose.
    virtual boost::signals2::connection ConnectScanTimeChanged(const ScanTimeSlot& slot) = 0;
};

// Page "ScanAutomated": the scheduled scan's period, kind of scan, start time and days. Day box k stands for
// index k - 1 of the scheduler's day lists. The writing operations raise none of the page's events and change
// nothing before the page has loaded.
// The period and scan type lists are controls of the schedule's table by name (ISettingControls, `setting=` on the
// page), offered to a user who is no administrator by their rows' words (AdministratorIf(LengthensPeriod),
// AdministratorIf(ScansLess)); the period also sets the page's "state" attribute (`value-in`), by which the page
// offers the week or the month days. The rest stays the page's own, each for its reason, though shown from the same
// one read of the whole schedule as the lists:
// - the start time: a time on the page, an ISO text on the wire, checked against the scheduler's own rule before it
//   is sent, with a message box of its own for each refusal, and shown again (with the rest of the schedule) when
//   the PIN page closes, where the binding shows and sends numbers;
// - the days: lists set a day at a time (EnableWeekDay, EnableMonthDay), of which the last ticked day of a group is
//   never unticked ("At least one scan day should be selected!"), not settings of the table.
class IScanAutomated : public IScanAutomatedBase, public ISettingControls {
  public:
    // The scheduler's start time text; an unreadable one is logged and the input keeps its value.
    virtual void ScanTime(const std::string& time) = 0;
    virtual void WeekDay(std::uint64_t index, bool enabled) = 0;
    // Entry i checks box i + 1 when it is 1 and unchecks it otherwise; entries without a box change nothing.
    virtual void WeekDays(const std::vector<std::int32_t>& days) = 0;
    virtual void MonthDays(const std::vector<std::int32_t>& days) = 0;
    virtual void MonthDay(std::uint64_t index, bool enabled) = 0;
    // What the user's standing refuses of the schedule (`refusal`, who may, by its rows; empty: everything offered):
    // another start time and unticking a day are disabled, and the page's one line says who may. The line speaks for
    // the period and scan type lists too, whose refused entries the binding disables: one line for the schedule, as
    // a user who is no administrator is always refused the start time.
    virtual void RefuseLessScanning(const std::wstring& refusal) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
