/*
 * Runs the safe list page together with the form that adds and edits its entries. Add and Edit set
 * a mode and fill the form, and the form's Save comes back here, where the mode decides which call
 * goes to the service. Removal goes through a question in the shared message box and is carried
 * out when the answer arrives. The table is not changed by these requests themselves: the
 * service's reports refresh it, and it then asks for its count and rows through handlers attached
 * here.
 */
#include "CorvaneDesktop/EmailProtection/EmailProtectionSafeListPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/Detail/EmailValidator.h"
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool EmailProtectionSafeListPresenterRegistered = (EmailProtectionSafeList::Register(), true);

typedef View::IMessageBox::ActionType EmailProtectionSafeListActionType;

// Fetched anew for each action rather than kept, since a connection can drop and return. The
// result can be empty, so callers test it before use.
auto EmailProtectionSafeListClient() { return CorvaneCommon::EmailProtectionServer::Instance()->Client(); }

}  // namespace

void EmailProtectionSafeList::Register() {
    Presenter::Register(L"EmailProtectionSafeList");
    RegisterHook<View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator",
                                                    &EmailProtectionSafeList::OnCoordinator);
    RegisterHook<View::IEmailProtectionAddToList>(L"EmailProtectionAddToList", &EmailProtectionSafeList::OnAddToList);
    RegisterHook<View::IApplication>(L"Application", &EmailProtectionSafeList::OnApplication);
    RegisterHook<View::IMessageBox>(L"MessageBox", &EmailProtectionSafeList::OnMessageBox);
}

// The save subscription is held apart from subscriptions_, so clearing those when the list page
// attaches leaves the form's Save connected. An empty pointer only replaces the stored reference.
void EmailProtectionSafeList::OnAddToList(const boost::shared_ptr<View::IEmailProtectionAddToList>& addToList) {
    addToList_ = addToList;
    if (addToList)
        save_ = addToList->OnSaveClicked(Guard(
            ToldChange("CorvaneDesktop::Presenter::EmailProtectionSafeList::SaveElement", [this] { SaveElement(); })));
}

void EmailProtectionSafeList::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) {
    messageBox_ = messageBox;
    if (messageBox)
        confirmation_ = messageBox->ConnectLeftButton(Guard([this](EmailProtectionSafeListActionType::Enum type) {
            // After the question has closed: a failure told in the same box must not close with it.
            const auto callBack = CorvaneCommon::EmailProtectionServer::Instance()->CallBack();
            // The type is captured by value because the inner handler can run after this one has
            // returned. Without a callback object there is no loop to name, and null is passed
            // instead.
            AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, type] {
                                    ContainProtectedChange(
                                        "CorvaneDesktop::Presenter::EmailProtectionSafeList::Confirmed",
                                        [&] { Confirmed(type); });
                                }));
        }));
}

// The page's own events are connected first and the service's reports last, so a missing callback
// object costs only the four list reports; the buttons and the table's requests still work.
void EmailProtectionSafeList::AttachEvents(const boost::shared_ptr<View::IEmailProtectionSafeList>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    keep(view->OnBackClicked(Guard([this] { ShowEmailProtection(); })));
    keep(view->OnEmailProtectionClicked(Guard([this] { ShowEmailProtection(); })));
    keep(view->OnEditClicked(
        Guard(ToldAction("CorvaneDesktop::Presenter::EmailProtectionSafeList::StartEdit", [this] { StartEdit(); }))));
    // Only asks. The action type given here comes back with the answer and is what lets Confirmed
    // recognise it.
    keep(view->OnRemoveClicked(Guard([this] {
        ShowMessage(Translate("Warning"), Translate("Are you sure you want to remove selected element(s)?"),
                    EmailProtectionSafeListActionType::RemoveSafeListElements);
    })));
    keep(view->OnAddClicked(Guard([this] { StartAdd(); })));
    // Without a connection the list is empty; a count that fails writes nothing, and the table stays as drawn. A
    // batch that cannot be had draws the rows empty.
    keep(view->OnCountRequested(
        Contained("CorvaneDesktop::Presenter::EmailProtectionSafeList::CountRequested", [](std::uint64_t* count) {
            const auto client = EmailProtectionSafeListClient();
            *count = client ? client->WhiteListElementsCount() : 0;
        })));
    keep(view->OnRowsRequested(Contained(
        "CorvaneDesktop::Presenter::EmailProtectionSafeList::RowsRequested",
        [](std::uint64_t position, std::uint64_t count, std::vector<CorvaneServiceKernel::WhiteListElement>* batch) {
            // Without a connection the batch is left as it was handed in.
            if (const auto client = EmailProtectionSafeListClient()) client->QueryWhiteList(position, count, *batch);
        })));
    // The rows drawn may date from an earlier connection, so a new one has the table refreshed.
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { RefreshTable(); })));

    const auto callBack = CorvaneCommon::EmailProtectionServer::Instance()->CallBack();
    if (!callBack) return;
    // The reported id is not used: rows are requested by position and count, so the table is
    // refreshed as a whole.
    keep(callBack->ConnectWhiteListElementAdded(Guard([this](std::uint64_t) { RefreshTable(); })));
    // Removed ids are taken out of the table before it is refreshed, unlike the other reports,
    // which need the refresh alone.
    keep(callBack->ConnectWhiteListElementsRemoved(Guard([this](const std::vector<std::uint64_t>& ids) {
        if (const boost::shared_ptr<View::IEmailProtectionSafeList> page = GetView()) {
            page->DeleteElements(ids);
            page->RefreshTable();
        }
    })));
    keep(callBack->ConnectWhiteListElementUpdated(Guard([this](std::uint64_t) { RefreshTable(); })));
    keep(callBack->ConnectWhiteListCleared(Guard([this] { RefreshTable(); })));
}

void EmailProtectionSafeList::RefreshTable() {
    if (const boost::shared_ptr<View::IEmailProtectionSafeList> page = GetView()) page->RefreshTable();
}

void EmailProtectionSafeList::ShowEmailProtection() {
    if (const boost::shared_ptr<View::IEmailProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowEmailProtection();
}

void EmailProtectionSafeList::ShowSafeList() {
    if (const boost::shared_ptr<View::IEmailProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowEmailProtectionSafeList();
}

// Both the coordinator and the form must be there before the mode changes, so a click that cannot
// open the form leaves an earlier mode alone. The fields are emptied because Cancel and Back leave
// their text in place.
void EmailProtectionSafeList::StartAdd() {
    const boost::shared_ptr<View::IEmailProtectionCoordinator> coordinator = coordinator_.lock();
    const boost::shared_ptr<View::IEmailProtectionAddToList> addToList = addToList_.lock();
    if (!coordinator || !addToList) return;
    editMode_ = EditMode::Add;
    addToList->SetEmail(L"");
    addToList->SetDescription(L"");
    coordinator->ShowEmailProtectionAddToList();
}

void EmailProtectionSafeList::StartEdit() {
    const boost::shared_ptr<View::IEmailProtectionSafeList> view = GetView();
    const auto client = EmailProtectionSafeListClient();
    if (!view || !client) return;
    std::vector<std::uint64_t> ids;
    view->GetSelectedElements(ids);
    // With nothing selected the click is only logged; the form does not open and the mode stays.
    if (ids.empty()) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::EmailProtectionSafeList::StartEdit",
                             Logger::LevelError, L"Element isn't selected");
        return;
    }
    // The form shows the service's copy, not the row's: another program may have changed it.
    CorvaneServiceKernel::WhiteListElement element;
    // Only the first selected element is edited: with ids 7, 9 and 12 selected, 7 opens. The query
    // comes before the assignments below, so if it throws, the mode and the element being edited
    // keep their earlier values.
    client->QueryWhiteListElement(ids.front(), element);
    editMode_ = EditMode::Edit;
    // The whole element is kept, not just the two texts, so that whatever else it carries goes
    // back to the service with the update.
    edited_ = element;
    const boost::shared_ptr<View::IEmailProtectionCoordinator> coordinator = coordinator_.lock();
    const boost::shared_ptr<View::IEmailProtectionAddToList> addToList = addToList_.lock();
    if (!coordinator || !addToList) return;
    addToList->SetEmail(edited_.Email);
    addToList->SetDescription(edited_.Description);
    coordinator->ShowEmailProtectionAddToList();
}

// Answers to this presenter's plain warnings carry the type None and end at the first test. The
// selection is read now, after the answer, so what is removed is what is selected at this moment
// rather than when Remove was clicked.
void EmailProtectionSafeList::Confirmed(EmailProtectionSafeListActionType::Enum type) {
    if (type != EmailProtectionSafeListActionType::RemoveSafeListElements) return;
    const boost::shared_ptr<View::IEmailProtectionSafeList> view = GetView();
    const auto client = EmailProtectionSafeListClient();
    if (!view || !client) return;
    std::vector<std::uint64_t> ids;
    view->GetSelectedElements(ids);
    // The table changes when the service reports the removal.
    client->RemoveFromWhiteList(ids);
}

// Gives true when the form may be sent; otherwise shows one warning and gives false. The first
// failing test decides the text, so a form with both fields empty is told "Email is empty!" and
// hears of the description only on the next try.
bool EmailProtectionSafeList::ValidateInput(View::IEmailProtectionAddToList& addToList) {
    const std::wstring email = addToList.Email();
    const std::wstring description = addToList.Description();
    using Element =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcEmailProtection::Method::AddToWhiteList,
                                                   1>::Record;
    // The address first: it is what the list is for, and a form with neither is answered about what it lacks most.
    std::wstring warning;
    // The emptiness test precedes the validator so that a blank field gets its own message rather
    // than being called not valid.
    if (email.empty())
        warning = Translate("Email is empty!");
    else if (!CorvaneCommon::Detail::EmailValidator<CorvaneCommon::EmailValidatorTag>::Valid(email))
        warning = Translate("Email is not valid!");
    else if (description.empty())
        warning = Translate("Description is empty!");
    else if (!FitsBytes(description, Element::DescriptionBytes))
        warning = TooLongText(Translate("The description"), Element::DescriptionBytes);
    if (warning.empty()) return true;
    ShowMessage(Translate("Warning"), warning, EmailProtectionSafeListActionType::None);
    return false;
}

// True means the address is already listed and the user has been told, so the caller just stops.
// False without a connection means only that nothing could be asked.
bool EmailProtectionSafeList::Duplicate(const CorvaneServiceKernel::WhiteListElement& element) {
    const auto client = EmailProtectionSafeListClient();
    if (!client || !client->ElementInWhiteList(element)) return false;
    ShowMessage(Translate("Warning"), Translate("This email already exists"), EmailProtectionSafeListActionType::None);
    return true;
}

void EmailProtectionSafeList::SaveElement() {
    const auto client = EmailProtectionSafeListClient();
    const boost::shared_ptr<View::IEmailProtectionAddToList> addToList = addToList_.lock();
    if (!client || !addToList) return;
    // The mode was set when the form was opened; with neither mode set, Save does nothing.
    if (editMode_ == EditMode::Add) {
        if (!ValidateInput(*addToList)) return;
        CorvaneServiceKernel::WhiteListElement element;
        element.Email = addToList->Email();
        element.Description = addToList->Description();
        if (Duplicate(element)) return;
        // The list page is shown only after the call has returned. If it throws, the form stays
        // open with what was typed.
        client->AddToWhiteList(element);
        ShowSafeList();
    } else if (editMode_ == EditMode::Edit) {
        if (!ValidateInput(*addToList)) return;
        const std::wstring before = edited_.Email;
        edited_.Description = addToList->Description();
        edited_.Email = addToList->Email();
        // The service compares addresses exactly, so a change of letter case is asked about too.
        if (edited_.Email != before && Duplicate(edited_)) return;
        client->UpdateWhiteListElement(edited_);
        ShowSafeList();
    }
}

// Questions and plain warnings share this path; the type alone tells them apart when the box is
// answered.
void EmailProtectionSafeList::ShowMessage(const std::wstring& title, const std::wstring& text,
                                          EmailProtectionSafeListActionType::Enum type) {
    AskMessageBox(messageBox_, application_, type, title, text);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
