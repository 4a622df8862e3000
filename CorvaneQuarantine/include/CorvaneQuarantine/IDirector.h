#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneQuarantine {

// The quarantine. It owns the store whose handle the anti-malware engine receives, so the engine must be gone
// before the quarantine director is destroyed.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Deletes every record on a worker and returns at once; the argument goes to the store unchanged. Does
    // nothing while another quarantine job runs. Never raises.
    virtual void DeleteAllRecords(std::uint32_t flags) = 0;
    // The opened store, still owned by this director; null (and logged) when there is none.
    virtual void* Handle() = 0;
    // Stop asks the workers to end and returns at once; Join waits until they have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneQuarantine
