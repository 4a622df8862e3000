#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneRealTimeProtection/IOptions.h"
#include "CorvaneRealTimeProtection/ISignals.h"
#include "CorvaneRealTimeProtection/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneRealTimeProtection {

// Real-time protection. Its settings are the rows of CorvaneRealTimeProtection/Settings.h, a getter and a setter each
// here (in row order). Each setter stores the value, applies it to the next object scanned on access and raises its
// signal; a value that cannot be stored changes nothing, raises nothing and throws CorvaneCommon::StoreWriteFailed.
// The getters read the stored values afresh on every call; a missing or unreadable value answers its default.
//
// The operations the kernel called first keep their places; the settings follow them.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Stop asks the workers to end and returns at once; Join waits until they have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
};

}  // namespace CorvaneRealTimeProtection
