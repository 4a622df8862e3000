#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstddef>

namespace CorvaneDesktop {
namespace View {

// The ignored notifications under application management: one check box row per notification kind the center
// can be told to ignore, shown only while the kind is ignored; the remove button, enabled while a row is
// checked; two links back to application management. The page keeps the selection in its check boxes alone. For
// the user-interface loop's thread only.
class IAppManagementIgnoredNotifications {
  public:
    typedef boost::function<void()> Slot;
    typedef boost::function<void(bool)> CheckedSlot;

    // The rows in their order.
    enum Row : std::size_t {
        SoftwareUpdate,
        NoDefinitions,
        DefinitionsOutOfDate,
        AutomaticDefinitionsUpdateDisabled,
        RealTimeProtectionDisabled,
        EmailProtectionDisabled,
        SystemScanOld,
        RowCount
    };

    virtual ~IAppManagementIgnoredNotifications() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAppManagementClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRemoveClicked(const Slot& slot) = 0;
    // A click on the row's check box, with the state the click gives it.
    virtual boost::signals2::connection ConnectRowClicked(Row row, const CheckedSlot& slot) = 0;
    // Shows the row, or hides it unchecked; then the remove button follows the rows.
    virtual void SetIgnored(Row row, bool ignored) = 0;
    // Whether the row is checked (during its click, the state the click gives it); false without the row.
    virtual bool IsChecked(Row row) = 0;
    // Enables the remove button while a row is checked, disables it otherwise.
    virtual void UpdateButtons() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IAppManagementIgnoredNotifications> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IAppManagementIgnoredNotifications& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
