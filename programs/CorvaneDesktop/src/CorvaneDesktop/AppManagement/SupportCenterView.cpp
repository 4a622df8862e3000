/*
 * Gives the support form's presenter typed access to the page: clicks come out as signals and
 * field contents as plain values. Click connections go by number, through an enum that mirrors the
 * constructor's selector list. The readers and ClearForm look their element up afresh through Find
 * on each call and keep no pointer to it, so they also work, with empty results, when the document
 * or a field is absent. Ready puts the service's text bounds on the fields before the base class
 * carries on.
 */
#include "CorvaneDesktop/AppManagement/SupportCenterView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneFeedback/ProblemType.h"
#include "MarkupFrame/IDocument.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values are positions in the selector list given to BaseView in the constructor, from 0 for
// the manual to 5 for Send. An entry added or moved in one place must be added or moved in the
// other, or a click would raise a different signal.
enum SupportCenterSupportCenterClicked : std::size_t {
    ViewSoftwareManualClicked,
    ViewFaqClicked,
    IdentityProtectionClicked,
    ForumsClicked,
    ViewLogFolderClicked,
    SendClicked
};

const wchar_t* const NameInput = L"#support-center-name";
const wchar_t* const SupportCenterEmailInput = L"#support-center-email";
const wchar_t* const DescriptionText = L"#support-center-description";
const wchar_t* const SendLogsBox = L"#support-center-send-logs";
const wchar_t* const ProblemSelect = L"#support-center-problem";

const bool SupportCenterViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"SupportCenter", [] { return boost::make_shared<SupportCenter>(); }),
                                          true);

}  // namespace

SupportCenter::SupportCenter()
    : BaseView(
          L"SupportCenter.htm",
          {L"#support-center-view-software-manual", L"#support-center-view-faq", L"#support-center-identity-protection",
           L"#support-center-tallomir-forums", L"#support-center-view-log-folder", L"#support-center-send"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection SupportCenter::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection SupportCenter::ConnectViewSoftwareManualClicked(const Slot& slot) {
    return ConnectClicked(ViewSoftwareManualClicked, slot);
}
boost::signals2::connection SupportCenter::ConnectViewFaqClicked(const Slot& slot) {
    return ConnectClicked(ViewFaqClicked, slot);
}
boost::signals2::connection SupportCenter::ConnectIdentityProtectionClicked(const Slot& slot) {
    return ConnectClicked(IdentityProtectionClicked, slot);
}
boost::signals2::connection SupportCenter::ConnectForumsClicked(const Slot& slot) {
    return ConnectClicked(ForumsClicked, slot);
}
boost::signals2::connection SupportCenter::ConnectViewLogFolderClicked(const Slot& slot) {
    return ConnectClicked(ViewLogFolderClicked, slot);
}
boost::signals2::connection SupportCenter::ConnectSendClicked(const Slot& slot) {
    return ConnectClicked(SendClicked, slot);
}

// Null when there is no document or the selector finds nothing, so callers test the result: texts
// then read as empty and the logs box as unticked.
boost::intrusive_ptr<MarkupFrame::IElement> SupportCenter::Find(const wchar_t* selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(selector) : nullptr;
}

std::wstring SupportCenter::Name() {
    const auto element = Find(NameInput);
    return element ? element->GetValue() : std::wstring();
}

std::wstring SupportCenter::Email() {
    const auto element = Find(SupportCenterEmailInput);
    return element ? element->GetValue() : std::wstring();
}

std::wstring SupportCenter::Description() {
    const auto element = Find(DescriptionText);
    return element ? element->GetValue() : std::wstring();
}

bool SupportCenter::SendLogs() {
    const auto element = Find(SendLogsBox);
    return element && element->IsChecked();
}

// A missing element, an element that is not a select and a negative selected value all end as
// NotSelected, which the presenter's validation rejects; other values pass through unchanged.
std::int32_t SupportCenter::Problem() {
    const auto element = Find(ProblemSelect);
    const auto select = element ? element->AsSelect() : nullptr;
    // A list with no entry chosen has no subject either.
    const std::int32_t value = select ? select->SelectedValue() : -1;
    return value < 0 ? CorvaneFeedback::ProblemType::NotSelected : value;
}

// Each field is reset on its own, so a missing one does not stop the rest. The logs box goes back
// to ticked, not to unticked, and the subject to NotSelected.
void SupportCenter::ClearForm() {
    if (const auto element = Find(NameInput)) element->SetValue(L"");
    if (const auto element = Find(SupportCenterEmailInput)) element->SetValue(L"");
    if (const auto element = Find(DescriptionText)) element->SetValue(L"");
    if (const auto element = Find(SendLogsBox)) element->SetChecked(true);
    if (const auto element = Find(ProblemSelect))
        if (const auto select = element->AsSelect())
            select->SetSelectedValue(CorvaneFeedback::ProblemType::NotSelected);
}

// These are the same three bounds that the presenter's ValidateForm tests. Both take them from the
// record of the Send method, so a changed bound reaches the fields and the check together.
void SupportCenter::Ready() {
    using Form =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcFeedback::Method::Send, 1>::Record;
    SetFieldLimit(Document(), L"#support-center-name", Form::KeptNameCharacters);
    SetFieldLimit(Document(), L"#support-center-email", Form::KeptEmailCharacters);
    SetFieldLimit(Document(), L"#support-center-description", Form::KeptDescriptionCharacters);
    BaseView::Ready();
}

}  // namespace View
}  // namespace CorvaneDesktop
