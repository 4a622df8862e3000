#pragma once

#include "CorvaneApplicationUpdater/IComponents.h"
#include "CorvaneApplicationUpdater/ISignals.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace CorvaneApplicationUpdater {

// The application updater. It runs two workers: the version check that CheckForNewVersion starts, and the one
// it starts itself when it is created. Each stop only asks its worker to end; each join waits for it, and does
// nothing when that worker does not run.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The same object at every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;

    // Starts the version check and returns at once; refused (logged) while a check runs.
    virtual void CheckForNewVersion() = 0;

    // The version-check worker.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // The worker started when the module was created.
    virtual void StopScheduler() = 0;
    virtual void JoinScheduler() = 0;

    // What the last check that found an update stored: its components and update address; null and an empty
    // address until a check found one. A later check that finds nothing leaves them as they are.
    virtual void UpdateInfo(boost::intrusive_ptr<IComponents>& components, std::wstring& url) = 0;
    // Whether that check asked for a forced update.
    virtual bool ForceUpdate() = 0;

    // Whether the last check that ended reached the update services and read their answer, whatever it
    // offered. An in-process caller reads it after Join to tell "no update" from "could not check".
    virtual bool LastCheckCompleted() = 0;
};

}  // namespace CorvaneApplicationUpdater
