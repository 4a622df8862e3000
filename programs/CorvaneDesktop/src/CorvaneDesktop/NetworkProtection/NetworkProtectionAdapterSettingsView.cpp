#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdapterSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Action.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/NetworkProtection/ListWindow.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum NetworkProtectionAdapterSettingsClicked : std::size_t {
    NetworkProtectionAdapterSettingsNetworkProtectionLink,
    NetworkProtectionAdapterSettingsAdvancedSettingsLink,
    AdaptersSettingsLink,
    AddZone,
    EditZone,
    RemoveZone
};

const wchar_t* const ZonesTable = L"#network-protection-adapter-settings-zones";
const wchar_t* const ZoneRow = L"#network-protection-adapter-settings-zones > tr";
const wchar_t* const ZoneButtons =
    L"#network-protection-adapter-settings-edit-zone, #network-protection-adapter-settings-remove-zone";

const bool NetworkProtectionAdapterSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionAdapterSettings", [] { return boost::make_shared<NetworkProtectionAdapterSettings>(); }),
     true);

}  // namespace

NetworkProtectionAdapterSettings::NetworkProtectionAdapterSettings()
    : BaseView(
          L"NetworkProtectionAdapterSettings.htm",
          {L"#network-protection-adapter-settings-network-protection",
           L"#network-protection-adapter-settings-advanced-settings",
           L"#network-protection-adapter-settings-adapters-settings", L"#network-protection-adapter-settings-add-zone",
           L"#network-protection-adapter-settings-edit-zone", L"#network-protection-adapter-settings-remove-zone"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection NetworkProtectionAdapterSettings::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection NetworkProtectionAdapterSettings::ConnectNetworkProtectionClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdapterSettingsNetworkProtectionLink, slot);
}
boost::signals2::connection NetworkProtectionAdapterSettings::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdapterSettingsAdvancedSettingsLink, slot);
}
boost::signals2::connection NetworkProtectionAdapterSettings::ConnectAdaptersSettingsClicked(const Slot& slot) {
    return ConnectClicked(AdaptersSettingsLink, slot);
}
boost::signals2::connection NetworkProtectionAdapterSettings::ConnectAddZoneClicked(const Slot& slot) {
    return ConnectClicked(AddZone, slot);
}
boost::signals2::connection NetworkProtectionAdapterSettings::ConnectEditZoneClicked(const Slot& slot) {
    return ConnectClicked(EditZone, slot);
}
boost::signals2::connection NetworkProtectionAdapterSettings::ConnectRemoveZoneClicked(const Slot& slot) {
    return ConnectClicked(RemoveZone, slot);
}
void NetworkProtectionAdapterSettings::SetAdapter(const CorvaneServiceKernel::Adapter& adapter) {
    if (&adapter != &adapter_) adapter_ = adapter;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    MarkupFrame::Detail::PageElements::SetText(
        document, L"#network-protection-adapter-settings-bread-crumb-adapter-name", adapter_.FriendlyName);
    MarkupFrame::Detail::PageElements::SetText(document, L"#network-protection-adapter-settings-caption-adapter-name",
                                               adapter_.FriendlyName);
}

void NetworkProtectionAdapterSettings::SetProfile(const CorvaneServiceKernel::Profile& profile) {
    if (profile.AdapterName != adapter_.Name) return;
    if (&profile != &profile_) profile_ = profile;
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), ZonesTable);
}

void NetworkProtectionAdapterSettings::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (!element->Matches(ZoneRow)) return BaseView::ButtonClick(element);
    try {
        // The header row and an emptied row carry no index.
        selection_ = boost::lexical_cast<std::uint32_t>(element->GetAttribute("zone-index"));
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::NetworkProtectionAdapterSettings::ButtonClick",
                             Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), ZonesTable);
}

void NetworkProtectionAdapterSettings::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                                        MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(ZonesTable)) return;
    const std::vector<CorvaneServiceKernel::Zone>& zones = profile_.Zones;
    const std::vector<std::uint64_t> positions = ListWindow::Positions(request, zones.size());
    ListWindow::KeepSelection(selection_, zones.size());
    RowWindow::Draw(
        table, request, positions,
        [this, &zones](const boost::intrusive_ptr<MarkupFrame::IElement>& row, std::uint64_t position) {
            row->SetChecked(selection_ && *selection_ == position);
            row->SetAttribute("zone-index", std::to_wstring(position));
            RowWindow::SetCellText(row, 0, StringHelper::ToWide(zones[position].Network.Ip));
            RowWindow::SetCellText(row, 1, Action::ToString(zones[position].Action));
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            row->SetChecked(false);
            row->RemoveAttribute("zone-index");
            RowWindow::SetCellText(row, 0, L"");
            RowWindow::SetCellText(row, 1, L"");
        });
    standings_.Enable(Document(), L"network-protection-adapter-settings-edit-zone", static_cast<bool>(selection_));
    standings_.Enable(Document(), L"network-protection-adapter-settings-remove-zone", static_cast<bool>(selection_));
}

void NetworkProtectionAdapterSettings::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void NetworkProtectionAdapterSettings::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
