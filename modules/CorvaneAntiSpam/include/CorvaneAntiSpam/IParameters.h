#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneAntiSpam {

// What the kernel fills before it asks for the director.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;

    // Empty until the setter ran: the module then reads its current location itself.
    virtual boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> DefinitionsLocation() const = 0;
    virtual void DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::Enum location) = 0;
};

}  // namespace CorvaneAntiSpam
