/*
 * Drives three pop-ups (threats blocked, a pending firewall rule, an update offer) from service
 * callbacks to a window and its matching desktop notification. Each AttachEvents first calls
 * PreparePopUp, which makes the notification mirror, and then keeps connections to the view, the
 * service and, for two of them, the locale. A service event leads to a remote query, the answer is
 * written into the view, and ShowPopUp comes last because the notification is composed from the
 * page's text. Remote failures are contained, so they end in no new pop-up or a closed one.
 */
#include "CorvaneTray/PopUps/PopUpsPresenter.h"

#include "CorvaneClient/CorvaneCommon/ApplicationUpdaterHelper.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/MakerSiteUrl.h"
#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneClient/CorvaneCommon/UtmParameters.h"
#include "CorvaneServiceKernel/NotificationType.h"
#include "CorvaneTray/Connections.h"
#include "CorvaneTray/IProgram.h"
#include "Localization/ILocale.h"
#include "Logger/Log.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdio>
#include <exception>

namespace CorvaneTray {
namespace Presenter {

namespace {

constexpr std::uint32_t MinimizeBox = 0x20000;
constexpr std::uint32_t ToolWindow = 0x80;

// Holds the replacement clock for tests; while it is empty, UtcNow reads the system clock. The
// reference lets the setter assign to it.
boost::shared_ptr<const TimeHelper::Clock>& UpdateClock() {
    static boost::shared_ptr<const TimeHelper::Clock> clock;
    return clock;
}

// Universal time keeps the one-hour limit in StartForceUpdate unaffected by daylight-saving
// changes and time zones.
boost::posix_time::ptime UtcNow() {
    const boost::shared_ptr<const TimeHelper::Clock> clock =
        UpdateClock() ? UpdateClock() : TimeHelper::Clock::System();
    return TimeHelper::ToUniversalTime(clock->Now());
}

}  // namespace

// Has to be the first step of AttachEvents: it drops the earlier subscriptions and creates
// mirror_, which later steps add to. The template bodies live in this source file, so they can be
// instantiated implicitly only for the presenters defined here.
template <class Concrete, class View>
void PopUpPresenter<Concrete, View>::PreparePopUp(const boost::shared_ptr<View>& view) {
    subscriptions_.clear();
    if (!view) return;
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = view->Window();
    if (window) {
        window->ModifyStyle(false, MinimizeBox);
        window->ModifyExStyle(true, ToolWindow);
    }
    Concrete* self = static_cast<Concrete*>(this);
    // Assigning a new mirror destroys the previous one, which takes its notification down. Timeout
    // 0 means it never expires, and a close for any reason other than dismissal leaves the pop-up
    // window open.
    mirror_ = std::make_unique<NotificationMirror>(window, 0, this->Guard([self](std::uint32_t reason) {
        // The user dismissed the notification: the pop-up closes with it.
        if (reason == Notifier::Dismissed) self->HidePopUp();
    }));
    // The whole pop-up is in the tray's browser view, while it runs.
    if (Program().BrowserViewOn())
        mirror_->AddAction("details", CorvaneCommon::Translate("Details"), [] { Program().OpenBrowserView(); });
    // A close asked of the window itself (the browser view's close button) is the pop-up's close.
    if (window) Keep(window->ConnectCloseRequest(this->Guard([self] { self->HidePopUp(); })));
}

// The view's texts must be set before this call, since the mirror reads them from the page at the
// end.
template <class Concrete, class View>
void PopUpPresenter<Concrete, View>::ShowPopUp() {
    const boost::shared_ptr<View> view = this->GetView();
    if (!view) return;
    view->Show();
    // The four zeros are not a place or size: NoSize and NoMove leave both alone, so only the
    // stacking order changes.
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = view->Window())
        window->SetPosition(MarkupFrame::WindowPosition::TopMost, 0, 0, 0, 0,
                            MarkupFrame::WindowPosition::NoSize | MarkupFrame::WindowPosition::NoMove);
    if (mirror_) mirror_->Show();
}

// Closes window and notification together, whichever side started it. After a dismissal the mirror
// already has id 0, so its Close sends nothing to the server.
template <class Concrete, class View>
void PopUpPresenter<Concrete, View>::HidePopUp() {
    if (const boost::shared_ptr<View> view = this->GetView()) view->Hide();
    if (mirror_) mirror_->Close();
}

template <class Concrete, class View>
void PopUpPresenter<Concrete, View>::RefreshNotification() {
    // Without the Up() check, a locale change would raise a notification for a pop-up that is not
    // showing one.
    if (mirror_ && mirror_->Up()) mirror_->Show();
}

// Threats blocked.

void ThreatsBlocked::RegisterPage() { Register(L"ThreatsBlocked"); }

void ThreatsBlocked::AttachEvents(const boost::shared_ptr<View::IThreatsBlocked>& view) {
    PreparePopUp(view);
    Keep(view->OnClose(Guard([this] { HidePopUp(); })));
    if (const auto callBack = CorvaneCommon::ApplicationServer::Instance()->CallBack())
        Keep(callBack->ConnectClose(Guard([this] { HidePopUp(); })));
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack())
        Keep(callBack->ConnectCleanDone(Guard([this](std::uint64_t reportId) { OnCleanDone(reportId); })));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector())
        if (const auto signals = director->Signals())
            Keep(signals->ConnectLocaleChanged(Guard([this](auto&&...) { OnLocaleChanged(); })));
}

// Decides whether a finished clean-up is worth a pop-up. Gaming mode, a missing view or client, or
// a dismissed notification type each leave the step early with sum still 0, and 0 shows nothing.
void ThreatsBlocked::OnCleanDone(std::uint64_t reportId) {
    const char* const function = "CorvaneTray::Presenter::ThreatsBlocked::OnCleanDone";
    std::uint64_t sum = 0;
    const bool answered = CorvaneCommon::ContainRemoteFailure(function, [&] {
        if (const auto gaming = CorvaneCommon::GamingModeServer::Instance()->Client())
            if (gaming->Enabled()) return;
        if (!GetView()) return;
        const auto center = CorvaneCommon::NotificationCenterServer::Instance()->Client();
        if (!center || center->Dismissed(CorvaneServiceKernel::NotificationType::ThreatsBlocked)) return;
        const auto history = ScanHistoryClient();
        if (!history) return;
        // With 2 quarantined, 1 deleted and 0 disinfected objects the sum is 3. It is assigned
        // only after the three calls have returned, so a failure in the last one leaves no partial
        // count.
        sum = history->QuarantinedInfectedObjectsCount(reportId) + history->DeletedInfectedObjectsCount(reportId) +
              history->DisinfectedObjectsCount(reportId);
    });
    const boost::shared_ptr<View::IThreatsBlocked> view = GetView();
    // A failed call shows nothing new: an open pop-up keeps what it showed.
    if (!answered || sum == 0 || !view) return;
    // Kept in the member so that OnLocaleChanged can word the same count again in the new
    // language.
    threatsCount_ = sum;
    view->SetThreatsCount(ThreatsCountString());
    ShowPopUp();
}

// The count picks the plural form and then replaces the placeholder: 1 gives "has blocked 1
// threat." and 3 gives "has blocked 3 threats." in English. A translation must keep {1} for the
// number to appear. If the lookup throws, the text is empty and the error is logged.
std::wstring ThreatsBlocked::ThreatsCountString() const {
    std::wstring text;
    try {
        text = CorvaneCommon::TranslatePlural("has blocked {1} threat.", "has blocked {1} threats.", threatsCount_);
        boost::algorithm::replace_all(text, L"{1}", std::to_wstring(threatsCount_));
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::ThreatsBlocked::ThreatsCountString",
                             Logger::LevelError, StringHelper::ToWide(e.what()));
    }
    return text;
}

void ThreatsBlocked::OnLocaleChanged() {
    const boost::shared_ptr<View::IThreatsBlocked> view = GetView();
    if (!view) return;
    // The order matters: the page is refreshed, the count is written onto it, and the notification
    // is composed last from the result.
    view->Refresh();
    view->SetThreatsCount(ThreatsCountString());
    RefreshNotification();
}

// Network protection rule.

void NetworkProtectionRule::RegisterPage() { Register(L"NetworkProtectionRule"); }

void NetworkProtectionRule::AttachEvents(const boost::shared_ptr<View::INetworkProtectionRule>& view) {
    PreparePopUp(view);
    Keep(view->OnClose(Guard([this] { HidePopUp(); })));
    Keep(view->OnAllow(Guard([this] { AnswerPendingRule(true); })));
    Keep(view->OnDeny(Guard([this] { AnswerPendingRule(false); })));
    if (const auto callBack = CorvaneCommon::ApplicationServer::Instance()->CallBack())
        Keep(callBack->ConnectClose(Guard([this] { HidePopUp(); })));
    if (const auto callBack = CorvaneCommon::NetworkProtectionServer::Instance()->CallBack()) {
        // A new pending rule may open the pop-up, while a change of rules only updates or closes
        // it.
        Keep(callBack->ConnectPendingVerdictRuleAvailable(Guard([this] { ShowPendingRule(); })));
        Keep(callBack->ConnectRulesChanged(Guard([this] { RefreshPendingRule(); })));
    }
    if (const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector())
        if (const auto signals = director->Signals())
            Keep(signals->ConnectLocaleChanged(Guard([this](auto&&...) {
                if (const auto live = GetView()) live->Refresh();
                RefreshNotification();
            })));
}

// False covers no pending rule, no client and a failed call alike, so callers can use the path
// only when this returns true.
bool NetworkProtectionRule::PendingRule(std::wstring& path) {
    bool pending = false;
    CorvaneCommon::ContainRemoteFailure("CorvaneTray::Presenter::NetworkProtectionRule::PendingRule", [&] {
        if (const auto client = CorvaneCommon::NetworkProtectionServer::Instance()->Client())
            pending = client->GetPendingRule(path);
    });
    return pending;
}

void NetworkProtectionRule::ShowPendingRule() {
    const boost::shared_ptr<View::INetworkProtectionRule> view = GetView();
    std::wstring path;
    if (!view || !PendingRule(path)) return;
    view->SetApplicationPath(path);
    ShowPopUp();
}

// Follows rule changes made anywhere, including by an answer given here. If another rule is
// pending, its path replaces the old one; if none is, or the query fails, the pop-up closes. It
// does not open a hidden pop-up.
void NetworkProtectionRule::RefreshPendingRule() {
    const boost::shared_ptr<View::INetworkProtectionRule> view = GetView();
    if (!view) return;
    std::wstring path;
    if (PendingRule(path)) {
        view->SetApplicationPath(path);
        RefreshNotification();
    } else {
        HidePopUp();
    }
}

// Asks the service again before answering, because the rule may have been settled since the pop-up
// opened; then there is nothing to answer and it just closes. After an answer the pop-up is not
// hidden here: RefreshPendingRule does that when the rules change, so a refused answer leaves it
// open.
void NetworkProtectionRule::AnswerPendingRule(bool allow) {
    if (!GetView()) return;
    std::wstring path;
    if (!PendingRule(path)) {
        HidePopUp();
        return;
    }
    // Answering changes the firewall's rules: for administrators only, and a refusal is told.
    ContainProtectedChange("CorvaneTray::Presenter::NetworkProtectionRule::AnswerPendingRule", [&] {
        if (const auto client = CorvaneCommon::NetworkProtectionServer::Instance()->Client())
            client->SetPendingRuleAction(path, allow);
    });
}

// Update.

std::wstring UpdateUrl::Encode(const std::wstring& value) {
    const std::string bytes = StringHelper::ToNarrow(value, StringHelper::CodePageUtf8);
    std::wstring encoded;
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and
        // print as more than two hex digits.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += static_cast<wchar_t>(byte);
        } else {
            // Room for the percent sign, two digits and the terminator, exactly four.
            wchar_t hex[4];
            std::swprintf(hex, 4, L"%%%02X", byte);
            encoded += hex;
        }
    }
    return encoded;
}

// Builds the address of the offer's page from the language, product version and campaign values.
// The language falls back to "en" when no locale is available, and a failure gives an empty
// string, which ShowUpdate takes as a reason to show nothing.
std::wstring UpdateUrl::Url() {
    try {
        std::wstring culture = L"en";
        if (const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector())
            if (const boost::intrusive_ptr<Localization::ILocale> locale = director->CurrentLocale())
                culture = StringHelper::ToWide(locale->Code());
        // Trailing slashes are removed because the path appended below begins with its own.
        std::wstring site = CorvaneCommon::MakerSiteUrl::HomePage();
        while (!site.empty() && site.back() == L'/') site.pop_back();
        return site + L"/external/update_popup/update.php?culture=" + Encode(culture) + L"&product_version=" +
               Encode(CORVANE_VERSION_TEXT) + L"&utm_source=" + Encode(CorvaneCommon::UtmParameters::Partner()) +
               L"&utm_medium=" + Encode(CorvaneCommon::UtmParameters::Medium()) + L"&utm_campaign=" +
               Encode(CorvaneCommon::UtmParameters::Campaign());
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneTray::UpdateUrl::Url", Logger::LevelError,
                             StringHelper::ToWide(e.what()));
        return std::wstring();
    }
}

// The clock is shared by the process, not held per presenter; passing an empty pointer brings the
// system clock back.
void Update::SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock) { UpdateClock() = std::move(clock); }

void Update::RegisterPages() {
    Register(L"Update");
    RegisterHook<View::IUpdateContent>(L"UpdateContent", &Update::OnContent);
}

// The content page has its own view, held through a pointer that must be locked before use, as the
// page may be gone by the time it reports ready. Its button is connected only at that point and
// leads to OnUpdateRequest, like the notification's own action.
void Update::OnContent(const boost::shared_ptr<View::IUpdateContent>& content) {
    content_ = content;
    if (!content) return;
    content->OnReady(Guard([this] {
        if (const boost::shared_ptr<View::IUpdateContent> live = content_.lock())
            contentAction_ = live->OnAction(Guard([this] { OnUpdateRequest(); }));
    }));
}

void Update::AttachEvents(const boost::shared_ptr<View::IUpdate>& view) {
    PreparePopUp(view);
    // The offer's own button lives in its content page, which a notification does not show: the notification
    // carries it as an action of its own, doing what the button does.
    if (mirror_) mirror_->AddAction("update", CorvaneCommon::Translate("Update"), Guard([this] { OnUpdateRequest(); }));
    Keep(view->OnClose(Guard([this] { HidePopUp(); })));
    if (const auto callBack = CorvaneCommon::ApplicationServer::Instance()->CallBack())
        Keep(callBack->ConnectClose(Guard([this] { HidePopUp(); })));
    if (const auto callBack = CorvaneCommon::ApplicationUpdaterServer::Instance()->CallBack())
        Keep(callBack->ConnectNewVersionAvailable(
            Guard([this](const std::vector<CorvaneServiceKernel::InstallerComponent>& components, const std::wstring&,
                         bool forced) { OnNewVersionAvailable(components, forced); })));
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this](auto&&...) { OnStarted(); })));
    view->ShowContent();
}

// Asks for a version the updater already knows of when the service starts, and sends it down the
// same path as the callback. A failed call leaves available false, so nothing happens.
void Update::OnStarted() {
    std::vector<CorvaneServiceKernel::InstallerComponent> components;
    std::wstring address;
    bool forced = false;
    bool available = false;
    CorvaneCommon::ContainRemoteFailure("CorvaneTray::Presenter::Update::AttachEvents", [&] {
        if (const auto client = CorvaneCommon::ApplicationUpdaterServer::Instance()->Client())
            available = client->IsNewVersionAvailable(components, address, forced);
    });
    if (available) OnNewVersionAvailable(components, forced);
}

void Update::OnNewVersionAvailable(const std::vector<CorvaneServiceKernel::InstallerComponent>& components,
                                   bool forced) {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Presenter::Update::AttachEvents", Logger::LevelInfo,
                         L"new version available. forced=" << (forced ? 1 : 0));
    // A forced update starts without asking and shows no pop-up; otherwise the user gets the
    // offer.
    if (forced)
        StartForceUpdate();
    else
        ShowUpdate(components);
}

void Update::ShowUpdate(const std::vector<CorvaneServiceKernel::InstallerComponent>& components) {
    const char* const function = "CorvaneTray::Presenter::Update::ShowUpdate";
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"show update");
    const boost::shared_ptr<View::IUpdate> view = GetView();
    if (!view) return;
    std::wstring installed;
    std::wstring candidate;
    // The versions found here go only into the log. The first installer component is taken, and
    // with none in the list both stay empty while the offer still goes on.
    for (const CorvaneServiceKernel::InstallerComponent& component : components)
        if (component.Id == CorvaneUpdaterKernel::ComponentId::CorvaneInstaller) {
            installed = component.InstalledVersion;
            candidate = component.AvailableVersion;
            break;
        }
    const std::wstring address = UpdateUrl::Url();
    CORVANE_LOG_FUNCTION(
        Component, function, Logger::LevelInfo,
        L"installed version=" << installed << L". candidat_version=" << candidate << L". update popup url=" << address);
    // The pop-up's content is loaded from this address, so without one, or without a connection to
    // it, no window is opened.
    if (address.empty() || !SystemHelper::Computer::IsInternetConnected(address)) return;
    view->SetUrl(address);
    ShowPopUp();
}

void Update::StartForceUpdate() {
    const char* const function = "CorvaneTray::Presenter::Update::StartForceUpdate";
    const boost::posix_time::ptime now = UtcNow();
    // The first call passes because the stored time is not yet a date. After a start at 10:00, a
    // request at 10:59 counts 0 whole hours and is skipped, and one at 11:00 counts 1 and runs. A
    // clock set back to before the last start also skips.
    if (!lastForcedUpdate_.is_not_a_date_time() && (now < lastForcedUpdate_ || (now - lastForcedUpdate_).hours() < 1)) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"skipping force update");
        return;
    }
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"starting force update");
    // Stored before the update is launched, so a launch that fails also uses up the hour.
    lastForcedUpdate_ = now;
    CorvaneCommon::ApplicationUpdaterHelper::StartApplicationUpdate();
}

void Update::OnUpdateRequest() {
    // The offer closes only when the update is reported as started; otherwise it stays up so the
    // user can try again.
    if (CorvaneCommon::ApplicationUpdaterHelper::StartApplicationUpdate()) HidePopUp();
}

}  // namespace Presenter
}  // namespace CorvaneTray
