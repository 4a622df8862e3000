#include "CorvaneDesktop/Notifications/NotificationDetailPageView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneServiceKernel/WarningRules.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The entry a drop-down shows between choices: the fix.
constexpr std::int32_t RestingEntry = 1;

template <class NotificationDetailPageKind>
bool NotificationDetailPageRegisterKind() {
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
        NotificationDetailPageName<NotificationDetailPageKind>(),
        [] { return boost::make_shared<NotificationDetailPage<NotificationDetailPageKind>>(); });
    return true;
}

const bool NotificationDetailPageViewRegistered =
    NotificationDetailPageRegisterKind<NotificationDetail::AutomaticDefinitionsUpdateDisabled>() &&
    NotificationDetailPageRegisterKind<NotificationDetail::RealTimeProtectionDisabled>() &&
    NotificationDetailPageRegisterKind<NotificationDetail::EmailProtectionDisabled>() &&
    NotificationDetailPageRegisterKind<NotificationDetail::DefinitionsOutOfDate>() &&
    NotificationDetailPageRegisterKind<NotificationDetail::NoDefinitions>() &&
    NotificationDetailPageRegisterKind<NotificationDetail::SystemScanOld>();

std::uint64_t Widened(std::int32_t index) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(index)); }

}  // namespace

template <class NotificationDetailPageKind, class Interface>
NotificationDetailPage<NotificationDetailPageKind, Interface>::NotificationDetailPage()
    : MarkupFrame::BaseView<MarkupFrame::FrameView, Interface>(
          NotificationDetailPageName<NotificationDetailPageKind>() + L".htm",
          {NotificationDetailSelector<NotificationDetailPageKind>(L"notification-center"),
           NotificationDetailSelector<NotificationDetailPageKind>(L"back"),
           NotificationDetailSelector<NotificationDetailPageKind>(
               NotificationDetailKind<NotificationDetailPageKind>::Button)},
          MarkupFrame::ClickDispatch::EveryMatch) {}

template <class NotificationDetailPageKind, class Interface>
std::uint64_t NotificationDetailPage<NotificationDetailPageKind, Interface>::SelectedIndex() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document();
    if (!document) return 0;
    const boost::intrusive_ptr<MarkupFrame::IElement> element =
        document->QuerySelector(NotificationDetailSelector<NotificationDetailPageKind>(L"select"));
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element ? element->AsSelect() : nullptr;
    return list ? Widened(list->SelectedValue()) : 0;
}

template <class NotificationDetailPageKind, class Interface>
void NotificationDetailPage<NotificationDetailPageKind, Interface>::SelectStateChanged(
    boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element || !element->Matches(NotificationDetailSelector<NotificationDetailPageKind>(L"select"))) return;
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect();
    if (!list) return;
    if (const boost::optional<std::int32_t> entry = ChosenEntry(element, RestingEntry)) selectChanged_(Widened(*entry));
    list->SetSelectedValue(RestingEntry);
}

template <class NotificationDetailPageKind, class Interface>
void NotificationDetailPage<NotificationDetailPageKind, Interface>::RefuseHidingWarnings(const std::wstring& refusal) {
    if (!CorvaneServiceKernel::WarningRules::ReportsProtectionDown(
            NotificationDetailKind<NotificationDetailPageKind>::Type))
        return;
    View::RefuseHidingWarnings(this->Document(), NotificationDetailSelector<NotificationDetailPageKind>(L"select"), L"",
                               NotificationDetailSelector<NotificationDetailPageKind>(L"administrator-only"), refusal);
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
