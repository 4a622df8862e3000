/*
 * Implements the container pages of two protection sections and registers both with the view
 * factory under their names. The shared template creates the child pages from a list of names,
 * adds them to the holder element and brings one to the front by its index. Children must
 * therefore be created before they are placed or shown. Each section supplies its names, its Child
 * enum and the order of steps in Ready.
 */
#include "CorvaneDesktop/View/ProtectionCoordinators.h"

#include "MarkupFrame/MarkupFrameFactory.h"
#include "MarkupFrame/StackHelper.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The variable exists for its initializer: the comma expression makes both registrations during
// static initialization and then yields true.
const bool registered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"EmailProtectionCoordinator", [] { return boost::make_shared<EmailProtectionCoordinator>(); }),
     MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"RealTimeProtectionCoordinator", [] { return boost::make_shared<RealTimeProtectionCoordinator>(); }),
     true);

}  // namespace

template <class Interface>
void ProtectionCoordinator<Interface>::CreateChildren() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // Clearing first keeps a repeated call from appending a second set. An empty result is stored
    // too, because positions must keep matching the Child enums.
    children_.clear();
    for (const std::wstring& name : names_) children_.push_back(registry->CreateChild(name));
}

template <class Interface>
void ProtectionCoordinator<Interface>::PlaceChildren() {
    const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = this->FindElement(L"#content-holder");
    for (const auto& child : children_) holder->Add(child);
}

template <class Interface>
void ProtectionCoordinator<Interface>::ShowChild(std::size_t child) {
    // The index is a Child value, so each enum must list its pages in the order of the
    // constructor's names: SafeList is 2, the third name. An index past the end makes at() throw.
    this->FindElement(L"#content-holder")->Show(children_.at(child));
}

template <class Interface>
void ProtectionCoordinator<Interface>::ShowMain(std::size_t child) {
    // Without a document or a body only the attribute is skipped; the child is still shown.
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> body = document->QuerySelector(L"body"))
            body->SetAttribute("crumb", L"hidden");
    ShowChild(child);
}

// The member templates are defined in this source file, so other sources can link only against the
// instantiations named here; a further interface needs its own line.
template class ProtectionCoordinator<IEmailProtectionCoordinator>;
template class ProtectionCoordinator<IRealTimeProtectionCoordinator>;

EmailProtectionCoordinator::EmailProtectionCoordinator()
    : ProtectionCoordinator(L"EmailProtectionCoordinator.htm",
                            {L"EmailProtectionAddToList", L"EmailProtection", L"EmailProtectionSafeList"}) {}

void EmailProtectionCoordinator::Ready() {
    ProtectionCoordinator::Ready();
    ShowEmailProtection();
}

void EmailProtectionCoordinator::ShowEmailProtection() { ShowMain(EmailProtection); }

RealTimeProtectionCoordinator::RealTimeProtectionCoordinator()
    : ProtectionCoordinator(L"RealTimeProtectionCoordinator.htm", {L"RealTimeProtection", L"RealTimeProtectionHistory",
                                                                   L"RealTimeProtectionAdvancedSettings"}) {}

void RealTimeProtectionCoordinator::Ready() {
    // Showing comes first so that slots run by the frame event already find the main page in
    // front.
    ShowRealTimeProtection();
    ProtectionCoordinator::Ready();
}

void RealTimeProtectionCoordinator::ShowRealTimeProtection() { ShowMain(RealTimeProtection); }

void RealTimeProtectionCoordinator::ShowRealTimeProtectionHistory() { ShowChild(History); }

}  // namespace View
}  // namespace CorvaneDesktop
