#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneRealTimeProtection {

// Real-time protection's stored settings. Each setter stores the value and applies it.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    virtual bool Enabled() = 0;
    virtual void Enable(bool enable) = 0;
    virtual void ScanNetworkFiles(bool scan) = 0;
    virtual void MaxFileSize(std::uint64_t size) = 0;
};

}  // namespace CorvaneRealTimeProtection
