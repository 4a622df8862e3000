#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/IDirector.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneScannerScheduler {

// What the kernel fills before it asks for the director: the scanner that scheduled scans run on,
// which may be empty.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;

    virtual boost::intrusive_ptr<CorvaneScanner::IDirector> Scanner() const = 0;
    virtual void Scanner(const boost::intrusive_ptr<CorvaneScanner::IDirector>& director) = 0;
};

}  // namespace CorvaneScannerScheduler
