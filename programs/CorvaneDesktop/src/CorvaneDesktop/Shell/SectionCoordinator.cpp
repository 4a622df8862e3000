/*
 * Builds a section's pages by name, puts them into the page's holder and switches between them.
 * The order of names_ carries over to children_, so one index means the same page from creation to
 * display. CreateChildren must run before PlaceChildren, and both before a page is shown.
 */
#include "CorvaneDesktop/Shell/SectionCoordinator.h"

#include "CorvaneDesktop/AppManagement/IAppManagementCoordinator.h"
#include "CorvaneDesktop/AppManagement/ISupportCenterCoordinator.h"
#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "MarkupFrame/MarkupFrameFactory.h"
#include "MarkupFrame/StackHelper.h"

namespace CorvaneDesktop {
namespace View {

template <class Interface>
void SectionCoordinator<Interface>::CreateChildren() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // Without this, a second run with three names would leave six entries, and indexes 0 to 2
    // would still mean the old pages.
    children_.clear();
    for (const std::wstring& name : names_) children_.push_back(registry->CreateChild(name));
}

template <class Interface>
void SectionCoordinator<Interface>::PlaceChildren() {
    // The "this->" is required, as FindElement comes from a base that depends on Interface. The
    // page must contain this element, since the result is used untested.
    const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = this->FindElement(L"#content-holder");
    for (const auto& child : children_) holder->Add(child);
}

template <class Interface>
void SectionCoordinator<Interface>::ShowChild(std::size_t child) {
    // An index outside children_, or any index before CreateChildren, makes at() throw
    // std::out_of_range.
    this->FindElement(L"#content-holder")->Show(children_.at(child));
}

template <class Interface>
void SectionCoordinator<Interface>::ShowMain(std::size_t child) {
    // If the document or its body is missing, only the hiding of the path is skipped; the page is
    // still shown.
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> body = document->QuerySelector(L"body"))
            body->SetAttribute("crumb", L"hidden");
    ShowChild(child);
}

// Explicit instantiation needs the complete interface type, hence the area headers included above.
template class SectionCoordinator<IAppManagementCoordinator>;
template class SectionCoordinator<IEmailProtectionCoordinator>;
template class SectionCoordinator<INetworkProtectionCoordinator>;
template class SectionCoordinator<INotificationCenterCoordinator>;
template class SectionCoordinator<IRealTimeProtectionCoordinator>;
template class SectionCoordinator<ISupportCenterCoordinator>;
template class SectionCoordinator<IWebProtectionCoordinator>;

}  // namespace View
}  // namespace CorvaneDesktop
