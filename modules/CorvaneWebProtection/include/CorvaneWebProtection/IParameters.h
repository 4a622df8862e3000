#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/IDirector.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneWebProtection {

// What the kernel fills before it asks for the director. Web protection starts without any of them
// and reports their absence only when a scan needs them.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;

    virtual boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const = 0;
    virtual void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishing() const = 0;
    virtual void AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() const = 0;
    virtual void ParentalControl(const boost::intrusive_ptr<CorvaneParentalControl::IDirector>& director) = 0;
};

}  // namespace CorvaneWebProtection
