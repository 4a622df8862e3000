/*
 * Lowers the calling thread's priority through ProcessHelper; a non-zero result goes to the log,
 * and the caller is told nothing of it.
 */
#include "ThreadPriority.h"

#include "Log.h"
#include "ProcessHelper/ThreadPriority.h"

namespace CorvaneScanner {
namespace Detail {

void SetThreadPriority() {
    if (const int error = ProcessHelper::SetLowestThreadPriority())
        CORVANE_SCANNER_LOG(ScannerFunction, "SetThreadPriority", Logger::LevelError,
                            L"Couldn't set thread priority. Error: " << error);
}

}  // namespace Detail
}  // namespace CorvaneScanner
