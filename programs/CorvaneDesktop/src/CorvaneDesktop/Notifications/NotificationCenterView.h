#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Notifications/INotificationCenter.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstddef>

namespace CorvaneDesktop {
namespace View {

// Page "NotificationCenter". A click is tested against every link (a match does not end the test); a change is
// taken by the first drop-down it matches. For the user-interface loop's thread only.
class NotificationCenter : public MarkupFrame::BaseView<MarkupFrame::FrameView, INotificationCenter> {
  public:
    // The drop-downs, in row order.
    enum Select : std::size_t {
        DefinitionsOutOfDateSelect,
        AutomaticDefinitionsUpdateDisabledSelect,
        RealTimeProtectionDisabledSelect,
        EmailProtectionDisabledSelect,
        SystemScanOldSelect,
        PromoSelect,
        NoticeSelect,
        SelectCount
    };

    NotificationCenter();

    boost::signals2::connection ConnectReady(const Slot& slot) override { return ConnectLoaded(slot); }
    boost::signals2::connection ConnectSoftwareUpdateAvailableLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(0, slot);
    }
    boost::signals2::connection ConnectSoftwareUpdateAvailableViewClicked(const Slot& slot) override {
        return ConnectClicked(1, slot);
    }
    boost::signals2::connection ConnectNoDefinitionsLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(2, slot);
    }
    boost::signals2::connection ConnectDefinitionsOutOfDateLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(3, slot);
    }
    boost::signals2::connection ConnectAutomaticDefinitionsUpdateDisabledLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(4, slot);
    }
    boost::signals2::connection ConnectRealTimeProtectionDisabledLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(5, slot);
    }
    boost::signals2::connection ConnectEmailProtectionDisabledLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(6, slot);
    }
    boost::signals2::connection ConnectSystemScanOldLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(7, slot);
    }
    boost::signals2::connection ConnectPromoLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(8, slot);
    }
    boost::signals2::connection ConnectNoticeLearnMoreClicked(const Slot& slot) override {
        return ConnectClicked(9, slot);
    }

    void ShowSoftwareUpdateAvailableRow(bool show) override;
    void ShowNoDefinitionsRow(bool show) override;
    void ShowDefinitionsOutOfDateRow(bool show) override;
    void ShowAutomaticDefinitionsUpdateDisabledRow(bool show) override;
    void ShowRealTimeProtectionDisabledRow(bool show) override;
    void ShowEmailProtectionDisabledRow(bool show) override;
    void ShowSystemScanOldRow(bool show) override;
    void SetSystemScanOldText(const std::wstring& text) override;
    void ShowPromoRow(bool show) override;
    void ShowNoticeRow(bool show) override;
    void ShowScanEngineFailedRow(bool show) override;
    void MarkRowPostponed(std::size_t row, bool postponed) override;
    void ShowNotifications(bool show) override;
    void SetPromoContent(const std::wstring& text) override;
    void SetNoticeContent(const std::wstring& text) override;

    boost::signals2::connection ConnectDefinitionsOutOfDateSelectChanged(const IndexSlot& slot) override {
        return selected_[DefinitionsOutOfDateSelect].connect(slot);
    }
    boost::signals2::connection ConnectAutomaticDefinitionsUpdateDisabledSelectChanged(const IndexSlot& slot) override {
        return selected_[AutomaticDefinitionsUpdateDisabledSelect].connect(slot);
    }
    boost::signals2::connection ConnectRealTimeProtectionDisabledSelectChanged(const IndexSlot& slot) override {
        return selected_[RealTimeProtectionDisabledSelect].connect(slot);
    }
    boost::signals2::connection ConnectEmailProtectionDisabledSelectChanged(const IndexSlot& slot) override {
        return selected_[EmailProtectionDisabledSelect].connect(slot);
    }
    boost::signals2::connection ConnectSystemScanOldSelectChanged(const IndexSlot& slot) override {
        return selected_[SystemScanOldSelect].connect(slot);
    }
    boost::signals2::connection ConnectPromoSelectChanged(const IndexSlot& slot) override {
        return selected_[PromoSelect].connect(slot);
    }
    boost::signals2::connection ConnectNoticeSelectChanged(const IndexSlot& slot) override {
        return selected_[NoticeSelect].connect(slot);
    }

    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    void ShowRow(const wchar_t* selector, bool show);

    std::array<boost::signals2::signal<void(std::uint64_t)>, SelectCount> selected_;
};

}  // namespace View
}  // namespace CorvaneDesktop
