/*
 * Registers the page HomeNoDefinitions.htm under the name HomeNoDefinitions at static
 * initialization and passes on its loaded event and the clicks on its start element.
 */
#include "CorvaneDesktop/Home/HomeNoDefinitionsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool HomeNoDefinitionsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"HomeNoDefinitions",
                                                               [] { return boost::make_shared<HomeNoDefinitions>(); }),
     true);

}  // namespace

HomeNoDefinitions::HomeNoDefinitions()
    : BaseView(L"HomeNoDefinitions.htm", {L"#home-no-definitions-start"}, MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection HomeNoDefinitions::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

// Index 0 is the start selector's place in the constructor's list, so the two must change
// together.
boost::signals2::connection HomeNoDefinitions::OnStartClicked(const Slot& slot) { return ConnectClicked(0, slot); }

}  // namespace View
}  // namespace CorvaneDesktop
