/*
 * Puts a scan schedule on the page as a start time and two groups of check boxes, and turns the
 * user's clicks and edits into signals for whoever connected. Days come in by zero-based index and
 * go out by one-based number, which is also the number that ends a box's id. The refusal text is
 * kept between calls, and setting a day or a refusal runs OfferSchedule again, since the boxes it
 * disables depend on both. Without a document the setters leave the page alone, though a refusal
 * is still remembered.
 */
#include "CorvaneDesktop/Scan/ScanAutomatedView.h"

#include "MarkupFrame/IElementList.h"

#include "CorvaneClient/MarkupFrame/PageElements.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <exception>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values index the selector list given to the constructor, so both must keep the same order.
enum ScanAutomatedSelector { ScanComputerLink, BackLink };

const wchar_t* const WeekDayGroup = L"#scan-automated-week-day-";
const wchar_t* const MonthDayGroup = L"#scan-automated-month-day-";
const wchar_t* const ScanTimeInput = L"#scan-automated-scan-time";

// The order in which a click is tested against the week-day boxes.
const std::size_t WeekDayOrder[] = {1, 5, 2, 6, 3, 7, 4};

// Day 3 of the week group gives "#scan-automated-week-day-3".
std::wstring DaySelector(const wchar_t* group, std::uint64_t day) { return group + std::to_wstring(day); }

// The comma expression makes the registration run during static initialization; the constant
// itself is always true.
const bool ScanAutomatedViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"ScanAutomated", [] { return boost::make_shared<ScanAutomated>(); }),
                                          true);

}  // namespace

ScanAutomated::ScanAutomated()
    : SettingControlsView(L"ScanAutomated.htm", {L"#scan-automated-scan-computer", L"#scan-automated-back"},
                          MarkupFrame::ClickDispatch::EveryMatch) {}

// The qualified call reaches the base's version; an unqualified one would call this override again
// without end.
boost::signals2::connection ScanAutomated::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection ScanAutomated::ConnectScanComputer(const Slot& slot) {
    return ConnectClicked(ScanComputerLink, slot);
}
boost::signals2::connection ScanAutomated::ConnectBack(const Slot& slot) { return ConnectClicked(BackLink, slot); }
// Days count from 1. Day 0 wraps to a huge index, so at() throws std::out_of_range for it just as
// for a day past the end.
boost::signals2::connection ScanAutomated::ConnectWeekDay(std::size_t day, const DaySlot& slot) {
    return weekDays_.at(day - 1).connect(slot);
}
boost::signals2::connection ScanAutomated::ConnectMonthDay(std::size_t day, const DaySlot& slot) {
    return monthDays_.at(day - 1).connect(slot);
}
boost::signals2::connection ScanAutomated::ConnectScanTimeChanged(const ScanTimeSlot& slot) {
    return scanTimeChanged_.connect(slot);
}

// Text that can't be parsed, whether it throws or yields a special value such as not-a-date-time,
// is logged and goes no further, so the caller sees no exception from it.
void ScanAutomated::ScanTime(const std::string& time) {
    const auto input = Find(ScanTimeInput);
    if (!input) return;
    const char* const function = "CorvaneDesktop::View::ScanAutomated::ScanTime";
    try {
        const boost::posix_time::ptime moment = StringHelper::ParseTimeText(time);
        if (moment.is_special()) {
            // The input keeps the moment it shows.
            CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                                 L"Unreadable scan time \"" << StringHelper::ToWide(time) << L"\"");
            return;
        }
        if (const auto dateTime = input->AsDateTime()) dateTime->SetValue(moment);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// The index counts from 0, unlike the day of ConnectWeekDay: index 0 sets the box whose signal is
// day 1.
void ScanAutomated::WeekDay(std::uint64_t index, bool enabled) { Day(WeekDayGroup, index, enabled); }
void ScanAutomated::MonthDay(std::uint64_t index, bool enabled) { Day(MonthDayGroup, index, enabled); }
void ScanAutomated::WeekDays(const std::vector<std::int32_t>& days) { Days(WeekDayGroup, days); }
void ScanAutomated::MonthDays(const std::vector<std::int32_t>& days) { Days(MonthDayGroup, days); }

void ScanAutomated::Day(const wchar_t* group, std::uint64_t index, bool checked) {
    // An index without a box finds no element.
    if (const auto box = Find(DaySelector(group, index + 1))) box->SetChecked(checked);
    // A box's disabled state follows its check mark while a refusal stands, so it is worked out
    // again after the change.
    OfferSchedule();
}

// An empty text lifts the refusal and enables the controls again. A text given before there is a
// document is applied by the next call that finds one.
void ScanAutomated::RefuseLessScanning(const std::wstring& refusal) {
    refusal_ = refusal;
    OfferSchedule();
}

// By the rows' own words: Administrator for the start time, AdministratorIf(SwitchesDayOff) for the days. The period
// and scan type lists are the binding's, which disables their refused entries; the one line says who may for them
// too (IScanAutomated).
void ScanAutomated::OfferSchedule() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    const bool refused = !refusal_.empty();
    // Under a refusal the time is locked whole, but of the days only the checked ones: adding a
    // day stays possible, taking one away does not.
    if (const auto input = Find(ScanTimeInput)) input->SetDisabled(refused);
    if (const auto boxes = document->QuerySelectorAll(L"#scan-automated-days input"))
        while (const auto box = boxes->Next()) box->SetDisabled(refused && box->IsChecked());
    MarkupFrame::Detail::PageElements::SetNote(document, L"#scan-automated-settings-administrator-only",
                                               L"#scan-automated-settings-administrator-only", refusal_);
}

// The list's position is the index: {0, 1, 2} clears day 1, checks day 2 and clears day 3. Boxes
// beyond the end of a short list keep their state.
void ScanAutomated::Days(const wchar_t* group, const std::vector<std::int32_t>& days) {
    // Only 1 enables a day.
    for (std::size_t i = 0; i < days.size(); ++i) Day(group, i, days[i] == 1);
}

// The base handles the click first, then the day boxes are tested. A box that still reads checked
// sends false, one that reads unchecked sends true.
void ScanAutomated::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    SettingControlsView::ButtonClick(element);
    // A check box reports its click before it changes: the event carries the state the click gives it.
    for (const std::size_t day : WeekDayOrder)
        if (element->Matches(DaySelector(WeekDayGroup, day))) weekDays_[day - 1](!element->IsChecked());
    for (std::size_t day = 1; day <= MonthDayCount; ++day)
        if (element->Matches(DaySelector(MonthDayGroup, day))) monthDays_[day - 1](!element->IsChecked());
}

void ScanAutomated::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element || !element->Matches(ScanTimeInput)) return;
    if (const auto dateTime = element->AsDateTime()) scanTimeChanged_(dateTime->GetValue());
}

// Gives null both when there is no document and when nothing matches, so callers test the result
// before use.
boost::intrusive_ptr<MarkupFrame::IElement> ScanAutomated::Find(const std::wstring& selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(selector) : nullptr;
}

}  // namespace View
}  // namespace CorvaneDesktop
