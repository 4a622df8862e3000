/*
 * Creates the three home pages as children, places them in one holder and brings the requested one
 * to the front. Creation must come first, then placing, then showing, because the later steps read
 * the list the first one fills.
 */
#include "CorvaneDesktop/Home/HomeCoordinatorView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/StackHelper.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool HomeCoordinatorViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"HomeCoordinator",
                                                               [] { return boost::make_shared<HomeCoordinator>(); }),
     true);

}  // namespace

HomeCoordinator::HomeCoordinator() : BaseView(L"HomeCoordinator.htm", {}, MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection HomeCoordinator::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

void HomeCoordinator::ShowHomeSoftwareUpdateAvailable() { ShowChild(SoftwareUpdateAvailable); }
void HomeCoordinator::ShowHomeNoDefinitions() { ShowChild(NoDefinitions); }
void HomeCoordinator::ShowHome() { ShowChild(Home); }

void HomeCoordinator::CreateChildren() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // Emptied first so that a repeated creation starts again at position 0 and the positions still
    // match Child.
    children_.clear();
    // The names follow the order of Child, whose values index the list: NoDefinitions is 1 and
    // picks the second name.
    for (const wchar_t* name : {L"HomeSoftwareUpdateAvailable", L"HomeNoDefinitions", L"Home"})
        children_.push_back(registry->CreateChild(name));
}

void HomeCoordinator::PlaceChildren() {
    const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = FindElement(L"#content-holder");
    for (const auto& child : children_) holder->Add(child);
}

// The at() call throws std::out_of_range if the children have not been created yet.
void HomeCoordinator::ShowChild(Child child) { FindElement(L"#content-holder")->Show(children_.at(child)); }

}  // namespace View
}  // namespace CorvaneDesktop
