#include "CorvaneDesktop/EmailProtection/EmailProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum EmailProtectionClicked : std::size_t {
    NotInstalledClicked,
    EnabledClicked,
    DisabledClicked,
    ManageWhiteListClicked
};

const wchar_t* const LevelSelect = L"#email-protection-protection-level-select";

const bool EmailProtectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"EmailProtection",
                                                               [] { return boost::make_shared<EmailProtection>(); }),
     true);

}  // namespace

EmailProtection::EmailProtection()
    : BoundSettingsView(L"EmailProtection.htm",
                        {L"#email-protection-not-installed", L"#email-protection-enabled",
                         L"#email-protection-disabled", L"#email-protection-manage-white-list"},
                        MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection EmailProtection::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection EmailProtection::ConnectNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(NotInstalledClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectEnabledClicked(const Slot& slot) {
    return ConnectClicked(EnabledClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectDisabledClicked(const Slot& slot) {
    return ConnectClicked(DisabledClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectManageWhiteListClicked(const Slot& slot) {
    return ConnectClicked(ManageWhiteListClicked, slot);
}

void EmailProtection::ShowEmailProtectionState(std::int32_t state) { standings_.ShowFeature(Document(), L"", state); }

void EmailProtection::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void EmailProtection::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

void EmailProtection::ShowNotStarted(bool show) {
    PageElement(Document(), L"#email-protection-not-started").Show(show);
}

void EmailProtection::EnableProtectionLevel(bool enable) { PageElement(Document(), LevelSelect).SetDisabled(!enable); }

void EmailProtection::EnableManageWhiteList(bool enable) {
    PageElement(Document(), L"#email-protection-manage-white-list").SetDisabled(!enable);
}

}  // namespace View
}  // namespace CorvaneDesktop
