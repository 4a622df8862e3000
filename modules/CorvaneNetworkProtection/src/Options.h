#pragma once

#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "sqlitepp/session.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneNetworkProtection {
namespace Detail {

// The firewall's store, NetworkProtection.db in the data folder's Options folder: the five switches, one profile
// per adapter with its zones, and the rules with their ports and networks. The firewall is rebuilt from it at
// every start, so later versions read this file: its tables and rows keep their layout.
//
// A stored rule has no identity the callers see: it is named by its index among the rules in id order.
// A read that fails logs it and leaves its result as far as it got. Every write runs in one transaction, so a
// failure leaves the store as it was before the operation; the write logs it and throws
// CorvaneCommon::StoreWriteFailed with the reason.
//
// Threads: any. mutex_ serialises the operations, since a transaction on the one connection would otherwise take
// in another thread's statements.
class Options {
  public:
    struct Settings {
        bool enabled = true;
        std::int32_t default_action = 0;
        bool enabled_monitor_process_changes = true;
        bool enabled_isc = true;
        bool enabled_block_port_scans = true;
    };

    Options();
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    static boost::filesystem::path DatabasePath();

    // Overwrites the record only when the settings row exists.
    void ReadSettings(Settings& settings);
    void SaveSettings(const Settings& settings);
    // Empty when the adapter has no stored profile (zones without a profile row count as none).
    boost::intrusive_ptr<IProfile> FindProfile(const std::string& adapterName);
    void SaveProfile(boost::intrusive_ptr<IProfile> profile);
    // Appends the stored rules in index order to what the list holds.
    void QueryRules(std::vector<boost::intrusive_ptr<IRule>>& rules);
    // Stores a new rule after every other one.
    void SaveRule(boost::intrusive_ptr<IRule> rule);
    // Replaces the rule at the index; its id, and so its place, stays.
    void SaveRule(int index, boost::intrusive_ptr<IRule> rule);
    void RemoveRule(int index);

  private:
    void CreateSession();
    void CreateTable(const char* statement);
    void DisableStealthMode();
    // The id of the rule at the index; false when there is none.
    bool RuleId(int index, std::int32_t& id);
    void SaveRuleChildren(std::int32_t id, const boost::intrusive_ptr<IRule>& rule);

    std::mutex mutex_;
    sqlitepp::session session_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
