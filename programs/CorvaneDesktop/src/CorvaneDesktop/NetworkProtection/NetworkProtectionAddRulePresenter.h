#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAddRule.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The rule form's links, its cancel (back to the rules without sending) and the browse for a program. The rules
// presenter fills, reads and saves the form. For the user-interface loop's thread only.
class NetworkProtectionAddRule
    : public MarkupFrame::Presenter<NetworkProtectionAddRule, View::INetworkProtectionAddRule> {
  public:
    // Every file: a Linux program carries no name ending, so a pattern of one would hide them all.
    static const wchar_t* const ProgramFilter;
    // File and path must exist.
    static constexpr std::uint32_t ProgramFlags = 0x1800;

    void OnCoordinator(const boost::shared_ptr<View::INetworkProtectionCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }

    void BrowseProgram();

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtectionAddRule>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::INetworkProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
