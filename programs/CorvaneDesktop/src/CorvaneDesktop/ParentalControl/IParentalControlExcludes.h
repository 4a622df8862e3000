#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneParentalControl/ExcludeUrl.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IParentalControlExcludesBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IParentalControlExcludesBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectParentalControlSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectManageParentalControlClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAddUrlClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRemoveUrlClicked(const Slot& slot) = 0;
};

// Page "ParentalControlExcludes": the excluded addresses of one preset in a table that asks for the rows it shows,
// with a tick per address kept by the view (by the record's id, beside the preset it was ticked under) while the
// table scrolls and the preset changes. Remove is usable while a record of the shown preset is ticked. For the
// user-interface loop's thread only.
class IParentalControlExcludes : public IParentalControlExcludesBase, public IStandings {
  public:
    typedef boost::function<void(std::uint64_t*)> CountSlot;
    typedef boost::function<void(std::uint64_t, std::uint64_t, std::vector<CorvaneParentalControl::ExcludeUrl>*)>
        RowsSlot;

    // The number of records of the shown preset, written by the handler; 0 when none writes it.
    virtual boost::signals2::connection ConnectCountRequested(const CountSlot& slot) = 0;
    // Up to count records from the offset, appended by the handler.
    virtual boost::signals2::connection ConnectRowsRequested(const RowsSlot& slot) = 0;
    virtual std::wstring PresetId() = 0;
    virtual void PresetId(const std::wstring& presetId) = 0;
    // Forgets the ticks of these ids.
    virtual void DeleteUrls(const std::vector<std::uint64_t>& ids) = 0;
    // Appends the ticked ids of the shown preset.
    virtual void GetSelectedUrls(std::vector<std::uint64_t>& ids) = 0;
    // Ticks or unticks every record of the shown preset.
    virtual void SelectAll(bool checked) = 0;
    // Draws the table again, asking for its rows anew.
    virtual void RefreshTable() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
