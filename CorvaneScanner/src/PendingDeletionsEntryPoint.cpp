#include "CorvaneCommon/Visibility.h"
#include "Logger/LoggerHolder.h"
#include "PendingDeletions.h"

// The service's start calls this once, before it creates any module: files the cleaner could not delete during the
// last run are deleted now, when nothing of the suite holds them yet. It needs neither the engine nor any other
// module, so it also runs when the scanner module cannot be made. Never throws.
CORVANE_EXPORT void DeletePendingFiles(const boost::shared_ptr<Logger::ILogger>& logger) {
    if (logger) Logger::LoggerHolder::Instance().Set(logger);
    try {
        CorvaneScanner::Detail::PendingDeletions().DeleteScheduled();
    } catch (...) {
        // The list's own failures are logged inside; nothing else may reach the kernel's start.
    }
}
