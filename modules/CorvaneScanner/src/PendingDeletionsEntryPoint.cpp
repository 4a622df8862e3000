#include "CorvaneCommon/Visibility.h"
#include "Logger/LoggerHolder.h"
#include "PendingDeletions.h"

// The start step on its own, for a host that runs it before it creates any module: files the cleaner could not
// delete during the last run are deleted now. It needs neither the engine nor any other module. The module's own
// creation (CreateDirector) runs the same step. Never throws.
CORVANE_EXPORT void DeletePendingFiles(const boost::shared_ptr<Logger::ILogger>& logger) {
    if (logger) Logger::LoggerHolder::Instance().Set(logger);
    CorvaneScanner::Detail::PendingDeletions::DeleteScheduledAtStart();
}
