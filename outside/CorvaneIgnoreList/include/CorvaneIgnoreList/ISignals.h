#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneIgnoreList {

// What the ignore list announces after each change. Each operation connects a slot at the back of its signal and
// returns the connection. Slots run synchronously on the thread that made the change, after the change is
// stored and with no lock of the list held, so a slot may read the list again.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::function<void(const std::vector<ExcludeExtension>& entries)> ExtensionsSlot;
    typedef boost::function<void(const std::vector<ExcludePath>& entries)> PathsSlot;

    // The entries that were added, with the ids the list gave them (the only place a caller learns them).
    virtual boost::signals2::connection ExcludeExtensionsAdded(const ExtensionsSlot& slot) = 0;
    // The entries that were deleted, as they were stored.
    virtual boost::signals2::connection ExcludeExtensionsDeleted(const ExtensionsSlot& slot) = 0;
    virtual boost::signals2::connection ExcludeExtensionsCleared(const boost::function<void()>& slot) = 0;
    virtual boost::signals2::connection ExcludePathsAdded(const PathsSlot& slot) = 0;
    virtual boost::signals2::connection ExcludePathsDeleted(const PathsSlot& slot) = 0;
    virtual boost::signals2::connection ExcludePathsCleared(const boost::function<void()>& slot) = 0;
};

}  // namespace CorvaneIgnoreList
