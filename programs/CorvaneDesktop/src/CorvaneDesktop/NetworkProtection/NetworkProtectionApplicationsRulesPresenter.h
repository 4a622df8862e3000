#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAddRule.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionApplicationsRules.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The application rules: the list read on every new connection, every RulesChanged and every change of the
// language; add and edit through the rule form, which this presenter fills and reads back (checked in a fixed
// order, one warning for the first problem, the form kept), remove after a question. A rule has no identifier: the
// presenter remembers the rule the user opened or chose and, at save or "Yes", sends only while the service's
// list still holds that rule at that position. A change shows only when the service reports it. A remote failure
// ends its handler (one line at 4000); a refusal to this user, or of what the firewall cannot take, is told and
// keeps the form. For the user-interface loop's thread only; its subscriptions end with it.
class NetworkProtectionApplicationsRules
    : public MarkupFrame::Presenter<NetworkProtectionApplicationsRules, View::INetworkProtectionApplicationsRules> {
  public:
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view);
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCoordinator(const boost::shared_ptr<View::INetworkProtectionCoordinator>& view) { coordinator_ = view; }
    void OnAddRule(const boost::shared_ptr<View::INetworkProtectionAddRule>& view);

    void UpdateRules();
    void OpenAddRule();
    void OpenEditRule();
    void ConfirmRemoveRule();
    void RemoveSelectedRule(View::IMessageBox::ActionType::Enum type);
    void SaveRule();
    // The form's rule sent as it was read (added, or the remembered rule edited), once any disagreement with
    // another rule was asked about.
    void SendRule(const CorvaneServiceKernel::Rule& rule);
    void ShowWarningMessage(const std::wstring& title, const std::wstring& text,
                            View::IMessageBox::ActionType::Enum type);
    void FillRuleForm(const CorvaneServiceKernel::Rule& rule);
    // False, with its warning shown, when the form holds no rule the firewall can take.
    bool ReadRuleForm(CorvaneServiceKernel::Rule& rule);

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtectionApplicationsRules>& view) override;

  private:
    typedef std::pair<std::uint64_t, CorvaneServiceKernel::Rule> Remembered;

    bool Warn(const char* text);
    // Asks whether to save a rule that says otherwise than another rule for the same connections of its program;
    // true when it asked (the rule then waits for "Yes").
    bool AskAboutDisagreement(const CorvaneServiceKernel::Rule& rule);
    void RemoveRemembered();
    // Whether the service's list still holds the rule at its position; else the user is told and shown the list.
    bool StillListed(const Remembered& remembered);
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::INetworkProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::INetworkProtectionAddRule> addRule_;
    // The form was opened by the add button (else to edit the rule remembered).
    bool adding_ = false;
    boost::optional<Remembered> edited_;
    boost::optional<Remembered> removed_;
    // The rule read from the form while its disagreement with another rule is asked about.
    boost::optional<CorvaneServiceKernel::Rule> disagreeing_;
    boost::signals2::scoped_connection confirmation_;
    boost::signals2::scoped_connection save_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
