#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/ExcludeUrl.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/slot.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneParentalControl {

// The module's seven change events, each raised once after the change is stored, on the thread that made it. Each
// operation appends a slot and returns its connection.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::signals2::slot<void(const std::wstring&)> PresetSlot;
    typedef boost::signals2::slot<void(const std::wstring&, const std::vector<ExcludeUrl>&)> ExcludeUrlsAddedSlot;
    typedef boost::signals2::slot<void(const std::wstring&, const std::vector<std::uint64_t>&)> ExcludeUrlsDeletedSlot;

    virtual boost::signals2::connection CurrentPresetChanged(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection PresetAdded(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection PresetRemoved(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection PresetUpdated(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection ExcludeUrlsAdded(const ExcludeUrlsAddedSlot& slot) = 0;
    virtual boost::signals2::connection ExcludeUrlsDeleted(const ExcludeUrlsDeletedSlot& slot) = 0;
    virtual boost::signals2::connection ExcludeUrlsCleared(const PresetSlot& slot) = 0;
};

typedef boost::intrusive_ptr<ISignals> ISignalsPtr;

}  // namespace CorvaneParentalControl
