/*
 * Joins the subscriber side of the change events to the side that raises them: the interface
 * methods only connect a slot, and the store calls the public signal members directly. Slots run
 * one after another on the thread that made the change, so a slow slot delays that caller.
 */
#pragma once

#include "CorvaneParentalControl/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneParentalControl {
namespace Detail {

// The seven change events. The module raises them through the members, after the change is stored; each signal
// carries its own mutex.
class SignalsImpl : public ISignals {
  public:
    // The returned connection does not disconnect when it is destroyed; a subscriber that may go
    // away first has to keep it in a scoped_connection.
    boost::signals2::connection CurrentPresetChanged(const PresetSlot& slot) override {
        return currentPresetChanged.connect(slot);
    }
    boost::signals2::connection PresetAdded(const PresetSlot& slot) override { return presetAdded.connect(slot); }
    boost::signals2::connection PresetRemoved(const PresetSlot& slot) override { return presetRemoved.connect(slot); }
    boost::signals2::connection PresetUpdated(const PresetSlot& slot) override { return presetUpdated.connect(slot); }
    boost::signals2::connection ExcludeUrlsAdded(const ExcludeUrlsAddedSlot& slot) override {
        return excludeUrlsAdded.connect(slot);
    }
    boost::signals2::connection ExcludeUrlsDeleted(const ExcludeUrlsDeletedSlot& slot) override {
        return excludeUrlsDeleted.connect(slot);
    }
    boost::signals2::connection ExcludeUrlsCleared(const PresetSlot& slot) override {
        return excludeUrlsCleared.connect(slot);
    }

    boost::signals2::signal<void(const std::wstring&)> currentPresetChanged;
    boost::signals2::signal<void(const std::wstring&)> presetAdded;
    boost::signals2::signal<void(const std::wstring&)> presetRemoved;
    boost::signals2::signal<void(const std::wstring&)> presetUpdated;
    // Carries the rows really inserted, with their new ids; addresses already in the list are left
    // out.
    boost::signals2::signal<void(const std::wstring&, const std::vector<ExcludeUrl>&)> excludeUrlsAdded;
    // Carries the ids really deleted, in the order the caller gave them.
    boost::signals2::signal<void(const std::wstring&, const std::vector<std::uint64_t>&)> excludeUrlsDeleted;
    boost::signals2::signal<void(const std::wstring&)> excludeUrlsCleared;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
