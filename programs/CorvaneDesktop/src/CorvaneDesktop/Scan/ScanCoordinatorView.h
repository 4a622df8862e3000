#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstddef>

namespace CorvaneDesktop {
namespace View {

// Page "ScanCoordinator": creates the twelve scan pages as its children, stacks their frames in
// "#content-holder" and shows one of them on request. A child name without a view leaves its member empty, and
// placing or showing it does nothing. For the user-interface loop's thread only.
class ScanCoordinator : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanCoordinator> {
  public:
    // The children in creation order.
    enum Child : std::size_t {
        ScanSummary,
        ScanScanning,
        ScanComplete,
        ScanComputerQuarantine,
        ScanComputer,
        ScanCleaning,
        ScanReportDetails,
        ScanComputerManageExclusions,
        ScanComputerDefinitions,
        ScanReportList,
        ScanAutomated,
        ScanCustom,
        ChildCount
    };

    ScanCoordinator();

    static const wchar_t* ChildName(Child child);

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    void ShowScanSummary() override;
    void ShowScanScanning() override;
    void ShowScanComplete() override;
    void ShowScanComputerQuarantine() override;
    void ShowScanComputer() override;
    void ShowScanCleaning() override;
    void ShowScanReportDetails() override;
    void ShowScanComputerManageExclusions() override;
    void ShowScanComputerDefinitions() override;
    void ShowScanReportList() override;
    void ShowScanAutomated() override;
    void ShowScanCustom() override;

    const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& GetChild(Child child) const { return children_[child]; }

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;
    // Runs before the child is shown; does nothing here.
    virtual void BeforeShow(Child child) {}

  private:
    void ShowChild(Child child);

    std::array<boost::shared_ptr<MarkupFrame::IClientFactoryObject>, ChildCount> children_;
};

}  // namespace View
}  // namespace CorvaneDesktop
