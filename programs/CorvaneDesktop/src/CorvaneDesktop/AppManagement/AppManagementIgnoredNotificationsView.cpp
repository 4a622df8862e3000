/*
 * Shows or hides a page's check boxes and derives from them the empty-list notice and the state of
 * the remove button. Elements are looked up by selector on each call, so a missing document or box
 * is passed over. SetIgnored and the row-click slots both lead to UpdateButtons, which reads the
 * rows through IsChecked.
 */
#include "CorvaneDesktop/AppManagement/AppManagementIgnoredNotificationsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool AppManagementIgnoredNotificationsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"AppManagementIgnoredNotifications", [] { return boost::make_shared<AppManagementIgnoredNotifications>(); }),
     true);

// Indexed by Row, in the same order as the presenter's Kinds.
const wchar_t* const Rows[IAppManagementIgnoredNotifications::RowCount] = {
    L"#app-management-ignored-notifications-software-update",
    L"#app-management-ignored-notifications-no-definitions",
    L"#app-management-ignored-notifications-definitions-out-of-date",
    L"#app-management-ignored-notifications-automatic-definitions-update-disabled",
    L"#app-management-ignored-notifications-real-time-protection-disabled",
    L"#app-management-ignored-notifications-email-protection-disabled",
    L"#app-management-ignored-notifications-system-scan-old",
};

}  // namespace

// The positions matter: the header's ConnectClicked calls use 0, 1 and 2 for these selectors.
AppManagementIgnoredNotifications::AppManagementIgnoredNotifications()
    : BaseView(L"AppManagementIgnoredNotifications.htm",
               {L"#app-management-ignored-notifications-app-management", L"#app-management-ignored-notifications-back",
                L"#app-management-ignored-notifications-remove"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

const wchar_t* AppManagementIgnoredNotifications::RowSelector(Row row) { return Rows[row]; }

void AppManagementIgnoredNotifications::SetIgnored(Row row, bool ignored) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (const boost::intrusive_ptr<MarkupFrame::IElement> box =
            document ? document->QuerySelector(Rows[row]) : nullptr) {
        if (ignored) {
            box->Show();
        } else {
            box->Hide();
            // IsChecked does not look at visibility, so a hidden box left checked would keep the
            // remove button enabled and be sent again by RemoveSelected.
            box->SetChecked(false);
        }
    }
    // Once the service has answered for a row, a list that shows none says it is empty.
    answered_ = true;
    bool shown = false;
    // Every row counts, not just the one set. If only row 6 becomes ignored while the rest are
    // hidden, the calls for rows 0 to 5 show the notice and the call for row 6 hides it.
    for (std::size_t each = 0; each < RowCount && !shown; ++each)
        if (const boost::intrusive_ptr<MarkupFrame::IElement> box =
                document ? document->QuerySelector(Rows[each]) : nullptr)
            shown = !box->HasAttribute("hidden");
    PageElement(document, L"#app-management-ignored-notifications-empty").Show(answered_ && !shown);
    UpdateButtons();
}

bool AppManagementIgnoredNotifications::IsChecked(Row row) {
    // Outside a click clicked_ is RowCount, which equals no real row, so the box itself is read.
    if (row == clicked_) return clickedState_;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const boost::intrusive_ptr<MarkupFrame::IElement> box = document ? document->QuerySelector(Rows[row]) : nullptr;
    return box && box->IsChecked();
}

void AppManagementIgnoredNotifications::UpdateButtons() {
    bool checked = false;
    // One checked row is enough, so the loop stops there.
    for (std::size_t row = 0; row < RowCount && !checked; ++row) checked = IsChecked(static_cast<Row>(row));
    PageElement(Document(), L"#app-management-ignored-notifications-remove").SetDisabled(!checked);
}

void AppManagementIgnoredNotifications::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    BaseView::ButtonClick(element);
    if (!element) return;
    for (std::size_t row = 0; row < RowCount; ++row) {
        if (!element->Matches(Rows[row])) continue;
        clicked_ = static_cast<Row>(row);
        // An unchecked box reads false here, so its slots receive true and the remove button is
        // enabled during the same click.
        clickedState_ = !element->IsChecked();
        // The box toggles itself once the click is told; until then the row answers the click's state.
        const struct Told {
            Row& clicked;
            ~Told() { clicked = RowCount; }
        } told{clicked_};
        // The guard is destroyed at the end of this pass, even if a slot throws, so later reads go
        // back to the box.
        rowClicked_[row](clickedState_);
    }
}

}  // namespace View
}  // namespace CorvaneDesktop
