#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdaptersSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/NetworkProtection/ListWindow.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include <stdexcept>

namespace CorvaneDesktop {
namespace View {

namespace {

enum NetworkProtectionAdaptersSettingsClicked : std::size_t {
    NetworkProtectionAdaptersSettingsNetworkProtectionLink,
    NetworkProtectionAdaptersSettingsAdvancedSettingsLink
};

const wchar_t* const AdaptersTable = L"#network-protection-adapters-settings-adapters-table";
const wchar_t* const NetworkProtectionAdaptersSettingsRowButton =
    L"#network-protection-adapters-settings-adapters-table > tr > td button";

const bool NetworkProtectionAdaptersSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionAdaptersSettings", [] { return boost::make_shared<NetworkProtectionAdaptersSettings>(); }),
     true);

}  // namespace

NetworkProtectionAdaptersSettings::NetworkProtectionAdaptersSettings()
    : BaseView(L"NetworkProtectionAdaptersSettings.htm",
               {L"#network-protection-adapters-settings-network-protection",
                L"#network-protection-adapters-settings-advanced-settings"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection NetworkProtectionAdaptersSettings::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection NetworkProtectionAdaptersSettings::ConnectNetworkProtectionClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdaptersSettingsNetworkProtectionLink, slot);
}
boost::signals2::connection NetworkProtectionAdaptersSettings::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAdaptersSettingsAdvancedSettingsLink, slot);
}
boost::signals2::connection NetworkProtectionAdaptersSettings::ConnectAdapterSelected(const AdapterSlot& slot) {
    return adapterSelected_.connect(slot);
}

void NetworkProtectionAdaptersSettings::ShowAdapters(const std::vector<CorvaneServiceKernel::Adapter>& adapters) {
    adapters_ = adapters;
    MarkupFrame::Detail::PageElements::RefreshTable(Document(), AdaptersTable);
}

void NetworkProtectionAdaptersSettings::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (!element->Matches(NetworkProtectionAdaptersSettingsRowButton)) return BaseView::ButtonClick(element);
    try {
        // The button sits two levels below its cell: the row is its third ancestor.
        boost::intrusive_ptr<MarkupFrame::IElement> row = element;
        for (int level = 0; level < 3 && row; ++level) row = row->Parent();
        if (!row) throw std::runtime_error("the button is in no row");
        const auto index = boost::lexical_cast<std::uint64_t>(row->GetAttribute("adapter-index"));
        if (index >= adapters_.size()) throw std::out_of_range("adapter-index past the list");
        // A copy: a slot may show another list meanwhile.
        const CorvaneServiceKernel::Adapter adapter = adapters_[index];
        adapterSelected_(adapter);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::NetworkProtectionAdaptersSettings::ButtonClick",
                             Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

void NetworkProtectionAdaptersSettings::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                                         MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(AdaptersTable)) return;
    RowWindow::Draw(
        table, request, ListWindow::Positions(request, adapters_.size()),
        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& row, std::uint64_t position) {
            const CorvaneServiceKernel::Adapter& adapter = adapters_[position];
            row->SetAttribute("adapter-index", std::to_wstring(position));
            RowWindow::SetCellText(row, 0, adapter.FriendlyName);
            RowWindow::SetCellText(row, 1, adapter.Description);
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            row->RemoveAttribute("adapter-index");
            RowWindow::SetCellText(row, 0, L"");
            RowWindow::SetCellText(row, 1, L"");
        });
}

}  // namespace View
}  // namespace CorvaneDesktop
