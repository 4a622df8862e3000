#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanAutomated.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

#include <boost/signals2/signal.hpp>

#include <array>

namespace CorvaneDesktop {
namespace View {

// Page "ScanAutomated"; the period and scan type lists are the page's by name (SettingControlsView). A click is tested
// against every selector: the two links, the week days in the order 1, 5, 2, 6, 3, 7, 4, then the month days 1 to
// 31; a day's event carries the state the click gives the box. For the user-interface loop's thread only.
class ScanAutomated : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IScanAutomated>> {
  public:
    ScanAutomated();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectScanComputer(const Slot& slot) override;
    boost::signals2::connection ConnectBack(const Slot& slot) override;
    boost::signals2::connection ConnectWeekDay(std::size_t day, const DaySlot& slot) override;
    boost::signals2::connection ConnectMonthDay(std::size_t day, const DaySlot& slot) override;
    boost::signals2::connection ConnectScanTimeChanged(const ScanTimeSlot& slot) override;

    void ScanTime(const std::string& time) override;
    void WeekDay(std::uint64_t index, bool enabled) override;
    void WeekDays(const std::vector<std::int32_t>& days) override;
    void MonthDays(const std::vector<std::int32_t>& days) override;
    void MonthDay(std::uint64_t index, bool enabled) override;
    void RefuseLessScanning(const std::wstring& refusal) override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    typedef boost::signals2::signal<void(bool)> DaySignal;

    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector);
    void Day(const wchar_t* group, std::uint64_t index, bool checked);
    void Days(const wchar_t* group, const std::vector<std::int32_t>& days);

    std::array<DaySignal, WeekDayCount> weekDays_;
    std::array<DaySignal, MonthDayCount> monthDays_;
    boost::signals2::signal<void(const boost::posix_time::ptime&)> scanTimeChanged_;
    // The refusal applied to what the page shows now, again at each change of it.
    void OfferSchedule();
    std::wstring refusal_;
};

}  // namespace View
}  // namespace CorvaneDesktop
