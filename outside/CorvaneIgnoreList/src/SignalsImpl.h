/*
 * Holds the boost signals through which the lists announce their changes. Listeners see the object
 * as `ISignals` and can only connect; the lists hold the concrete class and call the public signal
 * members themselves. The returned connection does not disconnect on destruction, so a slot that
 * captures an object needs a scoped connection or an explicit disconnect before that object goes.
 */
#pragma once

#include "CorvaneIgnoreList/ISignals.h"

#include <boost/signals2/signal.hpp>

#include <vector>

namespace CorvaneIgnoreList {
namespace Detail {

// The six signals of the list. boost::signals2 guards its slot lists itself, so connecting and raising may
// happen on any threads at once.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection ExcludeExtensionsAdded(const ExtensionsSlot& slot) override {
        return extensionsAdded.connect(slot);
    }
    boost::signals2::connection ExcludeExtensionsDeleted(const ExtensionsSlot& slot) override {
        return extensionsDeleted.connect(slot);
    }
    boost::signals2::connection ExcludeExtensionsCleared(const boost::function<void()>& slot) override {
        return extensionsCleared.connect(slot);
    }
    boost::signals2::connection ExcludePathsAdded(const PathsSlot& slot) override { return pathsAdded.connect(slot); }
    boost::signals2::connection ExcludePathsDeleted(const PathsSlot& slot) override {
        return pathsDeleted.connect(slot);
    }
    boost::signals2::connection ExcludePathsCleared(const boost::function<void()>& slot) override {
        return pathsCleared.connect(slot);
    }

    // Public because `ExcludeListImpl` raises them directly. The entries are passed by reference,
    // so a slot that needs them later must copy them.
    boost::signals2::signal<void(const std::vector<ExcludeExtension>&)> extensionsAdded;
    boost::signals2::signal<void(const std::vector<ExcludeExtension>&)> extensionsDeleted;
    boost::signals2::signal<void()> extensionsCleared;
    boost::signals2::signal<void(const std::vector<ExcludePath>&)> pathsAdded;
    boost::signals2::signal<void(const std::vector<ExcludePath>&)> pathsDeleted;
    boost::signals2::signal<void()> pathsCleared;
};

}  // namespace Detail
}  // namespace CorvaneIgnoreList
