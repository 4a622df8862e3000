/*
 * Builds the main window's view and decides which light-box page is on screen. The factory creates
 * the view by name; the view then creates its child pages, puts Features in one holder and the
 * light-box pages in another. The Show and Hide methods for those pages mostly just change one
 * shared queue, lightBoxes_, whose front page is the one displayed; when it leaves, the next takes
 * its place. The remaining methods pass clicks and window commands through, or write status into
 * the loaded document. Most of them do nothing when there is no window or document yet.
 */
#include "CorvaneDesktop/Shell/ApplicationView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/ITypedInput.h"
#include "CorvaneDesktop/Shell/Placeholders.h"
#include "Logger/Log.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include <algorithm>

namespace CorvaneDesktop {
namespace View {

namespace {

// The window's own clickable elements, in the order their events are raised; every match raises its event.
enum ApplicationSelector : std::size_t {
    // The values start at 0 and follow the selector list in the constructor, so both must change
    // together: MinimizeClicked is 0 and stands for "#application-minimize", FaqClicked is 5 and
    // stands for "#application-faq".
    MinimizeClicked,
    CloseClicked,
    TallomirClicked,
    ApplicationNotificationCenterClicked,
    InfoClicked,
    FaqClicked
};

// Indexed by Application::Child, so the order here must match that enumeration. CreateChildren
// stores the page made from entry 3, "Features", in children_[3]; a name inserted in the middle
// without the same change to Child would make the methods after it show a neighbour's page.
const wchar_t* const ApplicationChildNames[] = {L"NetworkProtectionAddZone",
                                                L"Resetting",
                                                L"RealTimeProtectionFileSizeLimit",
                                                L"Features",
                                                L"ResetConfirmation",
                                                L"WebProtectionAddExceptionUrl",
                                                L"MessageBox",
                                                L"Loading",
                                                L"ParentalControlPresetName",
                                                L"NoInternetConnection",
                                                L"ResetComplete",
                                                L"PinManagement",
                                                L"ApplicationFeatureUnavailable",
                                                L"FeatureInstallConfirmation",
                                                L"ServiceUnavailable",
                                                L"NoDefinitions",
                                                L"ScanAddExceptionType",
                                                L"CompatibilityIssues",
                                                L"HomeCheckEmail",
                                                L"PinValidation",
                                                L"About",
                                                L"AppChangeEmail",
                                                L"ScanCompleteRebootRequired"};

// The light-box pages in the order they are added to "#content-holder".
const Application::Child AttachOrder[] = {Application::AppChangeEmail,
                                          Application::HomeCheckEmail,
                                          Application::NoDefinitions,
                                          Application::About,
                                          Application::ServiceUnavailable,
                                          Application::ScanAddExceptionType,
                                          Application::PinValidation,
                                          Application::PinManagement,
                                          Application::FeatureInstallConfirmation,
                                          Application::CompatibilityIssues,
                                          Application::WebProtectionAddExceptionUrl,
                                          Application::ParentalControlPresetName,
                                          Application::ApplicationFeatureUnavailable,
                                          Application::ResetConfirmation,
                                          Application::ResetComplete,
                                          Application::Resetting,
                                          Application::NetworkProtectionAddZone,
                                          Application::NoInternetConnection,
                                          Application::MessageBox,
                                          Application::Loading,
                                          Application::RealTimeProtectionFileSizeLimit,
                                          Application::ScanCompleteRebootRequired};

// The window icon: the icon group resource of the program's own module.
const std::uint32_t IconResource = 1003;

// Runs the registration while the program's static objects are initialised, so no explicit call is
// needed. Register returns nothing; the comma operator supplies the value for the constant.
const bool ApplicationViewRegistered = (Application::Register(), true);

}  // namespace

// EveryMatch goes with the selector list: a click that matches several of these elements raises
// the event of each, not just the first.
Application::Application()
    : BaseView(L"Application.htm",
               {L"#application-minimize", L"#application-close", L"#application-tallomir",
                L"#application-notification-center", L"#application-info", L"#application-faq"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

// Registers a maker, not an instance: each time the factory calls it, a new view is built.
void Application::Register() {
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"Application", [] {
        return boost::shared_ptr<MarkupFrame::IClientFactoryObject>(boost::make_shared<Application>());
    });
}

const wchar_t* Application::ChildName(Child child) { return ApplicationChildNames[child]; }

// Fills children_ by index, so it has to run before PlaceChildren and before a page can be queued.
void Application::CreateChildren() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // The old close connections go first, so that a repeated call doesn't keep them next to the
    // new ones.
    placeholderCloses_.clear();
    for (std::size_t child = 0; child < ChildCount; ++child) {
        children_[child] = registry->CreateChild(ApplicationChildNames[child]);
        // Only pages that are PlaceholderLightBox get this hook; the cast yields null for the
        // others, which are hidden through their own Hide methods. The handler keeps the index
        // rather than the page, so it removes whatever page is in that slot when the close
        // arrives.
        if (const auto box = boost::dynamic_pointer_cast<PlaceholderLightBox>(children_[child]))
            placeholderCloses_.emplace_back(box->ConnectClose([this, child] { RemoveLightBox(children_[child]); }));
    }
}

// Features has a holder of its own and is therefore absent from AttachOrder; the other 22 pages
// share "#content-holder", where UpdateLightBox picks the one to show. A new light-box page must
// be added to AttachOrder as well as to the names.
void Application::PlaceChildren() {
    FindElement(L"#features-holder")->Add(children_[Features]);
    const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = FindElement(L"#content-holder");
    for (const Child child : AttachOrder) holder->Add(children_[child]);
}

// The slot runs on the document's loaded event, when the elements can be looked up.
boost::signals2::connection Application::OnFrameEvent(const Slot& slot) { return ConnectLoaded(slot); }

void Application::ShowNetworkProtectionAddZone() { PushLightBox(children_[NetworkProtectionAddZone]); }
void Application::ShowResetting() { PushLightBox(children_[Resetting]); }
void Application::ShowRealTimeProtectionFileSizeLimit() { PushLightBox(children_[RealTimeProtectionFileSizeLimit]); }
// Features sits in "#features-holder", outside the light-box queue, so there is nothing to queue
// here.
void Application::ShowFeatures() {}
void Application::ShowResetConfirmation() { PushLightBox(children_[ResetConfirmation]); }
void Application::ShowWebProtectionAddExceptionUrl() { PushLightBox(children_[WebProtectionAddExceptionUrl]); }
void Application::ShowMessageBox() { PushLightBox(children_[MessageBox]); }
// PushLightBoxFront ignores a page that is already queued, so the message box is taken out first.
// With Loading in front and MessageBox behind it, the order becomes MessageBox, Loading. The erase
// drops only the queue's entry; children_ still holds the page that box refers to.
void Application::ShowMessageBoxInFront() {
    const Page& box = children_[MessageBox];
    const auto found = std::find(lightBoxes_.begin(), lightBoxes_.end(), box);
    if (found != lightBoxes_.end()) lightBoxes_.erase(found);
    PushLightBoxFront(box);
}
void Application::ShowLoading() { PushLightBox(children_[Loading]); }
void Application::ShowParentalControlPresetName() { PushLightBox(children_[ParentalControlPresetName]); }
// Goes ahead of what is on screen; the page it covers stays queued and returns once this one is
// hidden.
void Application::ShowNoInternetConnection() { PushLightBoxFront(children_[NoInternetConnection]); }
void Application::ShowResetComplete() { PushLightBox(children_[ResetComplete]); }
void Application::ShowPinManagement() { PushLightBox(children_[PinManagement]); }
void Application::ShowApplicationFeatureUnavailable() { PushLightBox(children_[ApplicationFeatureUnavailable]); }
void Application::ShowFeatureInstallConfirmation() { PushLightBox(children_[FeatureInstallConfirmation]); }
// Empties the queue first, so that no earlier page comes back when this one is hidden: Loading and
// MessageBox waiting become ServiceUnavailable alone. The push that follows refreshes the screen,
// so the clear needs no refresh of its own.
void Application::ShowServiceUnavailable() {
    lightBoxes_.clear();
    PushLightBox(children_[ServiceUnavailable]);
}
void Application::ShowNoDefinitions() { PushLightBox(children_[NoDefinitions]); }
void Application::ShowScanAddExceptionType() { PushLightBox(children_[ScanAddExceptionType]); }
void Application::ShowCompatibilityIssues() { PushLightBox(children_[CompatibilityIssues]); }
void Application::ShowHomeCheckEmail() { PushLightBox(children_[HomeCheckEmail]); }
// Placed in front so the PIN is asked for before the queued pages are seen: with About showing,
// the queue becomes PinValidation, About, and About reappears afterwards.
void Application::ShowPinValidation() { PushLightBoxFront(children_[PinValidation]); }
void Application::ShowAbout() { PushLightBox(children_[About]); }
void Application::ShowAppChangeEmail() { PushLightBox(children_[AppChangeEmail]); }
void Application::ShowScanCompleteRebootRequired() { PushLightBox(children_[ScanCompleteRebootRequired]); }

boost::signals2::connection Application::OnMinimizeClicked(const Slot& slot) {
    return ConnectClicked(MinimizeClicked, slot);
}
boost::signals2::connection Application::OnCloseClicked(const Slot& slot) { return ConnectClicked(CloseClicked, slot); }
boost::signals2::connection Application::OnTallomirClicked(const Slot& slot) {
    return ConnectClicked(TallomirClicked, slot);
}
boost::signals2::connection Application::OnNotificationCenterClicked(const Slot& slot) {
    return ConnectClicked(ApplicationNotificationCenterClicked, slot);
}
boost::signals2::connection Application::OnInfoClicked(const Slot& slot) { return ConnectClicked(InfoClicked, slot); }
boost::signals2::connection Application::OnFaqClicked(const Slot& slot) { return ConnectClicked(FaqClicked, slot); }

// Without a window an empty connection is returned; disconnecting it later is harmless, but the
// slot will never be called, so the caller has to connect again once the window exists.
boost::signals2::connection Application::OnWindowCloseRequested(const Slot& slot) {
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow();
    return window ? window->ConnectCloseRequest(slot) : boost::signals2::connection();
}

// This and the window commands below fetch the window on each call and do nothing if there is
// none; the request is not remembered for later.
void Application::Show() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->Show();
}

void Application::Restore() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->Restore();
}

void Application::BringToFront() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->BringToFront();
}

void Application::Close() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->Close();
}

void Application::Minimize() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->Minimize();
}

// An empty path is also the answer when there is no window to own the dialog, so callers must
// handle it. The same holds for the two file choosers below.
boost::filesystem::path Application::ChooseFolder() {
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow();
    return window ? window->ChooseFolder(true) : boost::filesystem::path();
}

boost::filesystem::path Application::ChooseFileToOpen(const wchar_t* filter, std::uint32_t flags) {
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow();
    return window ? window->ChooseFileToOpen(filter, flags) : boost::filesystem::path();
}

boost::filesystem::path Application::ChooseFileToSave(const wchar_t* filter, const wchar_t* proposedName,
                                                      const wchar_t* defaultExtension, std::uint32_t flags) {
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow();
    return window ? window->ChooseFileToSave(filter, proposedName, defaultExtension, flags) : boost::filesystem::path();
}

void Application::HideAppChangeEmail() { RemoveLightBox(children_[AppChangeEmail]); }
void Application::HideWebProtectionAddExceptionUrl() { RemoveLightBox(children_[WebProtectionAddExceptionUrl]); }
void Application::HideParentalControlPresetName() { RemoveLightBox(children_[ParentalControlPresetName]); }
void Application::HideApplicationFeatureUnavailable() { RemoveLightBox(children_[ApplicationFeatureUnavailable]); }
void Application::HideServiceUnavailable() { RemoveLightBox(children_[ServiceUnavailable]); }
void Application::HideNoDefinitions() { RemoveLightBox(children_[NoDefinitions]); }
void Application::HideScanAddExceptionType() { RemoveLightBox(children_[ScanAddExceptionType]); }
void Application::HideCompatibilityIssues() { RemoveLightBox(children_[CompatibilityIssues]); }
void Application::HideFeatureInstallConfirmation() { RemoveLightBox(children_[FeatureInstallConfirmation]); }
void Application::HideHomeCheckEmail() { RemoveLightBox(children_[HomeCheckEmail]); }
void Application::HideAbout() { RemoveLightBox(children_[About]); }
// When the window was opened for the PIN request alone, the end of that request closes the window
// too, whether or not the page was still queued.
void Application::HidePinValidation() {
    RemoveLightBox(children_[PinValidation]);
    if (pinRequestAlone_) Close();
}

// Sets the flag that makes HidePinValidation close the window; nothing in these methods resets it,
// so the mode lasts as long as the view. The body is marked before the page is pushed, so the mark
// is already there when the light box appears.
void Application::ShowPinRequestAlone() {
    pinRequestAlone_ = true;
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> body = document->QuerySelector(L"#application-body"))
            body->SetAttribute("pin-request-alone", L"1");
    PushLightBoxFront(children_[PinValidation]);
}
void Application::HidePinManagement() { RemoveLightBox(children_[PinManagement]); }
void Application::HideResetConfirmation() { RemoveLightBox(children_[ResetConfirmation]); }
void Application::HideResetComplete() { RemoveLightBox(children_[ResetComplete]); }
void Application::HideResetting() { RemoveLightBox(children_[Resetting]); }
void Application::HideNetworkProtectionAddZone() { RemoveLightBox(children_[NetworkProtectionAddZone]); }
void Application::HideNoInternetConnection() { RemoveLightBox(children_[NoInternetConnection]); }
void Application::HideMessageBox() { RemoveLightBox(children_[MessageBox]); }
void Application::HideLoading() { RemoveLightBox(children_[Loading]); }
void Application::HideRealTimeProtectionFileSizeLimit() { RemoveLightBox(children_[RealTimeProtectionFileSizeLimit]); }
void Application::HideScanCompleteRebootRequired() { RemoveLightBox(children_[ScanCompleteRebootRequired]); }

// The value is written straight to the document and not kept: a status given before the document
// has loaded is lost and must be set again afterwards.
void Application::SetProtectionStatus(const std::wstring& status) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> body = document->QuerySelector(L"#application-body"))
        body->SetAttribute("protection-status", status);
}

// Uses its own attribute on the same body element, so the judgement and the protection status
// never overwrite each other.
void Application::SetProtectionJudgement(const std::wstring& state) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> body = document->QuerySelector(L"#application-body"))
        body->SetAttribute("judgement", state);
}

void Application::ShowNotifications(bool show) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> notifications =
            document->QuerySelector(L"#application-notifications"))
        show ? notifications->Show() : notifications->Hide();
}

// Changes the text only. Whether the notification element is visible is up to ShowNotifications,
// so a caller that wants a zero hidden has to make both calls.
void Application::SetNotificationsCount(const std::wstring& count) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element =
            document->QuerySelector(L"#application-notifications-count"))
        element->SetText(count);
}

void Application::RefreshLocale() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->Refresh();
}

// Ends with the same result as UpdateLightBox on an empty queue. It doesn't go through
// HidePinValidation, so it leaves the window open even during a lone PIN request.
void Application::HideAllLightBoxes() {
    lightBoxes_.clear();
    ForgetPinSummaries();
    ShowLightBox(false);
}

// Clears the page's summaries once PinManagement has left the queue. A page that is merely
// covered, as with PinValidation, PinManagement, still counts as open and keeps them. It must
// therefore be called after the queue has changed, not before.
void Application::ForgetPinSummaries() {
    const Page& page = children_[PinManagement];
    if (std::find(lightBoxes_.begin(), lightBoxes_.end(), page) != lightBoxes_.end()) return;
    if (const auto management = boost::dynamic_pointer_cast<ITypedInput>(page)) management->ClearSummaries();
}

// Uses the module stored at the time of the call, so SetIconModule has to come first; a module set
// later takes effect at the next SetIcon.
void Application::SetIcon() {
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow();
    if (!window) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::Application::SetIcon", Logger::LevelError,
                             L"Couldn't get window");
        return;
    }
    window->SetIcon(iconModule_, IconResource);
}

void Application::SetIconModule(void* module) { iconModule_ = module; }

// Queues the page behind those already waiting, so the one on screen stays until it is removed. A
// null page or one already queued is ignored, which keeps every page in the queue at most once and
// lets a single removal take it out completely.
void Application::PushLightBox(const Page& page) {
    if (!page || std::find(lightBoxes_.begin(), lightBoxes_.end(), page) != lightBoxes_.end()) return;
    lightBoxes_.push_back(page);
    UpdateLightBox();
}

// The same rules as PushLightBox, but the page goes on screen at once. A page that is already
// queued keeps its place and is not moved forward.
void Application::PushLightBoxFront(const Page& page) {
    if (!page || std::find(lightBoxes_.begin(), lightBoxes_.end(), page) != lightBoxes_.end()) return;
    lightBoxes_.push_front(page);
    UpdateLightBox();
}

// Removing the front page brings up the next: Loading, MessageBox without Loading shows
// MessageBox. Removing one further back leaves the screen as it is. A page that is not queued
// changes nothing, so the Hide methods can be called without checking first.
void Application::RemoveLightBox(const Page& page) {
    const auto found = std::find(lightBoxes_.begin(), lightBoxes_.end(), page);
    if (!page || found == lightBoxes_.end()) return;
    lightBoxes_.erase(found);
    UpdateLightBox();
}

// Brings the screen in line with the queue, so it has to follow each change to lightBoxes_.
void Application::UpdateLightBox() {
    ForgetPinSummaries();
    if (lightBoxes_.empty()) {
        ShowLightBox(false);
        return;
    }
    // The page is chosen before the light box is made visible; the other way round, the box could
    // appear with the previous page in it.
    FindElement(L"#content-holder")->Show(lightBoxes_.front());
    ShowLightBox(true);
}

// Switches the surrounding "#light-box" element only; the page inside is UpdateLightBox's choice.
// Returns false when the document or the element is not there, otherwise the result of the
// element's own call.
bool Application::ShowLightBox(bool show) {
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::Application::ShowLightBox", Logger::LevelInfo,
                         (show ? L"Show" : L"Hide") << L" LightBox");
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const boost::intrusive_ptr<MarkupFrame::IElement> lightBox =
        document ? document->QuerySelector(L"#light-box") : nullptr;
    if (!lightBox) return false;
    return show ? lightBox->Show() : lightBox->Hide();
}

}  // namespace View
}  // namespace CorvaneDesktop
