#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneRealTimeProtectionHistory/IDirector.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneRealTimeProtection {

// What the kernel fills before it asks for the director. Real-time protection refuses to start
// without the anti-malware engine; the ignore list and the history may be empty.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;

    virtual boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const = 0;
    virtual void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneIgnoreList::IDirector> IgnoreList() const = 0;
    virtual void IgnoreList(const boost::intrusive_ptr<CorvaneIgnoreList::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> RealTimeProtectionHistory() const = 0;
    virtual void RealTimeProtectionHistory(
        const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director) = 0;
};

}  // namespace CorvaneRealTimeProtection
