#include "CorvaneDesktop/Scan/ScanCompleteRebootRequiredView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ScanCompleteRebootRequiredSelector { RebootLater, RebootNow };

const bool ScanCompleteRebootRequiredViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ScanCompleteRebootRequired", [] { return boost::make_shared<ScanCompleteRebootRequired>(); }),
     true);

}  // namespace

ScanCompleteRebootRequired::ScanCompleteRebootRequired()
    : BaseView(L"ScanCompleteRebootRequired.htm",
               {L"#scan-complete-reboot-required-reboot-later", L"#scan-complete-reboot-required-reboot-now"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanCompleteRebootRequired::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}

boost::signals2::connection ScanCompleteRebootRequired::ConnectRebootLater(const Slot& slot) {
    return ConnectClicked(RebootLater, slot);
}

boost::signals2::connection ScanCompleteRebootRequired::ConnectRebootNow(const Slot& slot) {
    return ConnectClicked(RebootNow, slot);
}

}  // namespace View
}  // namespace CorvaneDesktop
