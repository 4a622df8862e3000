/*
 * Holds nine child pages in one holder and switches between them. The children are created by
 * name, then placed in the holder, and home is shown once the page is ready. Clicks only leave
 * through the connected events; a page changes when a Show method is called, which marks the
 * button and displays the child. Two numberings run side by side, one for children and one for
 * click events, and they must not be mixed.
 */
#include "CorvaneDesktop/Shell/FeaturesView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Indexed by Child, so the order must follow that enum: Home is 4 and entry 4 is
// "HomeCoordinator". Creation reads ChildCount entries, so a new child needs a name here too.
const wchar_t* const FeaturesChildNames[] = {L"RealTimeProtectionCoordinator",
                                             L"EmailProtectionCoordinator",
                                             L"SupportCenterCoordinator",
                                             L"NotificationCenterCoordinator",
                                             L"HomeCoordinator",
                                             L"AppManagementCoordinator",
                                             L"NetworkProtectionCoordinator",
                                             L"WebProtectionCoordinator",
                                             L"ScanCoordinator"};

// Also in Child order, not click order: WebProtection is 7 and entry 7 is its button. A misplaced
// entry would mark the wrong button for the page displayed.
const wchar_t* const ButtonOf[] = {L"#features-show-real-time",
                                   L"#features-show-email-protection",
                                   L"#features-show-support-center",
                                   L"#features-show-notification-center",
                                   L"#features-show-home",
                                   L"#features-show-app",
                                   L"#features-show-network-protection",
                                   L"#features-show-web-protection",
                                   L"#features-show-scan"};

// The click events, in the order the buttons are tested.
enum FeaturesClicked : std::size_t {
    // The values are positions in the constructor's selector list, so both must change together.
    // They differ from Child: web protection is 3 here but 7 there.
    HomeClicked,
    ScanClicked,
    RealTimeClicked,
    WebProtectionClicked,
    FeaturesEmailProtectionClicked,
    FeaturesNetworkProtectionClicked,
    AppClicked,
    FeaturesSupportCenterClicked,
    FeaturesNotificationCenterClicked
};

// Registers the creator during static initialization; the comma expression only supplies a value
// for the constant.
const bool FeaturesViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                         L"Features", [] { return boost::make_shared<Features>(); }),
                                     true);

}  // namespace

// The selectors stand in the order of FeaturesClicked, which is how a click finds its event
// number.
Features::Features()
    : BaseView(
          L"Features.htm",
          {L"#features-show-home", L"#features-show-scan", L"#features-show-real-time",
           L"#features-show-web-protection", L"#features-show-email-protection", L"#features-show-network-protection",
           L"#features-show-app", L"#features-show-support-center", L"#features-show-notification-center"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

// The index is not checked: `child` must be below ChildCount, which is itself no page.
const wchar_t* Features::ChildName(Child child) { return FeaturesChildNames[child]; }

void Features::CreateChildren() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // Each child is stored at its own enum value, which lets Show pick it by the same number.
    for (std::size_t child = 0; child < ChildCount; ++child)
        children_[child] = registry->CreateChild(FeaturesChildNames[child]);
}

void Features::PlaceChildren() {
    const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = FindElement(L"#content-holder");
    // All children go into the holder up front, so Show later only selects among them.
    // CreateChildren must have run, since the pointers are null until then.
    for (const auto& child : children_) holder->Add(child);
}

void Features::Ready() {
    BaseView::Ready();
    // Comes after the base's own work because it needs the page's elements; without it no page
    // would be chosen until a click.
    ShowHome();
}

boost::signals2::connection Features::OnPageLoaded(const Slot& slot) { return ConnectLoaded(slot); }

// These methods only switch the child. Returning a section to its main page is a separate call,
// made by the presenter.
void Features::ShowRealTimeProtection() { Show(RealTimeProtection); }
void Features::ShowEmailProtection() { Show(EmailProtection); }
void Features::ShowSupportCenter() { Show(SupportCenter); }
void Features::ShowNotificationCenter() { Show(NotificationCenter); }
void Features::ShowHome() { Show(Home); }
void Features::ShowAppManagement() { Show(AppManagement); }
void Features::ShowNetworkProtection() { Show(NetworkProtection); }
void Features::ShowWebProtection() { Show(WebProtection); }
void Features::ShowScan() { Show(Scan); }

// Takes the click number, not the child number: Home (4) would name the e-mail button's event
// here.
boost::signals2::connection Features::OnHomeClicked(const Slot& slot) { return ConnectClicked(HomeClicked, slot); }
boost::signals2::connection Features::OnScanClicked(const Slot& slot) { return ConnectClicked(ScanClicked, slot); }
boost::signals2::connection Features::OnRealTimeClicked(const Slot& slot) {
    return ConnectClicked(RealTimeClicked, slot);
}
boost::signals2::connection Features::OnWebProtectionClicked(const Slot& slot) {
    return ConnectClicked(WebProtectionClicked, slot);
}
boost::signals2::connection Features::OnEmailProtectionClicked(const Slot& slot) {
    return ConnectClicked(FeaturesEmailProtectionClicked, slot);
}
boost::signals2::connection Features::OnNetworkProtectionClicked(const Slot& slot) {
    return ConnectClicked(FeaturesNetworkProtectionClicked, slot);
}
boost::signals2::connection Features::OnAppClicked(const Slot& slot) { return ConnectClicked(AppClicked, slot); }
boost::signals2::connection Features::OnSupportCenterClicked(const Slot& slot) {
    return ConnectClicked(FeaturesSupportCenterClicked, slot);
}
boost::signals2::connection Features::OnNotificationCenterClicked(const Slot& slot) {
    return ConnectClicked(FeaturesNotificationCenterClicked, slot);
}

void Features::Show(Child child) {
    // One index serves both tables, which keeps the marked button and the displayed page in step.
    MarkActiveButton(ButtonOf[child]);
    FindElement(L"#content-holder")->Show(children_[child]);
}

void Features::MarkActiveButton(const wchar_t* selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    // Clearing every button spares remembering which was active. It must precede the marking
    // below, or the new mark would be wiped too.
    if (const boost::intrusive_ptr<MarkupFrame::IElementList> buttons = document->QuerySelectorAll(L"[feature-button]"))
        while (const boost::intrusive_ptr<MarkupFrame::IElement> button = buttons->Next())
            button->RemoveAttribute("active");
    // If the selector matches nothing, no button stays marked.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> button = document->QuerySelector(selector))
        button->SetAttribute("active", L"true");
}

}  // namespace View
}  // namespace CorvaneDesktop
