/*
 * Holds the scan pages in one frame and brings the requested one to the front. Children are
 * created by name through the factory, then placed in the holder element, and only after that can
 * they be shown. The enumerators, the name table and the child array share one index, which is
 * what lets every Show method be a single call to ShowChild.
 */
#include "CorvaneDesktop/Scan/ScanCoordinatorView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Must follow the order of the Child enumerators: ScanSummary is 0 and ScanCustom is 11. The array
// takes its length from this list, so an enumerator added without a name would make CreateChildren
// read past the end.
const wchar_t* const ScanCoordinatorChildNames[] = {L"ScanSummary",
                                                    L"ScanScanning",
                                                    L"ScanComplete",
                                                    L"ScanComputerQuarantine",
                                                    L"ScanComputer",
                                                    L"ScanCleaning",
                                                    L"ScanReportDetails",
                                                    L"ScanComputerManageExclusions",
                                                    L"ScanComputerDefinitions",
                                                    L"ScanReportList",
                                                    L"ScanAutomated",
                                                    L"ScanCustom"};

const bool ScanCoordinatorViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"ScanCoordinator",
                                                               [] { return boost::make_shared<ScanCoordinator>(); }),
     true);

}  // namespace

ScanCoordinator::ScanCoordinator() : BaseView(L"ScanCoordinator.htm", {}, MarkupFrame::ClickDispatch::FirstMatch) {}

// The index is not checked; ChildCount is a count, not a valid child.
const wchar_t* ScanCoordinator::ChildName(Child child) { return ScanCoordinatorChildNames[child]; }

boost::signals2::connection ScanCoordinator::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

void ScanCoordinator::ShowScanSummary() { ShowChild(ScanSummary); }
void ScanCoordinator::ShowScanScanning() { ShowChild(ScanScanning); }
void ScanCoordinator::ShowScanComplete() { ShowChild(ScanComplete); }
void ScanCoordinator::ShowScanComputerQuarantine() { ShowChild(ScanComputerQuarantine); }
// Inside this class the enumerator hides the view class of the same name, so ScanComputer here is
// the index 4, not a type.
void ScanCoordinator::ShowScanComputer() { ShowChild(ScanComputer); }
void ScanCoordinator::ShowScanCleaning() { ShowChild(ScanCleaning); }
void ScanCoordinator::ShowScanReportDetails() { ShowChild(ScanReportDetails); }
void ScanCoordinator::ShowScanComputerManageExclusions() { ShowChild(ScanComputerManageExclusions); }
void ScanCoordinator::ShowScanComputerDefinitions() { ShowChild(ScanComputerDefinitions); }
void ScanCoordinator::ShowScanReportList() { ShowChild(ScanReportList); }
void ScanCoordinator::ShowScanAutomated() { ShowChild(ScanAutomated); }
void ScanCoordinator::ShowScanCustom() { ShowChild(ScanCustom); }

// Fills the slots PlaceChildren and ShowChild read, so it has to run before them.
void ScanCoordinator::CreateChildren() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    for (std::size_t child = 0; child < ChildCount; ++child)
        children_[child] = registry->CreateChild(ScanCoordinatorChildNames[child]);
}

// Adds the children in index order, the empty ones included.
void ScanCoordinator::PlaceChildren() {
    const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = FindElement(L"#content-holder");
    for (const auto& child : children_) holder->Add(child);
}

void ScanCoordinator::ShowChild(Child child) {
    // Runs first, so an override can prepare the child while the previous page is still in front.
    BeforeShow(child);
    FindElement(L"#content-holder")->Show(children_[child]);
}

}  // namespace View
}  // namespace CorvaneDesktop
