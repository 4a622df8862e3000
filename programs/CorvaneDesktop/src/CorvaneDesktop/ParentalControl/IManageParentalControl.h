#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IManageParentalControlBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IManageParentalControlBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectWebProtection(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectParentalControlSettings(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBack(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectChangeName(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectExclusionList(const Slot& slot) = 0;
};

// Page "ManageParentalControl": one preset, its name, a button per category and one per group of categories. A
// click on a category or group asks for the change (CategoriesChanged) and leaves the buttons as they are: they
// show the change when the presenter shows the preset again, after the service reported it. For the
// user-interface loop's thread only.
class IManageParentalControl : public IManageParentalControlBase, public IStandings {
  public:
    typedef boost::function<void(const CorvaneServiceKernel::CategoryMap&)> CategoriesSlot;

    // The categories to change, each with its new state.
    virtual boost::signals2::connection ConnectCategoriesChanged(const CategoriesSlot& slot) = 0;
    // Shows the record as given (its name already the one to show). A record whose categories text is malformed
    // is refused (logged at 4000) and the page stays as it was.
    virtual void SetPreset(const CorvaneServiceKernel::ParentalControlPreset& preset) = 0;
    // The identifier of the preset shown last; empty before the first.
    virtual std::wstring PresetId() = 0;
    virtual void EnableChangeName(bool enable) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
