/*
 * Registers the page with the markup frame's factory and turns clicks on its four clickable
 * elements into the events declared by its interface. A slot passed to a connect method is bound
 * through the element's enumerator; the history button's usable state goes the other way, straight
 * to the document.
 */
#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum RealTimeProtectionSelector {
    // The values are positions in the constructor's selector list, so both must keep one order:
    // ShowHistory is 3, the fourth selector there. Moving an entry in only one of them would bind
    // slots to the wrong element.
    RealTimeProtectionRealTimeProtectionAdvancedSettings,
    RealTimeProtectionNotInstalled,
    ActiveVirusControlNotInstalled,
    ShowHistory
};

const bool RealTimeProtectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"RealTimeProtection",
                                                               [] { return boost::make_shared<RealTimeProtection>(); }),
     true);

}  // namespace

RealTimeProtection::RealTimeProtection()
    : SettingControlsView(
          L"RealTimeProtection.htm",
          {L"#real-time-protection-advanced-settings", L"#real-time-protection-real-time-protection-not-installed",
           L"#real-time-protection-active-virus-control-not-installed", L"#real-time-protection-show-history"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

// The qualified call reaches the inherited implementation; unqualified, this override would call
// itself without end.
boost::signals2::connection RealTimeProtection::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection RealTimeProtection::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionRealTimeProtectionAdvancedSettings, slot);
}
boost::signals2::connection RealTimeProtection::ConnectRealTimeProtectionNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionNotInstalled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectActiveVirusControlNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(ActiveVirusControlNotInstalled, slot);
}
boost::signals2::connection RealTimeProtection::ConnectShowHistoryClicked(const Slot& slot) {
    return ConnectClicked(ShowHistory, slot);
}

// The flag is inverted on its way to the element: true becomes SetDisabled(false).
void RealTimeProtection::EnableShowHistory(bool enable) {
    PageElement(Document(), L"#real-time-protection-show-history").SetDisabled(!enable);
}

}  // namespace View
}  // namespace CorvaneDesktop
