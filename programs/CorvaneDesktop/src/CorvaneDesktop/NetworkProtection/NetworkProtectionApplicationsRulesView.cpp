#include "CorvaneDesktop/NetworkProtection/NetworkProtectionApplicationsRulesView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Action.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/NetworkProtection/ListWindow.h"
#include "CorvaneDesktop/NetworkProtection/RuleTexts.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum NetworkProtectionApplicationsRulesClicked : std::size_t {
    NetworkProtectionApplicationsRulesNetworkProtectionLink,
    NetworkProtectionApplicationsRulesAdvancedSettingsLink,
    AddRule,
    EditRule,
    RemoveRule
};

const wchar_t* const RulesTable = L"#network-protection-applications-rules-table";
const wchar_t* const RuleRow = L"#network-protection-applications-rules-table > tr";
const wchar_t* const RuleButtons =
    L"#network-protection-applications-rules-edit-rule, #network-protection-applications-rules-remove-rule";

const bool NetworkProtectionApplicationsRulesViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionApplicationsRules",
         [] { return boost::make_shared<NetworkProtectionApplicationsRules>(); }),
     true);

}  // namespace

NetworkProtectionApplicationsRules::NetworkProtectionApplicationsRules()
    : BaseView(L"NetworkProtectionApplicationsRules.htm",
               {L"#network-protection-applications-rules-network-protection",
                L"#network-protection-applications-rules-advanced-settings",
                L"#network-protection-applications-rules-add-rule", L"#network-protection-applications-rules-edit-rule",
                L"#network-protection-applications-rules-remove-rule"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

std::wstring NetworkProtectionApplicationsRules::ProtocolText(std::uint32_t protocol) {
    switch (protocol) {
        case 0:
            return Presenter::Translate("Any");
        case 6:
            return L"TCP";
        case 17:
            return L"UDP";
        default:
            return std::to_wstring(protocol);
    }
}

boost::signals2::connection NetworkProtectionApplicationsRules::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection NetworkProtectionApplicationsRules::ConnectNetworkProtectionClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionApplicationsRulesNetworkProtectionLink, slot);
}
boost::signals2::connection NetworkProtectionApplicationsRules::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionApplicationsRulesAdvancedSettingsLink, slot);
}
boost::signals2::connection NetworkProtectionApplicationsRules::ConnectAddRuleClicked(const Slot& slot) {
    return ConnectClicked(AddRule, slot);
}
boost::signals2::connection NetworkProtectionApplicationsRules::ConnectEditRuleClicked(const Slot& slot) {
    return ConnectClicked(EditRule, slot);
}
boost::signals2::connection NetworkProtectionApplicationsRules::ConnectRemoveRuleClicked(const Slot& slot) {
    return ConnectClicked(RemoveRule, slot);
}

bool NetworkProtectionApplicationsRules::ShowRules(const std::vector<CorvaneServiceKernel::Rule>& rules) {
    rules_ = rules;
    return RefreshTable();
}

bool NetworkProtectionApplicationsRules::RefreshTable() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document || !document->QuerySelector(RulesTable)) return false;
    MarkupFrame::Detail::PageElements::RefreshTable(document, RulesTable);
    return true;
}

void NetworkProtectionApplicationsRules::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (!element->Matches(RuleRow)) return BaseView::ButtonClick(element);
    try {
        // The header row and an emptied row carry no index.
        selection_ = boost::lexical_cast<std::uint64_t>(element->GetAttribute("rule-index"));
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::NetworkProtectionApplicationsRules::ButtonClick",
                             Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    RefreshTable();
}

void NetworkProtectionApplicationsRules::TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                                                          MarkupFrame::TableRequest& request) {
    if (!table || !table->Matches(RulesTable)) return;
    MarkListEmpty(table, rules_.empty());
    const std::vector<std::uint64_t> positions = ListWindow::Positions(request, rules_.size());
    ListWindow::KeepSelection(selection_, rules_.size());
    RowWindow::Draw(
        table, request, positions,
        [this](const boost::intrusive_ptr<MarkupFrame::IElement>& row, std::uint64_t position) {
            const CorvaneServiceKernel::Rule& rule = rules_[position];
            row->SetChecked(selection_ && *selection_ == position);
            row->SetAttribute("rule-index", std::to_wstring(position));
            RowWindow::SetCellText(row, 0, ShownText(rule.Process.Path));
            RowWindow::SetCellText(row, 1, ProtocolText(rule.Protocol));
            RowWindow::SetCellText(row, 2, Action::ToString(rule.Action));
            // Two rules of one program differ by these: each row says them.
            RowWindow::SetCellText(row, 3, DirectionText(rule.Direction));
            RowWindow::SetCellText(row, 4, ShownText(WhereText(rule)));
        },
        [](const boost::intrusive_ptr<MarkupFrame::IElement>& row) {
            row->SetChecked(false);
            row->RemoveAttribute("rule-index");
            for (std::size_t cell = 0; cell < 5; ++cell) RowWindow::SetCellText(row, cell, L"");
        });
    standings_.Enable(Document(), L"network-protection-applications-rules-edit-rule", static_cast<bool>(selection_));
    standings_.Enable(Document(), L"network-protection-applications-rules-remove-rule", static_cast<bool>(selection_));
}

void NetworkProtectionApplicationsRules::SetSwitchRefusals(const std::wstring& feature,
                                                           const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void NetworkProtectionApplicationsRules::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop
