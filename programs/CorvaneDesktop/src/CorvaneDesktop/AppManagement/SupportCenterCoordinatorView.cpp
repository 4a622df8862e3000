/*
 * Registers the factory for the support center's container page and gives the container its markup
 * and its child list, where "SupportCenter" stands at 0, the index ShowSupportCenter passes to
 * ShowChild.
 */
#include "CorvaneDesktop/AppManagement/SupportCenterCoordinatorView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool SupportCenterCoordinatorViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"SupportCenterCoordinator", [] { return boost::make_shared<SupportCenterCoordinator>(); }),
     true);

}  // namespace

SupportCenterCoordinator::SupportCenterCoordinator()
    : SectionCoordinator(L"SupportCenterCoordinator.htm", {L"SupportCenter"}) {}

}  // namespace View
}  // namespace CorvaneDesktop
