#pragma once

#include "CorvaneWebProtection/ISignals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneWebProtection {
namespace Detail {

// The module's twelve signals. Within the module the raising side (the options' setters, the director's handlers
// of the parental-control signals) calls the members directly; each signal carries its own mutex.
template <class Interface>
class SignalsImpl : public Interface {
  public:
    boost::signals2::connection Enabled(const typename Interface::EnabledSlot& slot) override {
        return enabled.connect(slot);
    }
    boost::signals2::connection PhishingDetectionEnabled(const typename Interface::EnabledSlot& slot) override {
        return phishingDetectionEnabled.connect(slot);
    }
    boost::signals2::connection AdultContentDetectionEnabled(const typename Interface::EnabledSlot& slot) override {
        return adultContentDetectionEnabled.connect(slot);
    }
    boost::signals2::connection MalwareScannerEnabled(const typename Interface::EnabledSlot& slot) override {
        return malwareScannerEnabled.connect(slot);
    }
    boost::signals2::connection MalwareUrlsDetectionEnabled(const typename Interface::EnabledSlot& slot) override {
        return malwareUrlsDetectionEnabled.connect(slot);
    }
    boost::signals2::connection CurrentPresetChanged(const typename Interface::PresetSlot& slot) override {
        return currentPresetChanged.connect(slot);
    }
    boost::signals2::connection PresetAdded(const typename Interface::PresetSlot& slot) override {
        return presetAdded.connect(slot);
    }
    boost::signals2::connection PresetRemoved(const typename Interface::PresetSlot& slot) override {
        return presetRemoved.connect(slot);
    }
    boost::signals2::connection PresetUpdated(const typename Interface::PresetSlot& slot) override {
        return presetUpdated.connect(slot);
    }
    boost::signals2::connection ExcludeUrlsAdded(const typename Interface::ExcludeUrlsAddedSlot& slot) override {
        return excludeUrlsAdded.connect(slot);
    }
    boost::signals2::connection ExcludeUrlsDeleted(const typename Interface::ExcludeUrlsDeletedSlot& slot) override {
        return excludeUrlsDeleted.connect(slot);
    }
    boost::signals2::connection ExcludeUrlsCleared(const typename Interface::PresetSlot& slot) override {
        return excludeUrlsCleared.connect(slot);
    }

    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<void(bool)> phishingDetectionEnabled;
    boost::signals2::signal<void(bool)> adultContentDetectionEnabled;
    boost::signals2::signal<void(bool)> malwareScannerEnabled;
    boost::signals2::signal<void(bool)> malwareUrlsDetectionEnabled;
    boost::signals2::signal<void(const std::wstring&)> currentPresetChanged;
    boost::signals2::signal<void(const std::wstring&)> presetAdded;
    boost::signals2::signal<void(const std::wstring&)> presetRemoved;
    boost::signals2::signal<void(const std::wstring&)> presetUpdated;
    boost::signals2::signal<void(const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>&)>
        excludeUrlsAdded;
    boost::signals2::signal<void(const std::wstring&, const std::vector<std::uint64_t>&)> excludeUrlsDeleted;
    boost::signals2::signal<void(const std::wstring&)> excludeUrlsCleared;
};

typedef SignalsImpl<ISignals> Signals;

}  // namespace Detail
}  // namespace CorvaneWebProtection
