#pragma once

#include "Schedule.h"
#include "sqlitepp/session.h"

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/filesystem/path.hpp>

namespace CorvaneScannerScheduler {
namespace Detail {

// The schedule's row in "ScannerScheduler.db" in the data folder's Options. Not thread-safe: the director calls
// it under its own lock.
class ScheduleStore {
  public:
    // Opens (creating when missing) the file and its tables. The first store opened without a first-made day
    // records `today` as that day; a file written before the day was kept gets it on its first open, and its
    // stored schedule reads as before. Throws ExceptionHelper::Exception with the path and SQLite's message when
    // the file cannot be used; it is then left as it was.
    ScheduleStore(const boost::filesystem::path& path, const boost::gregorian::date& today);

    static boost::filesystem::path DefaultPath();

    // The first-run schedule of this store: at 12:00 of its first-made day.
    Schedule FirstRun() const;
    // The stored schedule, or the first-run one when none is stored. A stored value the module does not know
    // (damaged or from elsewhere) is logged and replaced by its first-run value; the row stays until the next
    // save.
    Schedule Load();
    // Throws sqlitepp::exception when the row cannot be written.
    void Save(const Schedule& schedule);

  private:
    // Reads the recorded first-made day; records `today` when there is none or it is unreadable (logged).
    boost::gregorian::date FirstMadeDay(const boost::gregorian::date& today);

    sqlitepp::session session_;
    boost::gregorian::date firstMade_;
};

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
