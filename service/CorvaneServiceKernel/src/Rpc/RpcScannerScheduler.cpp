#include "Rpc/RpcScannerScheduler.h"

#include "Logger/Log.h"
#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <exception>
#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcScannerSchedulerImplData>;

namespace {

typedef RcfClient<IRpcScannerSchedulerSignal> Client;

const wchar_t* const Component = L"CorvaneServiceKernel";

// What programs read when there is no schedule to read.
const char* const DefaultScanTime = "20020131T120000";

}  // namespace

RpcScannerScheduler::RpcScannerScheduler() = default;

RpcScannerScheduler::~RpcScannerScheduler() = default;

boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> RpcScannerScheduler::Scheduler() const {
    return modules ? modules->ScannerScheduler() : nullptr;
}

void RpcScannerScheduler::AttachSignals() {
    const boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> scheduler = Scheduler();
    if (!scheduler) return;
    const boost::intrusive_ptr<CorvaneScannerScheduler::ISignals> signals = scheduler->Signals();
    if (!signals) return;
    // Each setting's change, with its new value, to its callback (the table's Announce) in every program; the scan
    // time's as its text.
    Detail::RelaySettingChanges<CorvaneScannerScheduler::Setting::All>(*this, *signals, settingChanges_);
    scanTimeChanged_ = signals->ScanTimeChanged(
        Detail::Relay(*this, [](RpcScannerScheduler& self, const boost::posix_time::ptime& scanTime) {
            std::string text;
            try {
                text = boost::posix_time::to_iso_string(scanTime);
            } catch (const std::exception& error) {
                CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
            }
            self.Emit<IRpcScannerSchedulerSignal::Method::ScanTimeChanged>(
                [&text](Client& client) { client.ScanTimeChanged(RCF::Oneway, text); });
        }));
    weekDayEnabled_ =
        signals->WeekDayEnabled(Detail::Relay(*this, [](RpcScannerScheduler& self, std::uint64_t day, bool enabled) {
            self.Emit<IRpcScannerSchedulerSignal::Method::WeekDayEnabled>(
                [day, enabled](Client& client) { client.WeekDayEnabled(RCF::Oneway, day, enabled); });
        }));
    monthDayEnabled_ =
        signals->MonthDayEnabled(Detail::Relay(*this, [](RpcScannerScheduler& self, std::uint64_t day, bool enabled) {
            self.Emit<IRpcScannerSchedulerSignal::Method::MonthDayEnabled>(
                [day, enabled](Client& client) { client.MonthDayEnabled(RCF::Oneway, day, enabled); });
        }));
}

void RpcScannerScheduler::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    Emit<IRpcScannerSchedulerSignal::Method::Initialized>(
        [this](Client& client) { client.Initialized(RCF::Oneway, !!Scheduler()); });
}

bool RpcScannerScheduler::Initialized() { return !!Scheduler(); }

std::string RpcScannerScheduler::ScanTime() {
    try {
        const boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> scheduler = Scheduler();
        if (!scheduler) return DefaultScanTime;
        return boost::posix_time::to_iso_string(scheduler->ScanTime());
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        return DefaultScanTime;
    }
}

void RpcScannerScheduler::QueryWeekDays(std::vector<std::int32_t>& days) {
    if (const boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> scheduler = Scheduler())
        scheduler->QueryWeekDays(days);
}

void RpcScannerScheduler::QueryMonthDays(std::vector<std::int32_t>& days) {
    if (const boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> scheduler = Scheduler())
        scheduler->QueryMonthDays(days);
}

// A longer period (daily, weekly, monthly) scans less often.
bool RpcScannerScheduler::LengthensPeriod(CorvaneScannerScheduler::Period::Enum period) { return period > Period(); }

// Every other scan type covers less than the full scan, and the custom set is any user's to change.
bool RpcScannerScheduler::ScansLess(CorvaneCommon::ScanType::Enum scanType) {
    return scanType != CorvaneCommon::ScanType::Full && scanType != ScanType();
}

// Any other time can put the next scan off or skip one: moving it on a day, or back past today's (the row). The row
// refuses a text that names no real instant of 1970 to 2199, so the schedule keeps what it is given.
void RpcScannerScheduler::ScanTime(const std::string& scanTime) {
    const boost::posix_time::ptime time = boost::posix_time::from_iso_string(scanTime);
    Detail::Required(Scheduler(), "the scan scheduler")->ScanTime(time);
}

bool RpcScannerScheduler::SwitchesDayOff(std::uint64_t, bool enable) { return !enable; }

void RpcScannerScheduler::EnableWeekDay(std::uint64_t day, bool enable) {
    Detail::Required(Scheduler(), "the scan scheduler")->EnableWeekDay(day, enable);
}

void RpcScannerScheduler::EnableMonthDay(std::uint64_t day, bool enable) {
    Detail::Required(Scheduler(), "the scan scheduler")->EnableMonthDay(day, enable);
}

// Each part as its own method answers it, so that one round trip reads what the six did.
void RpcScannerScheduler::QuerySchedule(ScannerSchedule& schedule) {
    schedule = ScannerSchedule();
    schedule.Initialized = Initialized();
    schedule.Enabled = Enabled();
    schedule.Period = Period();
    schedule.ScanType = ScanType();
    schedule.ScanTime = ScanTime();
    QueryWeekDays(schedule.WeekDays);
    QueryMonthDays(schedule.MonthDays);
}

}  // namespace CorvaneServiceKernel
