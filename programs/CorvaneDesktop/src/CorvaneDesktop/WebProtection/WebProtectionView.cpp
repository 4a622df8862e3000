/*
 * Ties the page's markup to the events its presenter listens for and registers the view under its
 * name before main runs. A click on one of four selectors is passed by its position in the
 * selector list to the slots connected for it. State flows the other way for anti-phishing alone,
 * which is drawn here, while the remaining switches are left to the base class.
 */
#include "CorvaneDesktop/WebProtection/WebProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FeatureState.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The clickable elements, in the order a click is tested.
enum WebProtectionSelector {
    // These values are positions in the selector list given to the constructor: the first stands
    // for the first selector, and so on. Change both together, or a click raises another element's
    // event.
    WebProtectionNotInstalled,
    WebProtectionWebProtectionAdvancedSettings,
    ParentalControlNotInstalled,
    WebProtectionParentalControlAdvancedSettings
};

const wchar_t* const WebProtectionPage = L"web-protection";

// The comma makes the constant true whatever RegisterView gives back; it exists so that the
// registration runs during static initialisation.
const bool WebProtectionViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"WebProtection", [] { return boost::make_shared<WebProtection>(); }),
                                          true);

}  // namespace

WebProtection::WebProtection()
    : SettingControlsView(
          L"WebProtection.htm",
          {L"#web-protection-web-protection-not-installed", L"#web-protection-advanced-settings",
           L"#web-protection-parental-control-not-installed", L"#web-protection-parental-control-advanced-settings"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection WebProtection::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection WebProtection::ConnectWebProtectionNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionNotInstalled, slot);
}
boost::signals2::connection WebProtection::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionWebProtectionAdvancedSettings, slot);
}
boost::signals2::connection WebProtection::ConnectParentalControlNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlNotInstalled, slot);
}
boost::signals2::connection WebProtection::ConnectParentalControlAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionParentalControlAdvancedSettings, slot);
}

// Draws by page prefix and feature name, so the name must match the ids in the markup.
void WebProtection::ShowAntiPhishing(std::int32_t state) {
    ShowFeatureSwitch(Document(), WebProtectionPage, L"anti-phishing", state);
}

}  // namespace View
}  // namespace CorvaneDesktop
