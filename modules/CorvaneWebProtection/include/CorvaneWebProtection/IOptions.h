#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneWebProtection {

// The module's feature switches, kept in WebProtection.db and read from it on every call. Every successful write
// raises the switch's signal on ISignals with the written value, also when the value did not change; a failed
// write raises nothing and throws CorvaneCommon::StoreWriteFailed, naming the setting and the reason (the resets
// stop at the first). While web protection as a whole is off, every feature reads false without its stored value
// changing. Any thread.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    virtual void WebProtectionEnable(bool value) = 0;
    virtual bool WebProtectionEnabled() = 0;
    virtual void PhishingDetectionEnable(bool value) = 0;
    virtual bool PhishingDetectionEnabled() = 0;
    virtual void AdultContentDetectionEnable(bool value) = 0;
    virtual bool AdultContentDetectionEnabled() = 0;
    // The stored adult-content switch, whatever the web protection switch says.
    virtual bool AdultContentDetectionIgnoreWebProtectionEnabled() = 0;
    virtual void MalwareUrlsDetectionEnable(bool value) = 0;
    virtual bool MalwareUrlsDetectionEnabled() = 0;
    virtual void MalwareScannerEnable(bool value) = 0;
    virtual bool MalwareScannerEnabled() = 0;
    // The user-interface language (0 English ... 21 Thai; any other value English) of the block page.
    virtual void CurrentLocale(std::int32_t locale) = 0;
    // Web protection, phishing filtering, the malware scanner and the URL check on, in this order.
    virtual void ResetWebProtection() = 0;
    // Web protection on, then adult-content filtering off.
    virtual void ResetAdultContentDetection() = 0;
};

typedef boost::intrusive_ptr<IOptions> IOptionsPtr;

}  // namespace CorvaneWebProtection
