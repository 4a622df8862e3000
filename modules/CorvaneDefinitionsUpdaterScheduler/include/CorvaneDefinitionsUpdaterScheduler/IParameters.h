#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdater/IDirector.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneDefinitionsUpdaterScheduler {

// What the kernel fills before it asks for the director. The scheduler refuses to start without the
// updater it drives.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;

    virtual boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> DefinitionsUpdater() const = 0;
    virtual void DefinitionsUpdater(const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector>& director) = 0;
};

}  // namespace CorvaneDefinitionsUpdaterScheduler
