/*
 * Shows one adapter's profile and lets the user add, edit and remove its zones. The zone box and
 * the message box are shared views that arrive through hooks, and their buttons lead back here to
 * SaveZone, CancelZone and RemoveConfirmed. A change is made on a copy of the view's profile and
 * sent whole through Send; the view gets a new profile only from RefreshProfile, which runs on the
 * service's change event and after a failed send. The flag adding_, set when the zone box is
 * opened, tells SaveZone whether to append or replace.
 */
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdapterSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/NetworkProtection/FirewallChange.h"
#include "CorvaneDesktop/NetworkProtection/NetworkAddress.h"
#include "CorvaneDesktop/NetworkProtection/SectionPage.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef NetworkProtectionAdapterSettings NetworkProtectionAdapterSettingsPage;
typedef CorvaneCommon::NetworkProtectionServer NetworkProtectionAdapterSettingsConnection;
typedef View::IMessageBox::ActionType NetworkProtectionAdapterSettingsActionType;

// The constant exists for its initializer: the comma operators run the registrations in the order
// written, during static initialization, and the last operand gives the value.
const bool NetworkProtectionAdapterSettingsPresenterRegistered =
    (NetworkProtectionAdapterSettingsPage::RegisterHook<View::IMessageBox>(
         L"MessageBox", &NetworkProtectionAdapterSettingsPage::OnMessageBox),
     NetworkProtectionAdapterSettingsPage::Register(L"NetworkProtectionAdapterSettings"),
     NetworkProtectionAdapterSettingsPage::RegisterHook<View::INetworkProtectionCoordinator>(
         L"NetworkProtectionCoordinator", &NetworkProtectionAdapterSettingsPage::OnCoordinator),
     NetworkProtectionAdapterSettingsPage::RegisterHook<View::IApplication>(
         L"Application", &NetworkProtectionAdapterSettingsPage::OnApplication),
     NetworkProtectionAdapterSettingsPage::RegisterHook<View::INetworkProtectionAddZone>(
         L"NetworkProtectionAddZone", &NetworkProtectionAdapterSettingsPage::OnAddZone),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::NetworkProtectionAdapterSettings::" name

// The function name is the caller's choice and need not be where the call stands: SaveZone logs
// under AttachEvents and RemoveSelected under AttachView, which matters when tracing a log entry
// back to the code.
void NetworkProtectionAdapterSettingsLog(const char* function, const std::wstring& message) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, message);
}

}  // namespace

void NetworkProtectionAdapterSettings::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) {
    messageBox_ = view;
    // The answer carries the type of the question that was asked, by which RemoveConfirmed picks
    // out its own.
    if (view)
        confirmation_ = view->ConnectLeftButton(
            Guard([this](NetworkProtectionAdapterSettingsActionType::Enum type) { RemoveConfirmed(type); }));
}

void NetworkProtectionAdapterSettings::OnAddZone(const boost::shared_ptr<View::INetworkProtectionAddZone>& view) {
    // Stored before the null check, so a null view also empties addZone_, and AddZone and EditZone
    // then stop at their own checks.
    addZone_ = view;
    if (!view) return;
    save_ = view->ConnectSaveClicked(Guard([this] { SaveZone(); }));
    cancel_ = view->ConnectCancelClicked(Guard([this] { CancelZone(); }));
}

void NetworkProtectionAdapterSettings::AttachEvents(
    const boost::shared_ptr<View::INetworkProtectionAdapterSettings>& view) {
    // Has to come before the connections below are made, so that a second attach does not add to
    // those of the first.
    subscriptions_.clear();
    Keep(view->ConnectNetworkProtectionClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowNetworkProtection); })));
    Keep(view->ConnectAdvancedSettingsClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowAdvancedSettings); })));
    Keep(view->ConnectAdaptersSettingsClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowAdaptersSettings); })));
    Keep(view->ConnectAddZoneClicked(Guard([this] { AddZone(); })));
    Keep(view->ConnectEditZoneClicked(Guard([this] { EditZone(); })));
    Keep(view->ConnectRemoveZoneClicked(Guard([this] { RemoveZone(); })));
    // Without a callback object the buttons are still connected, but the page does not follow
    // profile changes made elsewhere. The event names the changed adapter, which may be another
    // than the one shown.
    if (const auto callBack = NetworkProtectionAdapterSettingsConnection::Instance()->CallBack())
        Keep(callBack->ConnectProfileChanged(Guard(Contained(
            CORVANE_PAGE_FUNCTION("RefreshProfile"), [this](const std::string& name) { RefreshProfile(name); }))));
}

// Reads the named adapter's profile from the service and offers it to the view. Remote failures
// are not handled here: both uses wrap the call, one in Contained, the other in
// ContainRemoteFailure.
void NetworkProtectionAdapterSettings::RefreshProfile(const std::string& adapterName) {
    const auto client = NetworkProtectionAdapterSettingsConnection::Instance()->Client();
    // Spares the remote call when there is no page to fill. The view is fetched again after the
    // call, and held while it is used, because it may have gone in the meantime.
    if (!client || !GetView()) return;
    CorvaneServiceKernel::Profile profile;
    client->GetProfile(adapterName, profile);
    // The view takes only its own adapter's profile.
    if (const boost::shared_ptr<View::INetworkProtectionAdapterSettings> view = GetView()) {
        // An adapter's zones are its profile, every user's: changing them is an administrator's, by SetProfile's row.
        view->SetControlRefusal(
            L"network-protection-adapter-settings-add-zone,network-protection-adapter-settings-edit-zone,"
            L"network-protection-adapter-settings-remove-zone",
            RefusalOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::SetProfile>("change an adapter's zones"));
        view->SetProfile(profile);
    }
}

void NetworkProtectionAdapterSettings::ShowWarningMessage(const std::wstring& title, const std::wstring& text,
                                                          NetworkProtectionAdapterSettingsActionType::Enum type) {
    // Naming RemoveZone as the page's question gives that type its "Yes" and "No", while None
    // stays a plain notice.
    CorvaneDesktop::Presenter::ShowWarningMessage(CORVANE_PAGE_FUNCTION("ShowWarningMessage"), messageBox_,
                                                  application_, title, text, type,
                                                  NetworkProtectionAdapterSettingsActionType::RemoveZone);
}

bool NetworkProtectionAdapterSettings::IsFoundAnother(const std::vector<CorvaneServiceKernel::Zone>& zones,
                                                      std::uint64_t index, const std::string& text) {
    // Must precede the subscript below. SaveZone tests the range itself before calling, so there
    // this branch is not reached.
    if (index >= zones.size()) {
        NetworkProtectionAdapterSettingsLog(CORVANE_PAGE_FUNCTION("IsFoundAnother"),
                                            L"selected_zone_index out of range");
        return false;
    }
    const std::string& own = zones[index].Network.Ip;
    for (std::uint64_t position = 0; position < zones.size(); ++position)
        if (position != index && (zones[position].Network.Ip == own || zones[position].Network.Ip == text)) return true;
    return false;
}

void NetworkProtectionAdapterSettings::AddZone() {
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    const boost::shared_ptr<View::INetworkProtectionAddZone> box = addZone_.lock();
    if (!window || !box) return;
    // The same box serves adding and editing, so this flag is all that tells SaveZone which of
    // them was begun.
    adding_ = true;
    // Clears what an earlier use left in the box; with no text in the field, Save is unusable
    // until the user types.
    box->SetIpAddress(L"");
    box->SetZoneAction(CorvaneNetworkProtection::Action::Allow);
    window->ShowNetworkProtectionAddZone();
}

void NetworkProtectionAdapterSettings::EditZone() {
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    const boost::shared_ptr<View::INetworkProtectionAdapterSettings> view = GetView();
    const boost::shared_ptr<View::INetworkProtectionAddZone> box = addZone_.lock();
    if (!window || !view || !box) return;
    adding_ = false;
    const boost::optional<std::uint64_t> selected = view->SelectedZoneIndex();
    // A reference into the view's own profile, not a copy: the view must not be given another
    // profile before the last use of zones below.
    const auto& zones = view->CurrentProfile().Zones;
    if (!selected)
        return NetworkProtectionAdapterSettingsLog(CORVANE_PAGE_FUNCTION("AttachEvents"), L"No selected zone");
    // An index equal to the size is already past the end: with two zones, 0 and 1 pass and 2 is
    // logged, and the box stays closed.
    if (*selected >= zones.size())
        return NetworkProtectionAdapterSettingsLog(CORVANE_PAGE_FUNCTION("AttachEvents"),
                                                   L"invalid vector<T> subscript");
    box->SetIpAddress(StringHelper::ToWide(zones[*selected].Network.Ip));
    box->SetZoneAction(zones[*selected].Action);
    window->ShowNetworkProtectionAddZone();
}

// Only asks. The type given here comes back with the answer, and RemoveConfirmed and
// RemoveSelected do the rest.
void NetworkProtectionAdapterSettings::RemoveZone() {
    ShowWarningMessage(Translate("Confirm Deletion"),
                       Translate("Are you sure you want to delete the selected zone? This cannot be undone."),
                       NetworkProtectionAdapterSettingsActionType::RemoveZone);
}

void NetworkProtectionAdapterSettings::RemoveConfirmed(NetworkProtectionAdapterSettingsActionType::Enum type) {
    // The message box is shared, so its left button also reports answers to questions that are not
    // this one.
    if (type != NetworkProtectionAdapterSettingsActionType::RemoveZone) return;
    // After the question has closed, so that a refusal told in the same box stays.
    const auto callBack = NetworkProtectionAdapterSettingsConnection::Instance()->CallBack();
    AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this] { RemoveSelected(); }));
}

// Runs after the question has closed, so view, connection and selection are all looked up afresh,
// and the zone removed is the one selected at that moment.
void NetworkProtectionAdapterSettings::RemoveSelected() {
    const boost::shared_ptr<View::INetworkProtectionAdapterSettings> view = GetView();
    if (!view || !NetworkProtectionAdapterSettingsConnection::Instance()->Client()) return;
    // A copy, so the page keeps showing the zone until the service has taken the change and the
    // profile is read back.
    CorvaneServiceKernel::Profile profile = view->CurrentProfile();
    const boost::optional<std::uint64_t> selected = view->SelectedZoneIndex();
    if (!selected)
        return NetworkProtectionAdapterSettingsLog(CORVANE_PAGE_FUNCTION("AttachView"), L"No selected row index");
    if (*selected >= profile.Zones.size())
        return NetworkProtectionAdapterSettingsLog(CORVANE_PAGE_FUNCTION("AttachView"),
                                                   L"Wrong selected zone index. Index: " + std::to_wstring(*selected) +
                                                       L". Size: " + std::to_wstring(profile.Zones.size()));
    // Valid only after the range check above. Removing index 1 of three zones leaves the former 0
    // and 2, and the whole remaining list is sent, not just the difference.
    profile.Zones.erase(profile.Zones.begin() + static_cast<std::ptrdiff_t>(*selected));
    Send(CORVANE_PAGE_FUNCTION("RemoveSelected"), profile);
}

void NetworkProtectionAdapterSettings::SaveZone() {
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!window) return;
    const boost::shared_ptr<View::INetworkProtectionAdapterSettings> view = GetView();
    const boost::shared_ptr<View::INetworkProtectionAddZone> box = addZone_.lock();
    // With the page, the box or the connection gone there is nothing to save to, so the box is
    // closed and the typed text is not sent.
    if (!view || !box || !NetworkProtectionAdapterSettingsConnection::Instance()->Client()) {
        window->HideNetworkProtectionAddZone();
        return;
    }
    // What cannot be saved is told in front of the box, which stays with the text typed, so the user can mend it.
    const auto refuse = [this](const char* text) {
        // The type None makes this a notice, whose answer RemoveConfirmed ignores.
        AskMessageBox(messageBox_, application_, NetworkProtectionAdapterSettingsActionType::None,
                      Translate("Warning!"), Translate(text), "No", "OK", BoxPlace::InFront);
    };
    // Narrowed because the address check and the zones' stored addresses both use narrow strings.
    const std::string text = StringHelper::ToNarrow(box->IpAddress());
    // The firewall's zones hold one IPv4 address each: another would be dropped in the service.
    if (const char* why = WhyNotIpv4Address(text)) return refuse(why);
    const auto action = static_cast<CorvaneNetworkProtection::Action::Enum>(box->ZoneAction());
    CorvaneServiceKernel::Profile profile = view->CurrentProfile();
    if (adding_) {
        // A new zone has no position of its own to skip, so it is compared with every zone, unlike
        // in IsFoundAnother.
        for (const CorvaneServiceKernel::Zone& zone : profile.Zones)
            if (zone.Network.Ip == text) return refuse("The rule for this zone has already been created.");
        profile.Zones.push_back(CorvaneServiceKernel::Zone{CorvaneServiceKernel::Network{text}, action});
    } else {
        // Read at the time of saving, not remembered from EditZone, so presence and range are
        // checked once more. The two logged cases leave the copy unchanged and go on to the end.
        const boost::optional<std::uint64_t> selected = view->SelectedZoneIndex();
        if (!selected)
            NetworkProtectionAdapterSettingsLog(CORVANE_PAGE_FUNCTION("AttachEvents"), L"No selected zone");
        else if (*selected >= profile.Zones.size())
            NetworkProtectionAdapterSettingsLog(CORVANE_PAGE_FUNCTION("AttachEvents"), L"invalid vector<T> subscript");
        else if (IsFoundAnother(profile.Zones, *selected, text))
            return refuse("The rule for this zone has already been created.");
        else
            profile.Zones[*selected] = CorvaneServiceKernel::Zone{CorvaneServiceKernel::Network{text}, action};
    }
    // Each refusal above returns before this line, which is what keeps the box open for mending.
    // Closing it ahead of Send means a message about the service's refusal does not meet an open
    // zone box.
    window->HideNetworkProtectionAddZone();
    // Changed or not, as the page always did: the service reports the profile back either way.
    Send(CORVANE_PAGE_FUNCTION("SaveZone"), profile);
}

// Nothing needs undoing: the typed values have gone no further than the box, and AddZone and
// EditZone fill it again before showing it.
void NetworkProtectionAdapterSettings::CancelZone() {
    if (const boost::shared_ptr<View::IApplication> window = application_.lock())
        window->HideNetworkProtectionAddZone();
}

// Sends the whole profile and, when that fails, puts the page back to what the service holds.
// After a success it does not refresh, because the service's change event leads to RefreshProfile.
bool NetworkProtectionAdapterSettings::Send(const char* function, const CorvaneServiceKernel::Profile& profile) {
    std::wstring unacceptable;
    const bool sent = SendFirewallChange(
        function,
        [&profile] {
            if (const auto client = NetworkProtectionAdapterSettingsConnection::Instance()->Client())
                client->SetProfile(profile);
        },
        unacceptable);
    // The text is filled only when the firewall cannot take the change; other failures were told
    // or logged within SendFirewallChange, so an empty text must not raise a second message.
    if (!sent && !unacceptable.empty())
        ShowWarningMessage(Translate("Warning!"), unacceptable, NetworkProtectionAdapterSettingsActionType::None);
    // A change the service did not take must not stay on the page.
    if (!sent)
        ContainRemoteFailure(CORVANE_PAGE_FUNCTION("RefreshProfile"), [&] { RefreshProfile(profile.AdapterName); });
    return sent;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
