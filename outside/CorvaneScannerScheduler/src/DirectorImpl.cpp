#include "DirectorImpl.h"

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneScanner/State.h"
#include "CorvaneScannerScheduler/ScanTimeRange.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace CorvaneScannerScheduler {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneScannerScheduler";

// A slot that throws must neither undo a stored change nor reach the caller that only asked for the change.
template <class Signal>
void Raise(const Signal& raise) {
    try {
        raise();
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// How often a scheduled scan that found the scanner busy looks again.
constexpr std::chrono::seconds RetryInterval{2};

// The local wall-clock time in whole seconds: the schedule is what the user set on the schedule page, in the
// machine's zone.
boost::posix_time::ptime LocalNow(const TimeHelper::Clock& clock) {
    return TimeHelper::WholeSeconds(TimeHelper::ToLocalTime(clock, clock.Now()));
}

}  // namespace

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : DirectorImpl(std::move(parameters), TimeHelper::Clock::System(), ScheduleStore::DefaultPath()) {}

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           boost::shared_ptr<const TimeHelper::Clock> clock, const boost::filesystem::path& path)
    : parameters_(std::move(parameters)),
      clock_(std::move(clock)),
      signals_(DllHelper::Create<SignalsImpl>()),
      store_(path, LocalNow(*clock_).date()),
      schedule_(store_.Load()),
      after_(LocalNow(*clock_)) {
    worker_ = boost::thread([this] { Run(); });
}

DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
}

void DirectorImpl::Stop() {
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void DirectorImpl::Join() {
    if (worker_.joinable() && worker_.get_id() != boost::this_thread::get_id()) worker_.join();
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

Schedule DirectorImpl::Current() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return schedule_;
}

void DirectorImpl::Update(const boost::function<void(Schedule&)>& change) {
    Schedule before;
    Schedule after;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        before = schedule_;
        after = schedule_;
        change(after);
        if (after == before) return;
        try {
            store_.Save(after);
        } catch (const std::exception& error) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Couldn't save schedule. " << StringHelper::ToWide(error.what()));
            // The schedule stays as stored and nothing is announced: whoever asked hears why.
            throw CorvaneCommon::StoreWriteFailed("the scan schedule could not be stored", error);
        }
        schedule_ = after;
        after_ = LocalNow(*clock_);
        // Switching the schedule off is the administrator's word on the scan that waits too.
        if (!after.enabled) pending_.reset();
        ++version_;
    }
    changed_.notify_all();
    Announce(before, after);
}

void DirectorImpl::Announce(const Schedule& before, const Schedule& after) {
    if (before.enabled != after.enabled) Raise([&] { signals_->enabled(after.enabled); });
    if (before.period != after.period) Raise([&] { signals_->periodChanged(after.period); });
    if (before.scanType != after.scanType) Raise([&] { signals_->scanTypeChanged(after.scanType); });
    if (before.scanTime != after.scanTime) Raise([&] { signals_->scanTimeChanged(after.scanTime); });
    for (std::size_t day = 0; day < Schedule::WeekDays; ++day)
        if (before.weekDays[day] != after.weekDays[day])
            Raise([&] { signals_->weekDayEnabled(day, after.weekDays[day]); });
    for (std::size_t day = 0; day < Schedule::MonthDays; ++day)
        if (before.monthDays[day] != after.monthDays[day])
            Raise([&] { signals_->monthDayEnabled(day, after.monthDays[day]); });
}

void DirectorImpl::Reset() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reset scan schedule");
    Update([this](Schedule& schedule) { schedule = store_.FirstRun(); });
}

void DirectorImpl::Enable(bool enable) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Enable. Value: " << enable);
    Update([&](Schedule& schedule) { schedule.enabled = enable; });
}

bool DirectorImpl::Enabled() { return Current().enabled; }

CorvaneScannerScheduler::Period::Enum DirectorImpl::Period() { return Current().period; }

void DirectorImpl::Period(CorvaneScannerScheduler::Period::Enum period) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Period. Value: " << static_cast<std::int32_t>(period));
    if (!IsPeriod(period)) {
        CORVANE_LOG(Component, Logger::LevelWarning, L"Unknown period " << static_cast<std::int32_t>(period));
        return;
    }
    Update([&](Schedule& schedule) { schedule.period = period; });
}

CorvaneCommon::ScanType::Enum DirectorImpl::ScanType() { return Current().scanType; }

void DirectorImpl::ScanType(CorvaneCommon::ScanType::Enum scanType) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Scan type. Value: " << static_cast<std::int32_t>(scanType));
    if (!IsScanType(scanType)) {
        CORVANE_LOG(Component, Logger::LevelWarning, L"Unknown scan type " << static_cast<std::int32_t>(scanType));
        return;
    }
    Update([&](Schedule& schedule) { schedule.scanType = scanType; });
}

boost::posix_time::ptime DirectorImpl::ScanTime() { return Current().scanTime; }

void DirectorImpl::ScanTime(const boost::posix_time::ptime& scanTime) {
    const std::string text = boost::posix_time::to_iso_string(scanTime);
    CORVANE_LOG(Component, Logger::LevelInfo, L"Scan time. Value: " << StringHelper::ToWide(text));
    if (!IsSchedulableScanTime(scanTime)) {
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"Not a scan time the schedule can keep: " << StringHelper::ToWide(text));
        return;
    }
    Update([&](Schedule& schedule) { schedule.scanTime = scanTime; });
}

void DirectorImpl::EnableWeekDay(std::uint64_t day, bool enable) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Week day " << day << L". Value: " << enable);
    if (day >= Schedule::WeekDays) {
        CORVANE_LOG(Component, Logger::LevelWarning, L"Unknown week day " << day);
        return;
    }
    Update([&](Schedule& schedule) { schedule.weekDays.set(day, enable); });
}

void DirectorImpl::EnableMonthDay(std::uint64_t day, bool enable) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Month day " << day << L". Value: " << enable);
    if (day >= Schedule::MonthDays) {
        CORVANE_LOG(Component, Logger::LevelWarning, L"Unknown month day " << day);
        return;
    }
    Update([&](Schedule& schedule) { schedule.monthDays.set(day, enable); });
}

void DirectorImpl::QueryWeekDays(std::vector<std::int32_t>& days) {
    const Schedule schedule = Current();
    days.assign(Schedule::WeekDays, 0);
    for (std::size_t day = 0; day < Schedule::WeekDays; ++day) days[day] = schedule.weekDays[day] ? 1 : 0;
}

void DirectorImpl::QueryMonthDays(std::vector<std::int32_t>& days) {
    const Schedule schedule = Current();
    days.assign(Schedule::MonthDays, 0);
    for (std::size_t day = 0; day < Schedule::MonthDays; ++day) days[day] = schedule.monthDays[day] ? 1 : 0;
}

void DirectorImpl::Run() {
    boost::unique_lock<boost::mutex> lock(mutex_);
    bool firstTry = true;
    while (!stopping_) {
        // The lock is held only to copy the schedule and to wait on `changed_` (which releases it): every setter and
        // getter gets it at once, whatever the worker computes.
        const Schedule schedule = schedule_;
        const boost::posix_time::ptime after = after_;
        const std::uint64_t version = version_;
        const TimeHelper::Clock::WallTime wallNow = clock_->Now();
        lock.unlock();
        const boost::posix_time::ptime local = TimeHelper::ToLocalTime(*clock_, wallNow);
        const boost::posix_time::ptime now = TimeHelper::WholeSeconds(local);
        const boost::posix_time::ptime due = NextScan(schedule, after);
        const bool startNow = !due.is_special() && now >= due;
        // The wall-clock moment as far from now as the local due time, at most an hour on: the clock may be set, or
        // the zone's offset change, while the worker waits, and the wall-clock wait looks again every second, so a
        // due scan starts at most a second late. The cut keeps the sum within the clock's count for any due time.
        TimeHelper::Clock::WallTime deadline =
            due.is_special() ? TimeHelper::Clock::WallTime::max()
                             : wallNow + std::chrono::microseconds(WaitFor(local, due).total_microseconds());
        lock.lock();
        // A change made while the worker computed is looked at first: it may have moved the scan or switched it off.
        if (stopping_ || version != version_) continue;
        if (startNow) {
            // However late the worker comes (a suspended machine, a clock set forward), one scan starts; one that
            // still waits for the scanner is that one.
            after_ = now;
            if (!pending_) firstTry = true;
            pending_ = schedule.scanType;
            retryAt_ = wallNow;
        }
        if (pending_ && wallNow >= retryAt_) {
            const CorvaneCommon::ScanType::Enum scanType = *pending_;
            lock.unlock();
            const Outcome outcome = StartScheduledScan(scanType, firstTry);
            lock.lock();
            firstTry = false;
            if (outcome == Outcome::Busy && pending_) {
                retryAt_ = clock_->Now() + RetryInterval;
            } else {
                pending_.reset();
            }
            continue;
        }
        if (pending_) deadline = std::min(deadline, retryAt_);
        clock_->WaitUntil(lock, changed_, deadline);
    }
}

DirectorImpl::Outcome DirectorImpl::StartScheduledScan(CorvaneCommon::ScanType::Enum scanType, bool firstTry) {
    try {
        const boost::intrusive_ptr<CorvaneScanner::IDirector> director = parameters_ ? parameters_->Scanner() : nullptr;
        const boost::intrusive_ptr<CorvaneScanner::IScanner> scanner = director ? director->Scanner() : nullptr;
        if (!scanner) {
            CORVANE_LOG(Component, Logger::LevelError, L"No scanner. The scheduled scan is skipped");
            return Outcome::Failed;
        }
        // A scan or clean that runs and does not give way (an administrator's, the service's) holds the schedule's
        // until it ends: the scheduled one waits for it. A user's scan that gives way is stopped for it. Results
        // nobody has acted on yet hold nothing: they stay listed and cleanable, and a user who leaves them must not
        // stop the machine's scheduled scans.
        const CorvaneScanner::State::Enum state = director->CurrentState();
        const bool busy = CorvaneScanner::State::Running(state) && !scanner->GivesWay();
        if (!busy) {
            CORVANE_LOG(Component, Logger::LevelInfo,
                        L"Start scheduled scan. Scan type: " << static_cast<std::int32_t>(scanType));
            // No program asked for this scan: the process id that goes with its engine calls is 0.
            if (scanner->TakeOver(CorvaneCommon::ScanMode::Automatic, scanType, 0, CorvaneScanner::ServiceOwner))
                return Outcome::Started;
        }
        if (firstTry)
            CORVANE_LOG(
                Component, Logger::LevelInfo,
                L"Scanner is not idle. The scheduled scan waits for it. State: " << static_cast<std::int32_t>(state));
        return Outcome::Busy;
    } catch (...) {
        CORVANE_LOG(Component, Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return Outcome::Failed;
    }
}

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
