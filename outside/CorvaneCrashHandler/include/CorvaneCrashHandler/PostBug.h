#pragma once

#include "CorvaneCommon/Visibility.h"

#include <signal.h>

#include <string>

namespace CorvaneCrashHandler {

// What the crash filter knows about the fault that ends the process: the signal, its information and the
// interrupted thread's context (a ucontext_t).
struct ExceptionPointers {
    int signalNumber = 0;
    const siginfo_t* signalInformation = nullptr;
    const void* context = nullptr;
};

// The export "PostBug" of the crash-handler library ("CorvaneCrashHandler.dll"): writes one crash report for
// the application into the CrashDumps folder of the suite's folder in the user's own state folder (its missing levels
// made, 0700), or, for the service ("Corvane11Service"), of the data folder. It runs inside a signal handler, so
// it allocates nothing and takes no lock; everything it needs beyond the arguments is made when the library is
// loaded. True when the report was written.
typedef bool PostBugFunction(const std::wstring& applicationId, ExceptionPointers* exceptionPointers);

}  // namespace CorvaneCrashHandler
