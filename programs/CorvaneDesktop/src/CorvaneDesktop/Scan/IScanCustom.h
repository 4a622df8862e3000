#pragma once

#include "CorvaneDesktop/Shell/ISettingControls.h"
#include "CorvaneScanner/ScanPath.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IScanCustomBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanCustomBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ScanComputerClick(const Slot& slot) = 0;
    virtual boost::signals2::connection BackClick(const Slot& slot) = 0;
    virtual boost::signals2::connection AddClick(const Slot& slot) = 0;
    virtual boost::signals2::connection RemoveClick(const Slot& slot) = 0;
    virtual boost::signals2::connection StartScanClick(const Slot& slot) = 0;
};

// Page "ScanCustom": the custom scan's options, each a check box of the page bound to its row of the scanner's table
// (ISettingControls), and its paths in a paged table whose check marks the view keeps. A scan can start while the
// table shows a path or an option that scans the machine itself is on.
class IScanCustom : public IScanCustomBase, public ISettingControls {
  public:
    // Writes the number of paths through the pointer.
    typedef boost::function<void(std::uint64_t*)> CountSlot;
    // Fills the vector with at most count paths from the zero-based position offset.
    typedef boost::function<void(std::vector<CorvaneScanner::ScanPath>*, std::uint64_t, std::uint64_t)> PathsSlot;

    virtual boost::signals2::connection PathsCountRequest(const CountSlot& slot) = 0;
    virtual boost::signals2::connection PathsRequest(const PathsSlot& slot) = 0;
    // Forget the check marks of these paths, or of all, and draw the table again.
    virtual void ScanPathsDeleted(const std::vector<std::uint64_t>& ids) = 0;
    virtual void ScanPathsCleared() = 0;
    // Appends the ids of the checked paths.
    virtual void GetSelectedPath(std::vector<std::uint64_t>& ids) = 0;
    virtual void RefreshTable() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
