#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneServiceKernel/Rule.h"

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class INetworkProtectionApplicationsRulesBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INetworkProtectionApplicationsRulesBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectNetworkProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdvancedSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAddRuleClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEditRuleClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRemoveRuleClicked(const Slot& slot) = 0;
};

// The firewall's application rules, one row each (program, protocol, action), in the service's order; one rule is
// selected whenever there are any, and edit and remove are usable while one is. A rule is known by its position in
// the list. For the user-interface loop's thread only.
class INetworkProtectionApplicationsRules : public INetworkProtectionApplicationsRulesBase, public IStandings {
  public:
    // Keeps the list whole and draws the rows again; false when the page has no table to draw.
    virtual bool ShowRules(const std::vector<CorvaneServiceKernel::Rule>& rules) = 0;
    virtual const std::vector<CorvaneServiceKernel::Rule>& Rules() const = 0;
    virtual boost::optional<std::uint64_t> SelectedRowIndex() const = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
