#include "CorvaneDesktop/Home/HomeSoftwareUpdateAvailableView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool HomeSoftwareUpdateAvailableViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"HomeSoftwareUpdateAvailable", [] { return boost::make_shared<HomeSoftwareUpdateAvailable>(); }),
     true);

}  // namespace

HomeSoftwareUpdateAvailable::HomeSoftwareUpdateAvailable()
    : BaseView(L"HomeSoftwareUpdateAvailable.htm", {L"#home-software-update-available-update-now"},
               MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection HomeSoftwareUpdateAvailable::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}

boost::signals2::connection HomeSoftwareUpdateAvailable::OnUpdateNowClicked(const Slot& slot) {
    return ConnectClicked(0, slot);
}

void HomeSoftwareUpdateAvailable::SetVersion(const std::wstring& version) {
    PageElement(Document(), L"#home-software-update-available-version").SetHtml(version);
}

void HomeSoftwareUpdateAvailable::SetNotes(const std::wstring& markup) {
    PageElement(Document(), L"#home-software-update-available-notes").SetHtml(markup);
}

void HomeSoftwareUpdateAvailable::SetShield(bool shield) {
    PageElement(Document(), L"#home-software-update-available-update-now")
        .SetAttribute("shield", shield ? L"yes" : L"no");
}

}  // namespace View
}  // namespace CorvaneDesktop
