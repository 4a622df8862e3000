#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/ICleaner.h"
#include "CorvaneScanner/IScanner.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneScanner {

// The scanner module.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The handler runs on the version-check thread each time it finds the definitions out of date.
    virtual boost::signals2::connection ConnectDefinitionsOutOfDate(const boost::function<void()>& handler) = 0;
    // Back to the first-run state: idle, and the custom scan's options and paths cleared.
    virtual void Reset() = 0;
    // Starts the definitions version check on its own thread and returns at once.
    virtual void StartVersionCheck() = 0;
    // Once true, stays true for the director's life.
    virtual bool IsUpToDate() = 0;
    virtual boost::intrusive_ptr<IScanner> Scanner() = 0;
    virtual boost::intrusive_ptr<ICleaner> Cleaner() = 0;
};

}  // namespace CorvaneScanner
