#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneRealTimeProtection/IOptions.h"
#include "CorvaneRealTimeProtection/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneRealTimeProtection {

// Real-time protection. The scan settings below are stored in the module's settings and applied.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    virtual void SmartScan(bool enable) = 0;
    virtual void DeepScan(bool enable) = 0;
    virtual void ScanEmails(bool enable) = 0;
    virtual void ScanBootSectors(bool enable) = 0;
    virtual void ScanArchivedFiles(bool enable) = 0;
    virtual void ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) = 0;
    // Stop asks the workers to end and returns at once; Join waits until they have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneRealTimeProtection
