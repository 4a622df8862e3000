#pragma once

#include "Schedule.h"
#include "sqlitepp/session.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneScannerScheduler {
namespace Detail {

// The schedule's row in "ScannerScheduler.db" in the data folder's Options. Not thread-safe: the director calls
// it under its own lock.
class ScheduleStore {
  public:
    // Opens (creating when missing) the file and its table. Throws ExceptionHelper::Exception with the path and
    // SQLite's message when the file cannot be used; it is then left as it was.
    explicit ScheduleStore(const boost::filesystem::path& path);

    static boost::filesystem::path DefaultPath();

    // The stored schedule, or the first-run one when none is stored. A stored value the module does not know
    // (damaged or from elsewhere) is logged and replaced by its first-run value; the row stays until the next
    // save.
    Schedule Load();
    // Throws sqlitepp::exception when the row cannot be written.
    void Save(const Schedule& schedule);

  private:
    sqlitepp::session session_;
};

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
