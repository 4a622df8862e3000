#pragma once

#include "CorvaneCommon/Visibility.h"

namespace RCF {

// Keeps the framework initialised while it lives. The framework needs no process-wide set-up (it installs no
// signal handlers: every send uses MSG_NOSIGNAL), so this only counts its holders; programs keep one as the
// system's connection classes do.
class CORVANE_VISIBLE RcfInitDeinit {
  public:
    explicit RcfInitDeinit(const void* configuration = nullptr);
    ~RcfInitDeinit();
    RcfInitDeinit(const RcfInitDeinit&) = delete;
    RcfInitDeinit& operator=(const RcfInitDeinit&) = delete;

    static bool isInitialized();
};

}  // namespace RCF
