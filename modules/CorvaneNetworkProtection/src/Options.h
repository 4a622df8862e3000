#pragma once

#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "CorvaneNetworkProtection/Settings.h"
#include "sqlitepp/session.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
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
    // A setting as the settings row holds it: an enumeration as its number.
    template <class Row>
    using Stored = std::conditional_t<std::is_enum_v<typename Row::Value>, std::int32_t, typename Row::Value>;

    // The settings row, a member a setting named after its column (the table's module column), each at its default
    // until read; Field(row) names the row's member.
    struct Settings {
#define CORVANE_DETAIL_NP_STORED_OF(getter_, column_, place_)                                                   \
    Stored<Setting::getter_> column_ = static_cast<Stored<Setting::getter_>>(Setting::getter_::DefaultValue()); \
    Stored<Setting::getter_>& Field(Setting::getter_) { return column_; }                                       \
    const Stored<Setting::getter_>& Field(Setting::getter_) const { return column_; }
        CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_NP_STORED_OF)
#undef CORVANE_DETAIL_NP_STORED_OF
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
    void CreateTable(const std::string& statement) { CreateTable(statement.c_str()); }
    // Adds the settings row's columns a store of an earlier version lacks; their settings read as their defaults.
    void AddMissingSettingColumns();
    void DisableStealthMode();
    // The id of the rule at the index; false when there is none.
    bool RuleId(int index, std::int32_t& id);
    void SaveRuleChildren(std::int32_t id, const boost::intrusive_ptr<IRule>& rule);

    std::mutex mutex_;
    sqlitepp::session session_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
