#include "CorvaneDesktop/AppManagement/AppManagementView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool AppManagementViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"AppManagement", [] { return boost::make_shared<AppManagement>(); }),
                                          true);

// The clickable selectors, in the order their events are tested and raised.
enum AppManagementClick : std::size_t {
    InsertSecurityPin,
    ChangeSecurityPin,
    EnabledSecurityPin,
    DisabledSecurityPin,
    ChangeEmail,
    InsertEmail,
    ManageIgnoredNotifications,
    ResetAll,
    VisitHalvenet
};

const wchar_t* const Halvenet = L"#app-management-enable-halvenet";
const wchar_t* const Locale = L"#app-management-locale";

// A switch's three states: what each hides, then shows.
struct StateLists {
    const wchar_t* hidden;
    const wchar_t* shown;
};

const StateLists SecurityPinStates[] = {
    {L"#app-management-security-pin-on,#app-management-disabled-security-pin,#app-management-enabled-security-pin",
     L"#app-management-security-pin-off,#app-management-security-pin-not-initialized"},
    {L"#app-management-security-pin-off,#app-management-security-pin-not-initialized,"
     L"#app-management-disabled-security-pin",
     L"#app-management-security-pin-on,#app-management-enabled-security-pin"},
    {L"#app-management-security-pin-on,#app-management-security-pin-not-initialized,"
     L"#app-management-enabled-security-pin",
     L"#app-management-security-pin-off,#app-management-disabled-security-pin"}};

void SetState(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const StateLists (&states)[3],
              std::int32_t state) {
    if (state < IAppManagement::FeatureState::NotInitialized || state > IAppManagement::FeatureState::Disabled) return;
    const StateLists& lists = states[state - IAppManagement::FeatureState::NotInitialized];
    MarkupFrame::Detail::PageElements::Hide(document, lists.hidden);
    MarkupFrame::Detail::PageElements::Show(document, lists.shown);
}

}  // namespace

AppManagement::AppManagement()
    : SettingControlsView(L"AppManagement.htm",
                          {L"#app-management-insert-security-pin", L"#app-management-change-security-pin",
                           L"#app-management-enabled-security-pin", L"#app-management-disabled-security-pin",
                           L"#app-management-change-email", L"#app-management-insert-email",
                           L"#app-management-manage-ignored-notifications", L"#app-management-reset-all",
                           L"#app-management-visit-halvenet"},
                          MarkupFrame::ClickDispatch::EveryMatch) {}

void AppManagement::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    SettingControlsView::ButtonClick(element);
    // The click is reported before the box changes: the user asks for the other state.
    if (element && element->Matches(Halvenet)) halvenetSwitched_(!element->IsChecked());
}

void AppManagement::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element || !element->Matches(Locale)) return;
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect();
    if (!list) return;
    // Widened with its sign, as the list holds it.
    localeChanged_(static_cast<std::uint64_t>(static_cast<std::int64_t>(list->SelectedValue())));
}

boost::signals2::connection AppManagement::OnPageLoaded(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection AppManagement::OnInsertSecurityPinClicked(const Slot& slot) {
    return ConnectClicked(InsertSecurityPin, slot);
}
boost::signals2::connection AppManagement::OnChangeSecurityPinClicked(const Slot& slot) {
    return ConnectClicked(ChangeSecurityPin, slot);
}
boost::signals2::connection AppManagement::OnEnabledSecurityPinClicked(const Slot& slot) {
    return ConnectClicked(EnabledSecurityPin, slot);
}
boost::signals2::connection AppManagement::OnDisabledSecurityPinClicked(const Slot& slot) {
    return ConnectClicked(DisabledSecurityPin, slot);
}
boost::signals2::connection AppManagement::OnChangeEmailClicked(const Slot& slot) {
    return ConnectClicked(ChangeEmail, slot);
}
boost::signals2::connection AppManagement::OnInsertEmailClicked(const Slot& slot) {
    return ConnectClicked(InsertEmail, slot);
}
boost::signals2::connection AppManagement::OnManageIgnoredNotificationsClicked(const Slot& slot) {
    return ConnectClicked(ManageIgnoredNotifications, slot);
}
boost::signals2::connection AppManagement::OnResetAllClicked(const Slot& slot) {
    return ConnectClicked(ResetAll, slot);
}
boost::signals2::connection AppManagement::OnVisitHalvenetClicked(const Slot& slot) {
    return ConnectClicked(VisitHalvenet, slot);
}
boost::signals2::connection AppManagement::OnHalvenetSwitched(const boost::function<void(bool)>& slot) {
    return halvenetSwitched_.connect(slot);
}
boost::signals2::connection AppManagement::OnLocaleChanged(const boost::function<void(std::uint64_t)>& slot) {
    return localeChanged_.connect(slot);
}

void AppManagement::SelectLocale(std::uint32_t id) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> list = Element(Locale))
        if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list->AsSelect())
            select->SetSelectedValue(static_cast<std::int32_t>(id));
}

void AppManagement::HideLocale(std::uint64_t id) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> option =
            Element(std::wstring(Locale) + L" option[value=" + std::to_wstring(id) + L"]"))
        option->Hide();
}

void AppManagement::SetApplicationVersion(const MsiHelper::Version& version) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> text = Element(L"#app-management-application-version"))
        text->SetText(MsiHelper::Version::ToString(version));
}

void AppManagement::SetHalvenetEnabled(bool enabled, const std::wstring& refusal) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> box = Element(Halvenet)) box->SetChecked(enabled);
    MarkupFrame::Detail::PageElements::OfferUnlessRefused(Document(), Halvenet,
                                                          L"#app-management-halvenet-administrator-only", refusal);
}

void AppManagement::ShowInsertSecurityPin(bool show) { Show(L"#app-management-insert-security-pin", show); }
void AppManagement::ShowChangeSecurityPin(bool show) { Show(L"#app-management-change-security-pin", show); }
void AppManagement::ShowInsertEmail(bool show) { Show(L"#app-management-insert-email", show); }
void AppManagement::ShowChangeEmail(bool show) { Show(L"#app-management-change-email", show); }
void AppManagement::EnableChangeSecurityPin(bool enable) {
    changePinEnabled_ = enable;
    Enable(L"#app-management-change-security-pin", enable && allowed_.changePin);
}
void AppManagement::EnableChangeEmail(bool enable) {
    changeEmailEnabled_ = enable;
    Enable(L"#app-management-change-email", enable && allowed_.email);
}
void AppManagement::EnableInsertEmail(bool enable) {
    insertEmailEnabled_ = enable;
    Enable(L"#app-management-insert-email", enable && allowed_.email);
}

void AppManagement::SetAllowed(const Allowed& allowed, const std::wstring& line) {
    allowed_ = allowed;
    Enable(L"#app-management-insert-security-pin", allowed.setPin);
    Enable(L"#app-management-change-security-pin", changePinEnabled_ && allowed.changePin);
    Enable(L"#app-management-enabled-security-pin", allowed.turnPinOff);
    Enable(L"#app-management-change-email", changeEmailEnabled_ && allowed.email);
    Enable(L"#app-management-insert-email", insertEmailEnabled_ && allowed.email);
    Enable(L"#app-management-reset-all", allowed.reset);
    const bool pinLine = !(allowed.setPin && allowed.changePin && allowed.turnPinOff && allowed.email);
    for (const auto& [selector, shown] :
         {std::pair<const wchar_t*, bool>{L"#app-management-pin-administrator-only", pinLine},
          {L"#app-management-reset-administrator-only", !allowed.reset}}) {
        if (const boost::intrusive_ptr<MarkupFrame::IElement> element = Element(selector)) {
            element->SetText(shown ? line : std::wstring());
            shown ? element->Show() : element->Hide();
        }
    }
}

void AppManagement::SetEmail(const std::wstring& address) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> text = Element(L"#app-management-email"))
        text->SetText(address);
}

void AppManagement::ShowEmailBlock(bool show) { Show(L"#app-management-email-block", show); }

void AppManagement::SetSecurityPinState(std::int32_t state) { SetState(Document(), SecurityPinStates, state); }

boost::intrusive_ptr<MarkupFrame::IElement> AppManagement::Element(const std::wstring& selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(selector) : nullptr;
}

void AppManagement::Show(const std::wstring& selector, bool show) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = Element(selector))
        show ? element->Show() : element->Hide();
}

void AppManagement::Enable(const std::wstring& selector, bool enable) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = Element(selector)) element->SetDisabled(!enable);
}

}  // namespace View
}  // namespace CorvaneDesktop
