#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionApplicationsRules.h"

#include <string>

namespace CorvaneDesktop {
namespace View {

// Page "NetworkProtectionApplicationsRules": the table "#network-protection-applications-rules-table" (data rows
// with "rule-index", the program in cell 0, the protocol in cell 1, the action in cell 2; the selected rule's row
// checked; a click on a row selects it), the buttons "-add-rule", "-edit-rule", "-remove-rule" and the links
// "-network-protection", "-advanced-settings". A click on a row that names no rule is logged at 4000. For the
// user-interface loop's thread only.
class NetworkProtectionApplicationsRules
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, INetworkProtectionApplicationsRules> {
  public:
    NetworkProtectionApplicationsRules();

    // "Any" (translated) for 0, "TCP" for 6, "UDP" for 17, any other number in digits.
    static std::wstring ProtocolText(std::uint32_t protocol);

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAddRuleClicked(const Slot& slot) override;
    boost::signals2::connection ConnectEditRuleClicked(const Slot& slot) override;
    boost::signals2::connection ConnectRemoveRuleClicked(const Slot& slot) override;
    bool ShowRules(const std::vector<CorvaneServiceKernel::Rule>& rules) override;
    const std::vector<CorvaneServiceKernel::Rule>& Rules() const override { return rules_; }
    boost::optional<std::uint64_t> SelectedRowIndex() const override { return selection_; }

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    bool RefreshTable();

    std::vector<CorvaneServiceKernel::Rule> rules_;
    boost::optional<std::uint64_t> selection_;
    PageStandings standings_{L"network-protection-applications-rules"};
};

}  // namespace View
}  // namespace CorvaneDesktop
