// The firewall's store: its tables and migration, the rule indexes, NULL for empty texts, every write all or
// nothing, and a store that cannot be opened.

#include "CorvaneTestSupport/Thrown.h"
#include "Logger/LoggerHolder.h"
#include "ObjectModel.h"
#include "Options.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "RecordingLogger.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace CorvaneNetworkProtection;
using Detail::Options;

// Checks the store from both ends: Options reads and writes it, while a separate SQLite session
// prepares rows beforehand and looks at them afterwards. Constructing an Options creates missing
// tables and columns and runs the migration, so a block that only constructs one stands for a
// start of the product. Tests of older stores therefore build their tables through Database()
// first, and tests of failing writes add triggers after the rows they need are in place.
class FirewallStore : public ::testing::Test {
  protected:
    // RuleIndexesCountInIdOrder also calls this between its cases to get an empty store for each
    // of them.
    void SetUp() override {
        // Each test starts without a data folder, as on a first start.
        boost::filesystem::remove_all(CorvaneCommon::DataFolder());
        Logger::LoggerHolder::Instance().Set(log);
    }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // A session of the test's own on the store, to prepare and look at rows.
    sqlitepp::session& Database() {
        // Opened on first use because opening creates the file, which would spoil the tests of a
        // first start. SQLite creates the file but not the folders above it, so those are made
        // first.
        if (!database) {
            boost::filesystem::create_directories(Options::DatabasePath().parent_path());
            database.emplace(Options::DatabasePath().string());
        }
        return *database;
    }
    // Gives -1 when the query has no row, so a missing row cannot pass for an expected 0.
    std::int32_t Number(const std::string& query) {
        std::int32_t value = -1;
        sqlitepp::statement statement(Database());
        statement << query, sqlitepp::into(value);
        return statement.exec() ? value : -1;
    }
    // All rows of one column joined with commas, a NULL as "NULL"; no rows give an empty text.
    std::string Texts(const std::string& query) {
        std::optional<std::string> value;
        std::string all;
        sqlitepp::statement statement(Database());
        statement << query, sqlitepp::into(value);
        while (statement.exec()) all += (all.empty() ? "" : ",") + value.value_or("NULL");
        return all;
    }
    // Rules with these ids, each with one local port range, remote network and remote port range of its own.
    void StoreRules(std::initializer_list<int> ids) {
        // Constructed first because it creates the tables that the inserts below need.
        Options options;
        for (int id : ids) {
            const std::string text = std::to_string(id);
            // The id goes into every value, so that each child row shows which rule it belongs to:
            // rule 2 has the path /bin/rule2, the ports 2 to 2 and the network 10.0.0.2.
            Database().exec("insert into rules values(" + text + ", 1, 6, 1, 2, null, '/bin/rule" + text + "')");
            Database().exec("insert into local_ports_ranges values(null, " + text + ", " + text + ", " + text + ")");
            Database().exec("insert into remote_networks values(null, " + text + ", '10.0.0." + text + "')");
            Database().exec("insert into remote_ports_ranges values(null, " + text + ", " + text + ", " + text + ")");
        }
    }
    // The rule gets one local port range and one remote network, but no remote ports; the edit of
    // a stored rule relies on that gap to see old child rows go. The range spans two ports: 80
    // gives 80 to 81.
    static boost::intrusive_ptr<IRule> Rule(const std::string& path, std::uint32_t port, const std::string& remote) {
        auto rule = Detail::MakeRule();
        rule->Process()->Path(boost::filesystem::path(path).wstring());
        auto ports = Detail::MakePortRange();
        ports->MinValue(port);
        ports->MaxValue(port + 1);
        rule->LocalPorts({ports});
        auto network = Detail::MakeNetwork();
        network->Address(remote);
        rule->RemoteNetworks({network});
        return rule;
    }

    boost::shared_ptr<LoggerTests::RecordingLogger> log = boost::make_shared<LoggerTests::RecordingLogger>();
    // Empty until Database() is called. Resetting it closes the session, which a test has to do
    // before it deletes the folder and starts again.
    std::optional<sqlitepp::session> database;
};

TEST_F(FirewallStore, FirstStartMakesFolderTablesAndMarkerAndKeepsTheDefaults) {
    ASSERT_FALSE(boost::filesystem::exists(CorvaneCommon::DataFolder()));
    Options options;
    EXPECT_TRUE(boost::filesystem::is_regular_file(Options::DatabasePath()));
    // The eight are settings, profiles, zones, rules, local_ports_ranges, remote_networks,
    // remote_ports_ranges and the marker stealth_and_ics_dropped.
    EXPECT_EQ(8, Number("select count(*) from sqlite_master where type='table'"));
    // The marker works by existing; it holds no rows. Without the table the query would give -1.
    EXPECT_EQ(0, Number("select count(*) from stealth_and_ics_dropped"));
    EXPECT_EQ(1u, log->Count(Logger::LevelInfo, L"disabling stealth mode."));

    Options::Settings settings;
    options.ReadSettings(settings);
    EXPECT_TRUE(settings.enabled && settings.enabled_monitor_process_changes && settings.enabled_isc &&
                settings.enabled_block_port_scans);
    EXPECT_EQ(0, settings.default_action);
    EXPECT_EQ(0, Number("select count(*) from settings")) << "reading writes no row";
}

TEST_F(FirewallStore, MigrationTurnsStealthOffAndSharingOnOnce) {
    // Only the tables the migration changes are made, and no marker, so the store looks like one
    // from before the migration.
    Database().exec(
        "create table settings(id integer primary key, enabled integer, default_action integer, "
        "enabled_monitor_process_changes integer, enabled_isc integer, enabled_block_port_scans integer)");
    Database().exec("create table profiles(adapter_name text primary key, flags integer, stealth integer)");
    Database().exec("insert into settings values(0, 1, 1, 1, 0, 1)");
    // Two different values, 0 and 7, show that the migration writes 1 over whatever was stored.
    Database().exec("insert into profiles values('eth0', 1, 0), ('eth1', 5, 7)");
    { Options options; }
    EXPECT_EQ("1,1", Texts("select stealth from profiles order by adapter_name"));
    EXPECT_EQ(1, Number("select enabled_isc from settings where id=0"));
    EXPECT_EQ(1, Number("select default_action from settings where id=0")) << "the other switches stay";

    // The marker now stands: a later start changes nothing.
    Database().exec("update profiles set stealth=0");
    log->Clear();
    { Options options; }
    EXPECT_EQ("0,0", Texts("select stealth from profiles order by adapter_name"));
    EXPECT_EQ(1u, log->Count(Logger::LevelInfo, L"stealth mode already disabled and ics already enabled."));
}

// The settings row as earlier versions wrote it: its columns in this order, row id 0. The marker stands, so the
// migration leaves sharing as stored.
constexpr char EarlierSettingsTable[] =
    "create table settings(id integer primary key, enabled integer, default_action integer, "
    "enabled_monitor_process_changes integer, enabled_isc integer, enabled_block_port_scans integer)";

TEST_F(FirewallStore, TheSettingsRowKeepsItsLayoutAndReadsBackWhatEarlierVersionsStored) {
    Database().exec(EarlierSettingsTable);
    // With the marker in place the migration does not run; otherwise it would set enabled_isc to 1
    // and hide whether the stored 0 was read.
    Database().exec("create table stealth_and_ics_dropped(id integer)");
    // Every switch off but monitoring, and the default action Block (1): none at its default.
    Database().exec("insert into settings values(0, 0, 1, 1, 0, 0)");
    Options options;
    Options::Settings settings;
    options.ReadSettings(settings);
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(1, settings.default_action);
    EXPECT_TRUE(settings.enabled_monitor_process_changes);
    EXPECT_FALSE(settings.enabled_isc);
    EXPECT_FALSE(settings.enabled_block_port_scans);

    // Written back, each value lands in its own column, and a new store has the same columns in the same order.
    settings.enabled_isc = true;
    settings.default_action = 2;
    options.SaveSettings(settings);
    // In order: id 0, enabled 0, default action 2, monitoring 1, sharing 1, port scans 0. A save
    // that added a second row would show as a further group of values.
    EXPECT_EQ("0,0,2,1,1,0", Texts("select id || ',' || enabled || ',' || default_action || ',' || "
                                   "enabled_monitor_process_changes || ',' || enabled_isc || ',' || "
                                   "enabled_block_port_scans from settings"));
    const std::string layout =
        "id,enabled,default_action,enabled_monitor_process_changes,enabled_isc,"
        "enabled_block_port_scans";
    EXPECT_EQ(layout, Texts("select name from pragma_table_info('settings') order by cid"));
    // Without this reset, Database() would go on using its session on the deleted file, and the
    // check below would see the old layout instead of the new one.
    database.reset();
    boost::filesystem::remove_all(CorvaneCommon::DataFolder());
    { Options fresh; }
    EXPECT_EQ(layout, Texts("select name from pragma_table_info('settings') order by cid"));
}

// A store of a version that had fewer settings: the missing column is added, its setting reads as its default (not
// as off, which its NULL would read as), the others as stored, and a change stores it.
TEST_F(FirewallStore, ASettingsRowWithoutALaterSettingsColumnGetsItsDefault) {
    Database().exec(
        "create table settings(id integer primary key, enabled integer, default_action integer, "
        "enabled_monitor_process_changes integer, enabled_isc integer)");
    // Keeps the migration away, so that the stored 0 for sharing is still there to be read.
    Database().exec("create table stealth_and_ics_dropped(id integer)");
    Database().exec("insert into settings values(0, 0, 2, 0, 0)");
    Options options;
    // Constructing Options has already added the column, before any setting is read or saved.
    EXPECT_EQ(1, Number("select count(*) from pragma_table_info('settings') where name='enabled_block_port_scans'"));
    Options::Settings settings;
    options.ReadSettings(settings);
    EXPECT_TRUE(settings.enabled_block_port_scans);
    // The stored zeros must survive: the default applies to the added column alone, not to the
    // whole row.
    EXPECT_FALSE(settings.enabled || settings.enabled_monitor_process_changes || settings.enabled_isc);
    EXPECT_EQ(2, settings.default_action);

    settings.enabled_block_port_scans = false;
    options.SaveSettings(settings);
    // A new object starts with the switch on, so reading it as off can only come from the store.
    Options::Settings again;
    options.ReadSettings(again);
    EXPECT_FALSE(again.enabled_block_port_scans);
    EXPECT_EQ(0, Number("select enabled_block_port_scans from settings where id=0"));
    // A second start finds every column and adds none.
    log->Clear();
    { Options later; }
    EXPECT_EQ(0u, log->Count(Logger::LevelError, L""));
}

// Had the migration run, the stealth value would be 1 instead of the stored 0.
TEST_F(FirewallStore, AnEmptyMarkerTableCountsAsDone) {
    Database().exec("create table profiles(adapter_name text primary key, flags integer, stealth integer)");
    Database().exec("create table stealth_and_ics_dropped(id integer)");
    Database().exec("insert into profiles values('eth0', 1, 0)");
    { Options options; }
    EXPECT_EQ(0, Number("select stealth from profiles"));
}

TEST_F(FirewallStore, ProfilesAreFoundByTheirRowAndSavedWithTheirZonesOnce) {
    Options options;
    Database().exec("insert into zones values(null, 'eth0', '10.0.0.1', 1)");
    EXPECT_FALSE(options.FindProfile("eth0")) << "zones without a profile row make no profile";

    // Interface names are bytes: one that is not UTF-8 comes back unchanged.
    const std::string name = "wl\xff\x01";
    auto profile = Detail::MakeProfile(name);
    // The highest bit is set to show that the flags come back as an unsigned value; read as a
    // signed 32-bit number they would be -2147483647.
    profile->Flags(0x80000001u);
    profile->Stealth(static_cast<Stealth::Enum>(0));
    auto zone = profile->NewZone();
    zone->Network()->Address("192.168.1.0");
    zone->Action(Action::Deny);
    // A zone without an address is stored with NULL and has to come back as a zone with an empty
    // address, not vanish.
    auto empty = profile->NewZone();
    profile->Zones({zone, empty});
    options.SaveProfile(profile);
    options.SaveProfile(profile);
    EXPECT_EQ(1, Number("select count(*) from profiles where adapter_name<>'eth0'"));
    // Two rows after two saves: the second save replaced the zones of the first. The eth0 row
    // inserted by hand is filtered out, as it belongs to no profile saved here.
    EXPECT_EQ("192.168.1.0,NULL", Texts("select ip from zones where adapter_name<>'eth0' order by id"));

    const auto found = options.FindProfile(name);
    ASSERT_TRUE(found);
    EXPECT_EQ(name, found->AdapterName());
    EXPECT_EQ(0x80000001u, found->Flags());
    EXPECT_EQ(0, found->Stealth());
    ASSERT_EQ(2u, found->Zones().size());
    EXPECT_EQ("192.168.1.0", found->Zones()[0]->Network()->Address());
    EXPECT_EQ(Action::Deny, found->Zones()[0]->Action());
    EXPECT_EQ("", found->Zones()[1]->Network()->Address());
    EXPECT_FALSE(options.FindProfile("WL\xff\x01")) << "names are compared exactly";

    // Saving an empty list must remove the stored zones; leaving them alone would bring them back
    // on the next read.
    profile->Zones({});
    options.SaveProfile(profile);
    EXPECT_EQ(0, Number("select count(*) from zones where adapter_name<>'eth0'"));
}

// An index is a position among the rules sorted by id, not the id itself. The gaps in the ids make
// the two differ, so a mix-up hits the wrong rule or none.
TEST_F(FirewallStore, RuleIndexesCountInIdOrder) {
    struct Case {
        const char* what;
        std::initializer_list<int> ids;
        std::function<void(Options&)> change;
        const char* rules;          // ids and paths left, in index order
        const char* remoteRuleIds;  // rule_id of every remote network row
        // A null pointer means the change has to succeed. Otherwise this is the line to be logged,
        // and the change has to throw.
        const wchar_t* logged;
    };
    // Index 0 of the ids 4, 9 and 12 is rule 4, which leaves 9 and 12. A new rule after 1 and 7
    // gets 8, one above the highest id, so it goes to the end and does not fill the gap. Index 1
    // of the ids 1 and 7 is rule 7, which keeps its id when saved.
    const Case cases[] = {
        {"index 3 of three rules",
         {1, 2, 3},
         [](Options& o) { o.SaveRule(3, Rule("/x", 1, "10.9.9.9")); },
         "1,2,3",
         "1,2,3",
         L"Couldn't get rule id. Index: 3"},
        {"removing index 3 of three",
         {1, 2, 3},
         [](Options& o) { o.RemoveRule(3); },
         "1,2,3",
         "1,2,3",
         L"Couldn't get rule id. Index: 3"},
        {"removing index -1",
         {1, 2, 3},
         [](Options& o) { o.RemoveRule(-1); },
         "1,2,3",
         "1,2,3",
         L"Couldn't get rule id. Index: -1"},
        {"removing index 0 of ids 4, 9, 12", {4, 9, 12}, [](Options& o) { o.RemoveRule(0); }, "9,12", "9,12", nullptr},
        {"a new rule after ids 1 and 7",
         {1, 7},
         [](Options& o) { o.SaveRule(Rule("/new", 80, "10.1.1.1")); },
         "1,7,8",
         "1,7,8",
         nullptr},
        {"saving index 1 of ids 1 and 7",
         {1, 7},
         [](Options& o) { o.SaveRule(1, Rule("/edit", 80, "10.1.1.1")); },
         "1,7",
         "1,7",
         nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Closed before SetUp deletes the folder, so that the next query opens the new file and
        // not the deleted one.
        database.reset();
        SetUp();
        // Cleared for each case, so the count at the end of the loop covers one change only.
        log->Clear();
        StoreRules(test.ids);
        {
            Options options;
            // An index the store does not hold changes nothing and is thrown, as a write that cannot be made.
            try {
                test.change(options);
                // Reached only when nothing was thrown, which is right just for the cases that
                // expect no log line.
                EXPECT_FALSE(test.logged) << "the change was taken as stored";
            } catch (const std::exception& error) {
                ASSERT_TRUE(test.logged) << error.what();
                // Takes what follows the last space of the expected line: "Couldn't get rule id.
                // Index: -1" gives "-1", which the exception's text must end with.
                const std::wstring index = std::wstring(test.logged).substr(std::wstring(test.logged).rfind(L' ') + 1);
                EXPECT_EQ(error.what(), "the firewall rules could not be stored: no stored rule has the index " +
                                            std::string(index.begin(), index.end()));
            }
        }
        EXPECT_EQ(test.rules, Texts("select id from rules order by id"));
        // A removed rule must take its networks with it, and a refused change must leave them all
        // in place.
        EXPECT_EQ(test.remoteRuleIds, Texts("select rule_id from remote_networks order by rule_id"));
        if (test.logged) {
            EXPECT_EQ(1u, log->Count(Logger::LevelError, test.logged));
        }
    }
    // After the last case: index 1 kept id 7 and has exactly the given children.
    EXPECT_EQ("/edit", Texts("select process_path from rules where id=7"));
    EXPECT_EQ("10.1.1.1", Texts("select ip from remote_networks where rule_id=7"));
    EXPECT_EQ(80, Number("select min_value from local_ports_ranges where rule_id=7"));
    // StoreRules gave rule 7 a remote port range and the edit has none, so the old row must be
    // gone: saving replaces the children and does not merge them.
    EXPECT_EQ(0, Number("select count(*) from remote_ports_ranges where rule_id=7"));
    Options options;
    std::vector<boost::intrusive_ptr<IRule>> rules;
    options.QueryRules(rules);
    ASSERT_EQ(2u, rules.size());
    EXPECT_EQ(L"/edit", rules[1]->Process()->Path());
}

TEST_F(FirewallStore, RulesReadBackAsStoredAndAreAppended) {
    Options options;
    // Empty texts and a port above 65535: the store takes the values as they are, and checking
    // them is left to the conversion for the core.
    auto stored = Rule("", 70000, "");
    stored->Action(Action::Report);
    stored->Protocol(17);
    stored->IpVersion(static_cast<IpVersion::Enum>(1));
    stored->Direction(static_cast<Direction::Enum>(2));
    auto remote = Detail::MakePortRange();
    // The lower bound is above the upper one on purpose; the store must neither swap nor reject
    // them.
    remote->MinValue(100);
    remote->MaxValue(10);
    stored->RemotePorts({remote});
    options.SaveRule(stored);
    EXPECT_EQ("NULL", Texts("select process_path from rules"));
    EXPECT_EQ("NULL", Texts("select local_network from rules"));
    EXPECT_EQ("NULL", Texts("select ip from remote_networks"));

    // The list already holds a rule, to show that QueryRules appends and does not clear it.
    std::vector<boost::intrusive_ptr<IRule>> rules{Detail::MakeRule()};
    const auto first = rules.front();
    options.QueryRules(rules);
    ASSERT_EQ(2u, rules.size());
    EXPECT_EQ(first, rules[0]) << "the caller's rules stay in front";
    const auto& rule = rules[1];
    EXPECT_EQ(Action::Report, rule->Action());
    EXPECT_EQ(17u, rule->Protocol());
    EXPECT_EQ(1, rule->IpVersion());
    EXPECT_EQ(2, rule->Direction());
    EXPECT_TRUE(rule->Process()->Path().empty());
    EXPECT_EQ("", rule->LocalNetwork()->Address());
    ASSERT_EQ(1u, rule->LocalPorts().size());
    EXPECT_EQ(70000u, rule->LocalPorts()[0]->MinValue());
    ASSERT_EQ(1u, rule->RemoteNetworks().size());
    // The NULL address still gives a network object, so the number of networks stays the same as
    // when the rule was saved.
    EXPECT_EQ("", rule->RemoteNetworks()[0]->Address());
    ASSERT_EQ(1u, rule->RemotePorts().size());
    EXPECT_EQ(100u, rule->RemotePorts()[0]->MinValue());
    EXPECT_EQ(10u, rule->RemotePorts()[0]->MaxValue());
}

TEST_F(FirewallStore, AWriteThatFailsHalfwayLeavesNothingOfIt) {
    // These rows, and the profile saved below, go in before the triggers exist; afterwards the
    // same inserts would fail.
    StoreRules({1, 2});
    Options options;
    auto profile = Detail::MakeProfile("eth0");
    auto zone = profile->NewZone();
    zone->Network()->Address("10.0.0.1");
    profile->Zones({zone});
    options.SaveProfile(profile);
    // A failure at the remote networks: after the rule row and its local ports, before the rest.
    Database().exec(
        "create trigger fail_networks before insert on remote_networks begin select raise(abort, "
        "'injected'); end");
    Database().exec("create trigger fail_zones before insert on zones begin select raise(abort, 'injected'); end");

    EXPECT_THROW(options.SaveRule(Rule("/new", 80, "10.1.1.1")), CorvaneCommon::StoreWriteFailed);
    EXPECT_THROW(options.SaveRule(1, Rule("/edit", 81, "10.1.1.2")), CorvaneCommon::StoreWriteFailed);
    profile->Zones({profile->NewZone(), profile->NewZone()});
    EXPECT_THROW(options.SaveProfile(profile), CorvaneCommon::StoreWriteFailed);
    // Three failed writes, each logged once with the text raised by its trigger.
    EXPECT_EQ(3u, log->Count(Logger::LevelError, L"injected"));

    // No rule 3: the row inserted before the failure was taken back.
    EXPECT_EQ("1,2", Texts("select id from rules order by id"));
    EXPECT_EQ("/bin/rule2", Texts("select process_path from rules where id=2"));
    EXPECT_EQ("1,2", Texts("select rule_id from local_ports_ranges order by rule_id"));
    // Rule 2 still has its port 2 and not 81, although the new local ports were written before the
    // failure.
    EXPECT_EQ("2", Texts("select min_value from local_ports_ranges where rule_id=2"));
    EXPECT_EQ("10.0.0.1", Texts("select ip from zones where adapter_name='eth0'"));

    // Removal deletes from four tables: a failure after the first leaves the rule whole.
    Database().exec(
        "create trigger fail_removal before delete on remote_ports_ranges begin select raise(abort, "
        "'injected'); end");
    // The trigger sits on one of the child tables, so rows already deleted from other tables must
    // come back with the rollback.
    EXPECT_THROW(options.RemoveRule(0), CorvaneCommon::StoreWriteFailed);
    EXPECT_EQ("1,2", Texts("select id from rules order by id"));
    EXPECT_EQ("1,2", Texts("select rule_id from remote_networks order by rule_id"));
}

// A store that cannot be opened answers the reads' defaults, and every write throws, naming what was not stored.
TEST_F(FirewallStore, AStoreThatCannotBeOpenedAnswersDefaultsAndRefusesEveryWrite) {
    // A directory stands where the database file belongs, and SQLite cannot open a directory as a
    // database.
    boost::filesystem::create_directories(Options::DatabasePath());
    Options options;
    EXPECT_GE(log->Lines().size(), 8u);
    // Drops what the failed opening logged, so that the count at the end covers only the
    // operations below.
    log->Clear();

    Options::Settings settings;
    // Differs from the default of 0, to show that a failed read leaves the caller's settings alone
    // and does not reset them.
    settings.default_action = 2;
    options.ReadSettings(settings);
    EXPECT_EQ(2, settings.default_action);
    EXPECT_FALSE(options.FindProfile("eth0"));
    std::vector<boost::intrusive_ptr<IRule>> rules;
    options.QueryRules(rules);
    EXPECT_TRUE(rules.empty());
    const std::string closed = " could not be stored: the database session is not open";
    // Both overloads of SaveRule are listed, adding and replacing. Replacing or removing index 0
    // must report the closed session and not a missing index, so the session is checked before the
    // index is looked up.
    const struct {
        std::function<void()> write;
        std::string reason;
    } writes[] = {
        {[&] { options.SaveSettings(settings); }, "the firewall settings" + closed},
        {[&] { options.SaveProfile(Detail::MakeProfile("eth0")); }, "the network profile" + closed},
        {[&] { options.SaveRule(Rule("/x", 1, "10.0.0.1")); }, "the firewall rules" + closed},
        {[&] { options.SaveRule(0, Rule("/x", 1, "10.0.0.1")); }, "the firewall rules" + closed},
        {[&] { options.RemoveRule(0); }, "the firewall rules" + closed},
    };
    for (const auto& write : writes) {
        // Compares the whole text of the exception, so each write has to name its own kind of data
        // as well as the cause.
        EXPECT_EQ(CorvaneTestSupport::Thrown(write.write), write.reason);
    }
    for (const auto& line : log->Lines()) EXPECT_EQ(Logger::LevelError, line.level);
    // Three reads (settings, profile, rules) and five writes. The reads log too, although they
    // throw nothing, so a failed read still leaves a trace.
    EXPECT_EQ(8u, log->Lines().size()) << "every operation logs its failure once";
}

}  // namespace
