#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneRealTimeProtection/IOptions.h"
#include "CorvaneRealTimeProtection/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneRealTimeProtection {

// Real-time protection. The scan settings below are stored in the module's settings and applied.
//
// The operations the kernel called first keep their places; the getters follow them.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Each setter stores the value, applies it to the next object scanned on access and raises its signal; a value
    // that cannot be stored changes nothing, raises nothing and throws CorvaneCommon::StoreWriteFailed.
    virtual void SmartScan(bool enable) = 0;
    virtual void DeepScan(bool enable) = 0;
    virtual void ScanEmails(bool enable) = 0;
    virtual void ScanBootSectors(bool enable) = 0;
    virtual void ScanArchivedFiles(bool enable) = 0;
    // Stored and signalled as given; the getter answers only Disinfect or QuarMove.
    virtual void ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) = 0;
    // Stop asks the workers to end and returns at once; Join waits until they have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // The stored values, read afresh on every call; a missing or unreadable value answers its default (smart
    // scan on, the rest off).
    virtual bool ScanArchivedFiles() = 0;
    virtual bool ScanEmails() = 0;
    virtual bool DeepScan() = 0;
    virtual bool SmartScan() = 0;
    virtual bool ScanBootSectors() = 0;
    // Disinfect when nothing is stored, QuarMove when the settings cannot be read.
    virtual CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction() = 0;
};

}  // namespace CorvaneRealTimeProtection
