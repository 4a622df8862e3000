/*
 * Shows the add-zone box: it registers a factory for the page during static initialisation, passes
 * the clicks on its two buttons to slots, and reads or writes the address field and the action
 * list. Elements are looked up in the current document on every call, so an absent one makes a
 * getter return an empty value and a setter do nothing. Save follows the address text, whether
 * code sets it or the user types it.
 */
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAddZoneView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The values index the constructor's selector list, so both must keep the same order: Cancel is 1,
// the second selector.
enum NetworkProtectionAddZoneClicked : std::size_t { NetworkProtectionAddZoneSave, NetworkProtectionAddZoneCancel };

const wchar_t* const AddressField = L"#network-protection-add-zone-ip";
const wchar_t* const ActionList = L"#network-protection-add-zone-action";

// The comma expression runs the registration and then gives the constant its value, true.
const bool NetworkProtectionAddZoneViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionAddZone", [] { return boost::make_shared<NetworkProtectionAddZone>(); }),
     true);

}  // namespace

NetworkProtectionAddZone::NetworkProtectionAddZone()
    : BaseView(L"NetworkProtectionAddZone.htm",
               {L"#network-protection-add-zone-save", L"#network-protection-add-zone-cancel"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection NetworkProtectionAddZone::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection NetworkProtectionAddZone::ConnectSaveClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAddZoneSave, slot);
}
boost::signals2::connection NetworkProtectionAddZone::ConnectCancelClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAddZoneCancel, slot);
}

boost::intrusive_ptr<MarkupFrame::IElement> NetworkProtectionAddZone::Find(const wchar_t* selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(selector) : nullptr;
}

std::wstring NetworkProtectionAddZone::IpAddress() {
    const boost::intrusive_ptr<MarkupFrame::IElement> field = Find(AddressField);
    return field ? field->GetValue() : std::wstring();
}

// Save follows the text given here: an address enables it, an empty text disables it. Without the
// field, Save is left as it was.
void NetworkProtectionAddZone::SetIpAddress(const std::wstring& address) {
    const boost::intrusive_ptr<MarkupFrame::IElement> field = Find(AddressField);
    if (!field) return;
    field->SetValue(address);
    EnableSave(!address.empty());
}

std::int32_t NetworkProtectionAddZone::ZoneAction() {
    const boost::intrusive_ptr<MarkupFrame::IElement> list = Find(ActionList);
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list ? list->AsSelect() : nullptr;
    return select ? select->SelectedValue() : 0;
}

void NetworkProtectionAddZone::SetZoneAction(std::int32_t action) {
    const boost::intrusive_ptr<MarkupFrame::IElement> list = Find(ActionList);
    if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> select = list ? list->AsSelect() : nullptr)
        select->SetSelectedValue(action);
}

void NetworkProtectionAddZone::EnableSave(bool enable) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> save = Find(L"#network-protection-add-zone-save"))
        save->SetDisabled(!enable);
}

// Input in other elements is passed over. Only emptiness is tested, so a single space already
// enables Save.
void NetworkProtectionAddZone::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    // No page script runs: without this an address could never be typed into a new zone.
    if (element && element->Matches(AddressField)) EnableSave(!element->GetValue().empty());
}

void NetworkProtectionAddZone::Ready() {
    using ProfileBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::SetProfile,
                                                   1>::Record;
    // The limit comes from the bound on argument 1 of the service's SetProfile, so a change of
    // that bound reaches the field without an edit here.
    SetFieldLimit(Document(), AddressField, ProfileBound::ZoneNetworkBytes);
    BaseView::Ready();
}

}  // namespace View
}  // namespace CorvaneDesktop
