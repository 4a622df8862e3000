#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

// The ready event and the links of the notification center's list, one per row (two for the software update).
class INotificationCenterBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INotificationCenterBase() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSoftwareUpdateAvailableLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSoftwareUpdateAvailableViewClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNoDefinitionsLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDefinitionsOutOfDateLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAutomaticDefinitionsUpdateDisabledLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionDisabledLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEmailProtectionDisabledLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSystemScanOldLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectPromoLearnMoreClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNoticeLearnMoreClicked(const Slot& slot) = 0;
};

// The notification center's list: one row per kind, in the order software update, no definitions, definitions out
// of date, automatic definitions update off, real-time protection off, e-mail protection off, old system scan,
// promotion, notice, scan engine failed (which the page shows first). Seven rows carry a drop-down whose entry k stands
// for notification action k, 0 being its resting entry: a choice raises the row's select event with the entry's index
// and puts the drop-down back to 0. For the user-interface loop's thread only.
class INotificationCenter : public INotificationCenterBase {
  public:
    typedef boost::function<void(std::uint64_t)> IndexSlot;

    virtual void ShowSoftwareUpdateAvailableRow(bool show) = 0;
    virtual void ShowNoDefinitionsRow(bool show) = 0;
    virtual void ShowDefinitionsOutOfDateRow(bool show) = 0;
    virtual void ShowAutomaticDefinitionsUpdateDisabledRow(bool show) = 0;
    virtual void ShowRealTimeProtectionDisabledRow(bool show) = 0;
    virtual void ShowEmailProtectionDisabledRow(bool show) = 0;
    virtual void ShowSystemScanOldRow(bool show) = 0;
    // The old-scan row's words, as the dashboard says them for the same facts (never scanned, only in part, a while).
    virtual void SetSystemScanOldText(const std::wstring& text) = 0;
    virtual void ShowPromoRow(bool show) = 0;
    virtual void ShowNoticeRow(bool show) = 0;
    // The scan engine that judges nothing: first in the list as it shows, with no action to choose (a warning that
    // protection is down is not the user's to silence).
    virtual void ShowScanEngineFailedRow(bool show) = 0;
    // The mark on a row (by its place in the list's order, 0 the software update) that its notification is
    // postponed: it stays listed, and says so. A place outside the list changes nothing.
    virtual void MarkRowPostponed(std::size_t row, bool postponed) = 0;
    // The list (true) or the message that nothing is pending (false).
    virtual void ShowNotifications(bool show) = 0;
    // The titles of the current promotion and notice, as text.
    virtual void SetPromoContent(const std::wstring& text) = 0;
    virtual void SetNoticeContent(const std::wstring& text) = 0;
    virtual boost::signals2::connection ConnectDefinitionsOutOfDateSelectChanged(const IndexSlot& slot) = 0;
    virtual boost::signals2::connection ConnectAutomaticDefinitionsUpdateDisabledSelectChanged(
        const IndexSlot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionDisabledSelectChanged(const IndexSlot& slot) = 0;
    virtual boost::signals2::connection ConnectEmailProtectionDisabledSelectChanged(const IndexSlot& slot) = 0;
    virtual boost::signals2::connection ConnectSystemScanOldSelectChanged(const IndexSlot& slot) = 0;
    virtual boost::signals2::connection ConnectPromoSelectChanged(const IndexSlot& slot) = 0;
    virtual boost::signals2::connection ConnectNoticeSelectChanged(const IndexSlot& slot) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::INotificationCenter> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::INotificationCenter& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
