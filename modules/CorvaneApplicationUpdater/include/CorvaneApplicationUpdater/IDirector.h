#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneApplicationUpdater {

// The application updater. It runs two workers: the version check that CheckForNewVersion starts, and the one
// it starts itself when it is created. Each stop only asks its worker to end; each join waits for it, and does
// nothing when that worker does not run.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Starts the version check and returns at once.
    virtual void CheckForNewVersion() = 0;

    // The version-check worker.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // The worker started when the module was created.
    virtual void StopScheduler() = 0;
    virtual void JoinScheduler() = 0;
};

}  // namespace CorvaneApplicationUpdater
