#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanComputerDefinitions.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "ScanComputerDefinitions"; the automatic update's switch is the page's by name (SettingControlsView). For the
// user-interface loop's thread only.
class ScanComputerDefinitions
    : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IScanComputerDefinitions>> {
  public:
    ScanComputerDefinitions();

    boost::signals2::connection Ready(const Slot& slot) override;
    boost::signals2::connection ScanComputerClick(const Slot& slot) override;
    boost::signals2::connection BackClick(const Slot& slot) override;
    boost::signals2::connection CheckForUpdatesClick(const Slot& slot) override;
    boost::signals2::connection IntervalChanged(const boost::function<void(std::int32_t)>& slot) override;
    void RefuseLongerInterval(const std::wstring& refusal) override;
    void ReleaseDate(const std::wstring& text) override;
    void NumberOfSignatures(const std::wstring& text) override;
    void SelectedInterval(std::uint32_t interval) override;
    void ProgressVisible(bool visible) override;
    void ProgressText(const std::wstring& text) override;
    void ResultText(const std::wstring& text) override;
    void ProgressValue(double percent) override;

    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    boost::signals2::signal<void(std::int32_t)> intervalChanged_;
    // The refusal applied to the interval shown, again at each change of either.
    void OfferIntervals();
    std::wstring refusal_;
};

}  // namespace View
}  // namespace CorvaneDesktop
