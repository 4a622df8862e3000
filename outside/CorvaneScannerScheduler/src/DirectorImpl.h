#pragma once

#include "CorvaneScannerScheduler/IDirector.h"
#include "CorvaneScannerScheduler/IParameters.h"
#include "Schedule.h"
#include "ScheduleStore.h"
#include "SignalsImpl.h"
#include "TimeHelper/Clock.h"

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace CorvaneScannerScheduler {
namespace Detail {

// The scan scheduler: the schedule, kept in its store, and the worker that starts the scheduled scan when it
// falls due.
//
// Threads: the setters and getters run on any thread. The constructor starts the worker; Stop asks it to end,
// Join and the destructor join it. `mutex_` guards `schedule_`, `store_`, `after_`, `version_`, `pending_`,
// `retryAt_` and `stopping_`; the worker waits on `changed_`, which every change and Stop notify. No lock is held
// while a signal is raised, the scanner is called or the worker works out the next scan (it copies the schedule and
// looks again when `version_` moved meanwhile).
class DirectorImpl : public IDirector {
  public:
    // The schedule in the data folder's Options, on the system clock.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);
    // Throws ExceptionHelper::Exception when the store cannot be used.
    DirectorImpl(boost::intrusive_ptr<IParameters> parameters, boost::shared_ptr<const TimeHelper::Clock> clock,
                 const boost::filesystem::path& path);
    ~DirectorImpl() override;

    void Reset() override;
    void Stop() override;
    void Join() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    void Enable(bool enable) override;
    bool Enabled() override;
    CorvaneScannerScheduler::Period::Enum Period() override;
    void Period(CorvaneScannerScheduler::Period::Enum period) override;
    CorvaneCommon::ScanType::Enum ScanType() override;
    void ScanType(CorvaneCommon::ScanType::Enum scanType) override;
    boost::posix_time::ptime ScanTime() override;
    void ScanTime(const boost::posix_time::ptime& scanTime) override;
    void EnableWeekDay(std::uint64_t day, bool enable) override;
    void EnableMonthDay(std::uint64_t day, bool enable) override;
    void QueryWeekDays(std::vector<std::int32_t>& days) override;
    void QueryMonthDays(std::vector<std::int32_t>& days) override;

  private:
    // Applies `change` to a copy of the schedule; when it changed something, stores the copy, makes it the
    // schedule, wakes the worker and raises the signal of every setting it changed. Nothing changes when the
    // store refuses (logged).
    void Update(const boost::function<void(Schedule&)>& change);
    Schedule Current();
    // Raises the signal of every setting that differs between the two schedules.
    void Announce(const Schedule& before, const Schedule& after);

    void Run();
    // Whether the scan started, is to be tried again (a scan or clean that does not give way holds the scanner),
    // or cannot start at all (no scanner; a start that failed, logged).
    enum class Outcome { Started, Busy, Failed };
    Outcome StartScheduledScan(CorvaneCommon::ScanType::Enum scanType, bool firstTry);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    boost::mutex mutex_;
    boost::condition_variable changed_;
    ScheduleStore store_;
    Schedule schedule_;
    // The next scan is the first one due strictly after this time: the start, the last change or the last scan
    // started, so a scan that fell due before is never started again or made up.
    boost::posix_time::ptime after_;
    // Counts the changes of the schedule.
    std::uint64_t version_ = 0;
    // The scheduled scan that fell due and found the scanner busy, tried again at `retryAt_` until it starts; a
    // schedule switched off drops it. However many fall due meanwhile, one waits.
    std::optional<CorvaneCommon::ScanType::Enum> pending_;
    TimeHelper::Clock::WallTime retryAt_;
    bool stopping_ = false;
    boost::thread worker_;
};

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
