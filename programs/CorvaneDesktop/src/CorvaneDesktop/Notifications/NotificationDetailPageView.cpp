#include "CorvaneDesktop/Notifications/NotificationDetailPageView.h"

#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"
#include "MarkupFrame/ISelectElement.h"
#include "MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The entry a drop-down shows between choices: the fix.
constexpr std::int32_t RestingEntry = 1;

template <class Kind>
bool RegisterKind() {
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
        NotificationDetailPageName<Kind>(), [] { return boost::make_shared<NotificationDetailPage<Kind>>(); });
    return true;
}

const bool registered = RegisterKind<NotificationDetail::AutomaticDefinitionsUpdateDisabled>() &&
                        RegisterKind<NotificationDetail::RealTimeProtectionDisabled>() &&
                        RegisterKind<NotificationDetail::EmailProtectionDisabled>() &&
                        RegisterKind<NotificationDetail::DefinitionsOutOfDate>() &&
                        RegisterKind<NotificationDetail::NoDefinitions>() &&
                        RegisterKind<NotificationDetail::SystemScanOld>();

std::uint64_t Widened(std::int32_t index) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(index)); }

}  // namespace

template <class Kind, class Interface>
NotificationDetailPage<Kind, Interface>::NotificationDetailPage()
    : MarkupFrame::BaseView<MarkupFrame::FrameView, Interface>(
          NotificationDetailPageName<Kind>() + L".htm",
          {NotificationDetailSelector<Kind>(L"notification-center"), NotificationDetailSelector<Kind>(L"back"),
           NotificationDetailSelector<Kind>(NotificationDetailKind<Kind>::Button)},
          MarkupFrame::ClickDispatch::EveryMatch) {}

template <class Kind, class Interface>
std::uint64_t NotificationDetailPage<Kind, Interface>::SelectedIndex() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document();
    if (!document) return 0;
    const boost::intrusive_ptr<MarkupFrame::IElement> element =
        document->QuerySelector(NotificationDetailSelector<Kind>(L"select"));
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element ? element->AsSelect() : nullptr;
    return list ? Widened(list->SelectedValue()) : 0;
}

template <class Kind, class Interface>
void NotificationDetailPage<Kind, Interface>::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element || !element->Matches(NotificationDetailSelector<Kind>(L"select"))) return;
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect();
    if (!list) return;
    selectChanged_(Widened(list->SelectedValue()));
    list->SetSelectedValue(RestingEntry);
}

template class NotificationDetailPage<NotificationDetail::AutomaticDefinitionsUpdateDisabled>;
template class NotificationDetailPage<NotificationDetail::RealTimeProtectionDisabled>;
template class NotificationDetailPage<NotificationDetail::EmailProtectionDisabled>;
template class NotificationDetailPage<NotificationDetail::DefinitionsOutOfDate>;
template class NotificationDetailPage<NotificationDetail::NoDefinitions>;
template class NotificationDetailPage<NotificationDetail::SystemScanOld>;
template class NotificationDetailPage<NotificationDetail::SoftwareUpdateAvailable,
                                      INotificationCenterSoftwareUpdateAvailable>;

}  // namespace View
}  // namespace CorvaneDesktop
