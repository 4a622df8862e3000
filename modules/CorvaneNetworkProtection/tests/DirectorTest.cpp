// The director over the real firewall library in its in-memory mode: switches, adapters and profiles, rules and
// the conversions on the way into the core, and the start from an earlier run's store.

#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "ObjectModel.h"
#include "Options.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

namespace {

using namespace CorvaneNetworkProtection;
using Detail::NetworkList;
using Detail::Options;

// Drives a director through its public interface and checks each change from several sides: what
// the director reads back, the rows in the SQLite store, the signals raised and the lines logged.
// Start makes the director and subscribes to its signals, and the handlers write into the
// fixture's members. A test that needs stored data calls Store before Start. Rules, Rule, Rows and
// Addresses turn objects and rows into values that can be compared in one line.
class FirewallDirector : public ::testing::Test {
  protected:
    // The logger is installed before a test can call Start, so lines logged while the director is
    // being made are recorded too; the test of stored rules relies on that.
    void SetUp() override {
        boost::filesystem::remove_all(CorvaneCommon::DataFolder());
        Logger::LoggerHolder::Instance().Set(log);
    }
    // The director goes first, while the recording logger is still installed and the members its
    // signal handlers reach through "this" still exist.
    void TearDown() override {
        director.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }
    // Kept out of SetUp so that a test can fill the store first. The handlers are attached once
    // the director exists, so the counters hold only what the test itself sets off.
    void Start() {
        director = DllHelper::Create<Detail::DirectorImpl<IDirector>>(DllHelper::Create<Detail::ParametersImpl>());
        const auto signals = director->Signals();
        signals->RulesChanged([this] { ++rulesChanged; });
        signals->ProfileChanged([this](const std::string& name) { profilesChanged.push_back(name); });
        signals->Enabled([this](bool value) { enabledSignals.push_back(value); });
        signals->DefaultActionChanged([this](Action::Enum value) { defaultActions.push_back(value); });
    }
    // The store as an earlier run left it; made before the start.
    void Store(const std::string& statements) {
        { Options options; }
        // The Options object above has made the tables by now and is gone again, so plain inserts
        // work. A trigger made here belongs to the database file and therefore also fires for a
        // director that is already running.
        sqlitepp::session(Options::DatabasePath().string()).exec(statements);
    }
    // Joins the first column of all rows with ";", in the order the query gives them. A NULL
    // prints as "NULL", so a row holding 9 and one holding NULL give "9;NULL", while "" is what a
    // query without rows gives.
    std::string Rows(const std::string& query) {
        sqlitepp::session session(Options::DatabasePath().string());
        std::optional<std::string> value;
        std::string all;
        sqlitepp::statement statement(session);
        // Each exec() below fetches the next row into the value bound here and is false once there
        // is none.
        statement << query, sqlitepp::into(value);
        while (statement.exec()) all += (all.empty() ? "" : ";") + value.value_or("NULL");
        return all;
    }
    // A limit of 0 means no limit, so the defaults fetch all rules. QueryRules counts what the
    // list already holds, hence the fresh list on each call.
    std::vector<boost::intrusive_ptr<IRule>> Rules(std::int32_t first = 0, std::int32_t limit = 0) {
        std::vector<boost::intrusive_ptr<IRule>> rules;
        director->QueryRules(first, limit, rules);
        return rules;
    }
    // Makes a rule without adding it. Both bounds of its single remote port range are the given
    // port, and the value is not checked here: a port of 70000 is only refused once the rule is
    // handed to AddRule or EditRule.
    boost::intrusive_ptr<IRule> Rule(std::uint32_t port, std::vector<std::string> remote = {},
                                     const std::string& local = "") {
        auto rule = director->NewRule();
        rule->Action(Action::Deny);
        rule->Protocol(6);
        rule->LocalNetwork()->Address(local);
        auto ports = director->NewPortRange();
        ports->MinValue(port);
        ports->MaxValue(port);
        rule->RemotePorts({ports});
        NetworkList networks;
        for (const auto& address : remote) {
            networks.push_back(director->NewNetwork());
            networks.back()->Address(address);
        }
        rule->RemoteNetworks(networks);
        return rule;
    }
    // Keeps the order of the list, so a comparison also checks that networks were not rearranged.
    static std::vector<std::string> Addresses(const NetworkList& networks) {
        std::vector<std::string> addresses;
        for (const auto& network : networks) addresses.push_back(network->Address());
        return addresses;
    }

    boost::shared_ptr<LoggerTests::RecordingLogger> log = boost::make_shared<LoggerTests::RecordingLogger>();
    boost::intrusive_ptr<IDirector> director;
    // A count rather than a flag, so that a signal raised twice fails a test just as a missing one
    // does.
    int rulesChanged = 0;
    std::vector<std::string> profilesChanged;
    std::vector<bool> enabledSignals;
    std::vector<Action::Enum> defaultActions;
};

TEST_F(FirewallDirector, SwitchesGoToTheCoreThenTheStoreAndTheSignal) {
    Start();
    EXPECT_TRUE(director->Enabled()) << "no settings row: the defaults are in force";
    EXPECT_EQ(Action::Allow, director->DefaultAction());
    // An empty text proves that there is no row at all: a row with an empty column would print
    // "NULL". Reading the switches must not create one.
    EXPECT_EQ("", Rows("select enabled from settings"));

    // No row yet: the one switch changes, the other four are stored with their defaults.
    director->DefaultAction(Action::Deny);
    // "union all" is needed because a plain "union" drops duplicates and would turn the five equal
    // values into a single "1".
    EXPECT_EQ("1;1;1;1;1", Rows("select enabled from settings union all select default_action from settings union "
                                "all select enabled_monitor_process_changes from settings union all select enabled_isc "
                                "from settings union all select enabled_block_port_scans from settings"));
    EXPECT_EQ(std::vector<Action::Enum>{Action::Deny}, defaultActions);
    EXPECT_EQ(Action::Deny, director->DefaultAction());

    // The value in force again still goes all the way.
    director->Enable(true);
    // The firewall was enabled by default, so this call changes no value, yet the signal must come
    // once.
    EXPECT_EQ(std::vector<bool>{true}, enabledSignals);
    director->EnableIsc(false);
    director->EnableMonitorProcessChanges(false);
    director->EnableBlockPortScans(false);
    EXPECT_FALSE(director->EnabledIsc() || director->EnabledMonitorProcessChanges() ||
                 director->EnabledBlockPortScans());
    // In SQLite, joining a NULL with || makes the whole text NULL, so this comparison also shows
    // that none of the five columns was left unset.
    EXPECT_EQ("1|1|0|0|0", Rows("select enabled || '|' || default_action || '|' || enabled_monitor_process_changes || "
                                "'|' || enabled_isc || '|' || enabled_block_port_scans from settings where id=0"));
}

TEST_F(FirewallDirector, RulesThatTheCoreCouldOnlyTakeNarrowedAreRefused) {
    Start();
    const struct {
        const char* what;
        std::uint32_t port;
        std::vector<std::string> remote;
        std::string local;
    } refused[] = {
        {"a port bound of 70000", 70000, {}, ""},
        {"only an IPv6 remote network", 80, {"fe80::1"}, ""},
        {"a local network with a blank", 80, {}, "10.0.0.1 "},
        {"only refused remote networks", 80, {"010.0.0.1", "255.255.255.255"}, ""},
    };
    // One director serves all four cases, so a rule or signal let through by one case would also
    // show up in those after it. Cut to 16 bits, a port of 70000 would become 4464 and the rule
    // would cover a different port.
    for (const auto& test : refused) {
        SCOPED_TRACE(test.what);
        director->AddRule(Rule(test.port, test.remote, test.local));
        EXPECT_TRUE(Rules().empty());
        EXPECT_EQ(0, rulesChanged);
        EXPECT_EQ("", Rows("select id from rules"));
    }
    // The log is not cleared between the cases: four refused rules, one line each.
    EXPECT_EQ(4u, log->Count(Logger::LevelError, L"Rule refused: "));

    // One usable remote network among others is enough; the others are left out, in order.
    director->AddRule(Rule(8000, {"10.0.0.2", "host.example", "0.0.0.0", "10.0.0.3"}, "10.0.0.1"));
    auto rules = Rules();
    ASSERT_EQ(1u, rules.size());
    EXPECT_EQ(1, rulesChanged);
    EXPECT_EQ((std::vector<std::string>{"10.0.0.2", "10.0.0.3"}), Addresses(rules[0]->RemoteNetworks()))
        << "a host name is skipped and the zero address reads back as no network";
    EXPECT_EQ("10.0.0.1", rules[0]->LocalNetwork()->Address());
    EXPECT_EQ(Action::Deny, rules[0]->Action());
    EXPECT_EQ(6u, rules[0]->Protocol());
    ASSERT_EQ(1u, rules[0]->RemotePorts().size());
    EXPECT_EQ(8000u, rules[0]->RemotePorts()[0]->MinValue());
    // The store keeps the rule as it was given.
    EXPECT_EQ("10.0.0.2;host.example;0.0.0.0;10.0.0.3", Rows("select ip from remote_networks order by id"));

    // An edit the core could only take narrowed leaves the rule in force and the store as they were.
    director->EditRule(0, Rule(70000));
    ASSERT_EQ(1u, Rules().size());
    EXPECT_EQ(8000u, Rules()[0]->RemotePorts()[0]->MinValue());
    // This is still the one signal from the AddRule above; a refused edit raises none.
    EXPECT_EQ(1, rulesChanged);
}

// "/usr/bin/../bin/curl" names the program "/usr/bin/curl" names: the rule is kept, stored and read back so, added
// or edited, and a rule that names no program still names none.
TEST_F(FirewallDirector, ARulesProgramIsKeptAsItsPathReadsWithoutDetours) {
    Start();
    auto rule = Rule(80);
    // "bin/.." cancels out and "." falls away, which leaves /usr/bin/curl.
    rule->Process()->Path(L"/usr/bin/../bin/./curl");
    director->AddRule(rule);
    director->AddRule(Rule(81));
    ASSERT_EQ(2u, Rules().size());
    EXPECT_EQ(L"/usr/bin/curl", Rules()[0]->Process()->Path());
    // An empty path has to stay empty: if tidying it gave something like ".", the rule would
    // suddenly name a program.
    EXPECT_EQ(L"", Rules()[1]->Process()->Path());
    EXPECT_EQ("/usr/bin/curl", Rows("select process_path from rules where process_path is not null"));

    auto edited = Rule(82);
    // The doubled slash at the front becomes one, "tool/.." cancels out and the slash at the end
    // is dropped: /opt/bin/tool.
    edited->Process()->Path(L"//opt/tool/../bin/tool/");
    director->EditRule(1, edited);
    EXPECT_EQ(L"/opt/bin/tool", Rules()[1]->Process()->Path());
    EXPECT_EQ("/usr/bin/curl;/opt/bin/tool", Rows("select process_path from rules order by id"));
}

TEST_F(FirewallDirector, RuleIndexesNameTheSameRuleInCoreAndStore) {
    Start();
    for (std::uint32_t port = 1; port <= 5; ++port) director->AddRule(Rule(port));
    EXPECT_EQ(5, rulesChanged);

    // Indexes start at 0, so starting from 2 skips ports 1 and 2 and leaves 3, 4 and 5.
    const auto fromTwo = Rules(2, 0);
    ASSERT_EQ(3u, fromTwo.size());
    EXPECT_EQ(3u, fromTwo[0]->RemotePorts()[0]->MinValue());
    EXPECT_EQ(1u, Rules(0, 1).size()) << "a limit of n gives n rules";
    EXPECT_TRUE(Rules(5, 0).empty());
    // The list starts with one rule, so a limit of 2 leaves room for just one more.
    std::vector<boost::intrusive_ptr<IRule>> appended{director->NewRule()};
    director->QueryRules(0, 2, appended);
    EXPECT_EQ(2u, appended.size()) << "what the list held counts against the limit";

    // The ports go from 1,2,3,4,5 to 1,20,3,4,5 with the edit, then to 20,3,4,5 with the removal,
    // which moves each later rule down by one index.
    director->EditRule(1, Rule(20));
    director->RemoveRule(0);
    // Five additions, one edit and one removal.
    EXPECT_EQ(7, rulesChanged);
    const auto rules = Rules();
    ASSERT_EQ(4u, rules.size());
    EXPECT_EQ(20u, rules[0]->RemotePorts()[0]->MinValue());
    // Sorted by rule_id because that is the order the indexes follow. Port 20 comes first only if
    // the edited rule kept its id and the removal hit the rule before it.
    EXPECT_EQ("20;3;4;5", Rows("select min_value from remote_ports_ranges order by rule_id"));

    log->Clear();
    // Four rules are left, so 0 to 3 are valid; 4 and -1 are the nearest wrong indexes on either
    // side.
    director->EditRule(4, Rule(30));
    director->RemoveRule(-1);
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Wrong rule index. Index: 4. Count: 4"));
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Wrong rule index. Index: -1. Count: 4"));
    EXPECT_EQ(7, rulesChanged);
}

TEST_F(FirewallDirector, AChangeTheStoreFailsIsInForceSignalledAndLogged) {
    Start();
    // The trigger makes each insert into rules fail while the database itself stays usable, so the
    // rest of the test can still query it.
    Store("create trigger fail_rules before insert on rules begin select raise(abort, 'injected'); end");
    director->AddRule(Rule(8000));
    EXPECT_EQ(1u, Rules().size()) << "the core is the source of every read";
    EXPECT_EQ(1, rulesChanged);
    EXPECT_EQ("", Rows("select id from rules"));
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't store the change: it is in force until the next start"));
}

TEST_F(FirewallDirector, StartLoadsTheStoredRulesAndSkipsOnesItWouldNarrow) {
    // Rules 1 and 2 differ only in their port: 8000 fits into 16 bits, 70000 does not. Rule 3
    // comes after the one to be skipped, to show that loading goes on.
    Store(
        "insert into rules values(1, 1, 6, 3, 3, null, null);"
        "insert into remote_ports_ranges values(null, 1, 8000, 8000);"
        "insert into rules values(2, 1, 6, 3, 3, null, null);"
        "insert into remote_ports_ranges values(null, 2, 70000, 70000);"
        "insert into rules values(3, 1, 17, 3, 3, null, '/usr/bin/program');");
    Start();
    const auto rules = Rules();
    ASSERT_EQ(2u, rules.size());
    EXPECT_EQ(8000u, rules[0]->RemotePorts()[0]->MinValue());
    EXPECT_EQ(L"/usr/bin/program", rules[1]->Process()->Path());
    EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Stored rule not applied: a port bound above 65535"));
    EXPECT_EQ("1;2;3", Rows("select id from rules order by id")) << "the skipped rule stays stored";
}

// Needs at least one adapter to be reported and uses the name it finds, so the test does not
// depend on how interfaces are called on the machine.
TEST_F(FirewallDirector, AdaptersAndProfiles) {
    Start();
    std::vector<boost::intrusive_ptr<IAdapter>> adapters;
    director->QueryAdapters(0, 0, adapters);
    ASSERT_FALSE(adapters.empty());
    const std::string name = adapters[0]->Name();
    EXPECT_FALSE(name.empty());
    std::vector<boost::intrusive_ptr<IAdapter>> one;
    director->QueryAdapters(0, 1, one);
    EXPECT_EQ(1u, one.size());
    log->Clear();
    std::vector<boost::intrusive_ptr<IAdapter>> none;
    // Starting right behind the last adapter, for example at 3 when there are three, gives an
    // empty list and is not logged as an error.
    director->QueryAdapters(static_cast<std::int32_t>(adapters.size()), 0, none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(log->Lines().empty());

    // Every adapter got a default profile at the start, stored once the core took it.
    EXPECT_EQ("1|1", Rows("select flags || '|' || stealth from profiles where adapter_name='" + name + "'"));

    auto profile = director->NewProfile(name);
    profile->Flags(3);
    profile->Stealth(static_cast<Stealth::Enum>(0));
    auto zone = profile->NewZone();
    zone->Network()->Address("192.168.7.1");
    zone->Action(Action::Deny);
    auto refused = profile->NewZone();
    // 300 is more than one part of an IPv4 address can hold, so the core cannot take this zone.
    refused->Network()->Address("192.168.7.300");
    profile->Zones({zone, refused});
    director->Profile(profile);
    // Saved twice on purpose: the second save has to replace the first one's profile and zones,
    // not add to them, and still raise its signal.
    director->Profile(profile);
    EXPECT_EQ((std::vector<std::string>{name, name}), profilesChanged);

    const auto read = director->Profile(name);
    EXPECT_EQ(3u, read->Flags());
    EXPECT_EQ(1, read->Stealth()) << "stealth mode never reaches the core";
    ASSERT_EQ(1u, read->Zones().size()) << "one core profile, and a refused zone address drops that zone";
    EXPECT_EQ("192.168.7.1", read->Zones()[0]->Network()->Address());
    EXPECT_EQ(Action::Deny, read->Zones()[0]->Action());
    // Unlike the core, the store keeps the refused zone as well, and each zone just once despite
    // the two saves.
    EXPECT_EQ("192.168.7.1;192.168.7.300", Rows("select ip from zones where adapter_name='" + name + "' order by id"));

    std::string other = name;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    other[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(other[0])));
    // A name whose first character has no other upper-case form stays the same and cannot serve as
    // an unknown one, so the check is left out for it.
    if (other != name) {
        const auto unknown = director->Profile(other);
        EXPECT_TRUE(unknown->Zones().empty()) << "names are compared exactly";
        // An unknown adapter yields a profile with default flags and no zones, not a null pointer,
        // and the miss is logged.
        EXPECT_EQ(1u, unknown->Flags());
        EXPECT_EQ(1u, log->Count(Logger::LevelError, L"Couldn't find profile. Adapter name: "));
    }
}

}  // namespace
