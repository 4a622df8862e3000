#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneEmailProtection {

// What the kernel fills before it asks for the director. E-mail protection refuses to start without
// the anti-malware engine or the anti-spam engine.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;

    virtual boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpam() const = 0;
    virtual void AntiSpam(const boost::intrusive_ptr<CorvaneAntiSpam::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const = 0;
    virtual void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) = 0;
};

}  // namespace CorvaneEmailProtection
