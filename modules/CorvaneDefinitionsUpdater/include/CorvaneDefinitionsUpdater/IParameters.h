#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneDefinitionsUpdater {

// What the kernel fills before it asks for the director. The module has no collaborators.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;
};

}  // namespace CorvaneDefinitionsUpdater
