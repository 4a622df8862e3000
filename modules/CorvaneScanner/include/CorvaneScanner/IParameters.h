#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiRootkitEngine/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneHalvenet/IDirector.h"
#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneScannerHistory/IDirector.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneScanner {

// What the kernel fills before it asks for the director. The scanner refuses to start without the
// anti-malware engine or the scan history; every other collaborator may be empty.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger (it keeps only a weak reference); an empty pointer leaves it
    // silent.
    virtual void Logger(const boost::shared_ptr<Logger::ILogger>& logger) = 0;

    virtual boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const = 0;
    virtual void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> AntiRootkitEngine() const = 0;
    virtual void AntiRootkitEngine(const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneIgnoreList::IDirector> IgnoreList() const = 0;
    virtual void IgnoreList(const boost::intrusive_ptr<CorvaneIgnoreList::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneScannerHistory::IDirector> ScannerHistory() const = 0;
    virtual void ScannerHistory(const boost::intrusive_ptr<CorvaneScannerHistory::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneHalvenet::IDirector> Halvenet() const = 0;
    virtual void Halvenet(const boost::intrusive_ptr<CorvaneHalvenet::IDirector>& director) = 0;

    virtual boost::intrusive_ptr<CorvaneQuarantine::IDirector> Quarantine() const = 0;
    virtual void Quarantine(const boost::intrusive_ptr<CorvaneQuarantine::IDirector>& director) = 0;
};

}  // namespace CorvaneScanner
