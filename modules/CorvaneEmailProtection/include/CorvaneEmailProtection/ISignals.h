#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneEmailProtection/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneEmailProtection {

// E-mail protection's signals. Each operation connects the handler at the back of its signal and returns the
// connection. Handlers run on the thread that made the change.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Each setting's (CorvaneEmailProtection/Settings.h), named after its Announce, with the new value: Enabled by
    // the options' EmailProtectionEnable and Reset, AggresivityLevelChanged the anti-spam engine's own signal (a
    // handler connected here is connected there).
    CORVANE_EMAILPROTECTION_SETTINGS(CORVANE_SETTING_SIGNALS, _)
    // The safe list's changes: the new element's row id, the ids handled by one removal (also those that matched
    // no element), the id of the element changed, and a cleared list.
    virtual boost::signals2::connection WhiteListElementAdded(
        const boost::function<void(std::uint64_t id)>& handler) = 0;
    virtual boost::signals2::connection WhiteListElementsRemoved(
        const boost::function<void(const std::vector<std::uint64_t>& ids)>& handler) = 0;
    virtual boost::signals2::connection WhiteListElementUpdated(
        const boost::function<void(std::uint64_t id)>& handler) = 0;
    virtual boost::signals2::connection WhiteListCleared(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneEmailProtection
