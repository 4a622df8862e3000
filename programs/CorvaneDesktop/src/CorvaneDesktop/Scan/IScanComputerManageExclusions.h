#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IScanComputerManageExclusionsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanComputerManageExclusionsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ScanComputerClick(const Slot& slot) = 0;
    virtual boost::signals2::connection BackClick(const Slot& slot) = 0;
    virtual boost::signals2::connection AddPathClick(const Slot& slot) = 0;
    virtual boost::signals2::connection DeletePathClick(const Slot& slot) = 0;
    virtual boost::signals2::connection AddExtensionClick(const Slot& slot) = 0;
    virtual boost::signals2::connection DeleteExtensionClick(const Slot& slot) = 0;
};

// Page "ScanComputerManageExclusions": the excluded folders and file extensions, each list kept whole with its
// check marks in a store of the view. After every change the list's table is drawn again and each delete button
// is usable only while its list has a checked row.
class IScanComputerManageExclusions : public IScanComputerManageExclusionsBase, public IStandings {
  public:
    // Adding stops at the first entry whose id the list holds already.
    virtual void AddExtensions(const std::vector<CorvaneIgnoreList::ExcludeExtension>& extensions) = 0;
    virtual void DeleteExtensions(const std::vector<std::uint64_t>& ids) = 0;
    virtual void ClearExtensions() = 0;
    // Appends the ids of the checked rows.
    virtual void GetSelectedExtensions(std::vector<std::uint64_t>& ids) = 0;
    virtual void AddPaths(const std::vector<CorvaneIgnoreList::ExcludePath>& paths) = 0;
    virtual void DeletePaths(const std::vector<std::uint64_t>& ids) = 0;
    virtual void ClearPaths() = 0;
    virtual void GetSelectedPaths(std::vector<std::uint64_t>& ids) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
