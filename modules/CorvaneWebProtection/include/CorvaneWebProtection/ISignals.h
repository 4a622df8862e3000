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

namespace CorvaneWebProtection {

// The module's events: five feature switches (raised by IOptions after every successful write) and the seven
// parental-control preset and excluded-URL changes, passed on as the parental-control module raised them. Each
// operation appends a slot and returns its connection. Slots run synchronously on the thread that made the
// change, in connection order; connecting is allowed from any thread.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::signals2::slot<void(bool)> EnabledSlot;
    typedef boost::signals2::slot<void(const std::wstring&)> PresetSlot;
    typedef boost::signals2::slot<void(const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>&)>
        ExcludeUrlsAddedSlot;
    typedef boost::signals2::slot<void(const std::wstring&, const std::vector<std::uint64_t>&)> ExcludeUrlsDeletedSlot;

    virtual boost::signals2::connection Enabled(const EnabledSlot& slot) = 0;
    virtual boost::signals2::connection PhishingDetectionEnabled(const EnabledSlot& slot) = 0;
    virtual boost::signals2::connection AdultContentDetectionEnabled(const EnabledSlot& slot) = 0;
    virtual boost::signals2::connection MalwareScannerEnabled(const EnabledSlot& slot) = 0;
    virtual boost::signals2::connection MalwareUrlsDetectionEnabled(const EnabledSlot& slot) = 0;
    virtual boost::signals2::connection CurrentPresetChanged(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection PresetAdded(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection PresetRemoved(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection PresetUpdated(const PresetSlot& slot) = 0;
    virtual boost::signals2::connection ExcludeUrlsAdded(const ExcludeUrlsAddedSlot& slot) = 0;
    virtual boost::signals2::connection ExcludeUrlsDeleted(const ExcludeUrlsDeletedSlot& slot) = 0;
    virtual boost::signals2::connection ExcludeUrlsCleared(const PresetSlot& slot) = 0;
};

typedef boost::intrusive_ptr<ISignals> ISignalsPtr;

}  // namespace CorvaneWebProtection
