// IRpcNetworkProtection over its socket: every method reaching the firewall module, rules and profiles converted
// field by field in both directions, the answers without the module, the module's signals relayed once each, the
// pending-rule questions, and the changes queued behind the PIN lock.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "FakeNetworkProtection.h"
#include "Rpc/RpcNetworkProtection.h"
#include "ScanningTestSupport.h"

#include <limits>

namespace ScanningTests {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The client makes the calls and the receiver takes the relayed signals, so one object stands for
// a whole connected program. Tests that expect signals, or expect none, call Listen and then
// Connect on it; the others use only the client half.
typedef ClientProgram<Kernel::RpcNetworkProtectionData> FirewallProgram;

// Codes outside the tables travel as they are.
const auto OddVersion = static_cast<Firewall::IpVersion::Enum>(5);
// Shows as the 9 in SampleRuleText, after the 5 of OddVersion. A conversion that mapped an unknown
// code to a default would change that text.
const auto OddDirection = static_cast<Firewall::Direction::Enum>(9);
// Shows as the 3 in SampleProfileText.
const auto OddStealth = static_cast<Firewall::Stealth::Enum>(3);

// A rule with a different value in each field, so that two swapped fields would show. The remote
// networks and the local ports hold two entries each, which makes their order visible, and the
// path holds a non-ASCII character to test its encoding on the way.
Kernel::Rule SampleRule() {
    Kernel::Rule rule;
    rule.Action = Firewall::Action::Deny;
    rule.Protocol = 17;
    rule.IpVersion = OddVersion;
    rule.Direction = OddDirection;
    rule.LocalNetwork.Ip = "192.168.1.10";
    rule.RemoteNetworks = {{"10.0.0.1"}, {"fe80:0:0:0:0:0:0:1"}};
    rule.LocalPorts = {{1024, 2048}, {80, 80}};
    // The minimum is above the maximum on purpose: the conversion must carry both numbers as they
    // are and not sort them, hence 65535-1 in the text.
    rule.RemotePorts = {{65535, 1}};
    rule.Process.Path = L"/usr/bin/caf\u00e9";
    return rule;
}
// What Text(SampleRule()) gives, and also what the fake module writes in its journal for the same
// rule. The three have to change together. Deny prints as 1, and Shown writes the accented letter
// as <E9>.
const char* const SampleRuleText =
    "1 17 5 9 local 192.168.1.10 remote 10.0.0.1,fe80:0:0:0:0:0:0:1 ports 1024-2048,80-80 to 65535-1 for "
    "/usr/bin/caf<E9>";

// One zone for each of the three actions, which print as 0, 1 and 2. The last zone has an empty
// address, so an empty string has to survive both directions as well.
Kernel::Profile SampleProfile() {
    Kernel::Profile profile;
    profile.AdapterName = "eth0";
    profile.Flags = 7;
    profile.Stealth = OddStealth;
    profile.Zones = {{{"10.0.0.0"}, Firewall::Action::Allow},
                     {{"192.168.0.0"}, Firewall::Action::Deny},
                     {{""}, Firewall::Action::Report}};
    return profile;
}
// What Text(SampleProfile()) gives: name, flags, stealth, then address:action for each zone. The
// bare :2 at the end is the zone without an address.
const char* const SampleProfileText = "eth0 7 3 10.0.0.0:0,192.168.0.0:1,:2";

// The records as text, every field.
std::string Text(const Kernel::Rule& rule) {
    // Each list is joined by adding a comma only when something is already there, so {1024, 2048}
    // and {80, 80} become 1024-2048,80-80, and an empty list leaves nothing between its labels.
    std::string remote, local, far;
    for (const Kernel::Network& network : rule.RemoteNetworks) remote += (remote.empty() ? "" : ",") + network.Ip;
    for (const Kernel::PortRange& range : rule.LocalPorts)
        local += (local.empty() ? "" : ",") + std::to_string(range.MinValue) + "-" + std::to_string(range.MaxValue);
    for (const Kernel::PortRange& range : rule.RemotePorts)
        far += (far.empty() ? "" : ",") + std::to_string(range.MinValue) + "-" + std::to_string(range.MaxValue);
    // The enums are printed as numbers, which is what lets a code outside the tables appear in the
    // expected text at all.
    return std::to_string(rule.Action) + " " + std::to_string(rule.Protocol) + " " + std::to_string(rule.IpVersion) +
           " " + std::to_string(rule.Direction) + " local " + rule.LocalNetwork.Ip + " remote " + remote + " ports " +
           local + " to " + far + " for " + Shown(rule.Process.Path);
}

// The overload for profiles. A zone adds at least a colon and a number, so the comma rule holds
// even when an address is empty.
std::string Text(const Kernel::Profile& profile) {
    std::string zones;
    for (const Kernel::Zone& zone : profile.Zones)
        zones += (zones.empty() ? "" : ",") + zone.Network.Ip + ":" + std::to_string(zone.Action);
    return profile.AdapterName + " " + std::to_string(profile.Flags) + " " + std::to_string(profile.Stealth) + " " +
           zones;
}

// One row of the table that several tests walk. An empty checked list also has a meaning for them:
// it marks a change that is queued without asking the module first.
struct Setter {
    // Also the name in the PIN lock's log lines, so it must be spelled exactly as the server
    // object logs it.
    const char* method;
    std::function<void(FirewallProgram&)> call;
    // What the change makes of the module, in its journal.
    std::vector<std::string> journal;
    // What its check of the record asks of the module before the change is queued (the change makes the module's
    // object again from the same record when it runs).
    std::vector<std::string> checked;
};

// Each queued method once, as the program calls it.
const std::vector<Setter>& Setters() {
    // Built once, on the first call, and shared by the tests. The arguments sit at the edges where
    // they can: rule index -1 for the sign, 2147483647 for the full 32-bit range, a path outside
    // ASCII. Three rows, SetProfile, AddRule and EditRule, carry a record and so have a check; the
    // other seven do not. Each method appears once, because the tests expect exactly one log line
    // for it.
    static const std::vector<Setter> setters = {
        {"Enable", [](FirewallProgram& p) { p.client.Enable(false); }, {"Enable 0"}, {}},
        {"EnableIsc", [](FirewallProgram& p) { p.client.EnableIsc(true); }, {"EnableIsc 1"}, {}},
        {"EnableBlockPortScans",
         [](FirewallProgram& p) { p.client.EnableBlockPortScans(false); },
         {"EnableBlockPortScans 0"},
         {}},
        {"EnableMonitorProcessChanges",
         [](FirewallProgram& p) { p.client.EnableMonitorProcessChanges(false); },
         {"EnableMonitorProcessChanges 0"},
         {}},
        {"DefaultAction",
         [](FirewallProgram& p) { p.client.DefaultAction(Firewall::Action::Report); },
         {"DefaultAction 2"},
         {}},
        {"SetProfile",
         [](FirewallProgram& p) { p.client.SetProfile(SampleProfile()); },
         {"CreateProfile eth0", std::string("Profile (store) ") + SampleProfileText},
         {"CreateProfile eth0", std::string("ProfileRefusal ") + SampleProfileText}},
        {"AddRule",
         [](FirewallProgram& p) { p.client.AddRule(SampleRule()); },
         {"CreateRule", std::string("AddRule ") + SampleRuleText},
         {"CreateRule", std::string("RuleRefusal ") + SampleRuleText}},
        {"SetPendingRuleAction",
         [](FirewallProgram& p) { p.client.SetPendingRuleAction(L"/opt/\u00fc", true); },
         {"SetPendingRuleAction /opt/<FC> 1"},
         {}},
        {"EditRule",
         [](FirewallProgram& p) { p.client.EditRule(-1, SampleRule()); },
         {"CreateRule", std::string("EditRule -1 ") + SampleRuleText},
         {"CreateRule", std::string("RuleRefusal ") + SampleRuleText}},
        {"RemoveRule",
         [](FirewallProgram& p) { p.client.RemoveRule(std::numeric_limits<std::int32_t>::max()); },
         {"RemoveRule 2147483647"},
         {}},
    };
    return setters;
}

// Widens character by character without decoding, which is enough for the ASCII method names it is
// given.
std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

class NetworkProtectionRpcTest : public ScanningFixture {
  protected:
    // Subscribes to all nine signals and turns each into a line of text with its value, so a test
    // can compare kinds, values and order in a single list. The tests call it before Connect, so
    // that the handlers are in place when signals can arrive.
    void Listen(FirewallProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::Enabled>(
            [this](bool v) { callbacks_.Add("Enabled " + std::to_string(v)); });
        // The value is printed as a number, so an action outside the table, such as -7, can be
        // told from the known ones.
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::DefaultActionChanged>(
            [this](FirewallAction a) { callbacks_.Add("DefaultActionChanged " + std::to_string(a)); });
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::MonitorProcessChangesEnabled>(
            [this](bool v) { callbacks_.Add("MonitorProcessChangesEnabled " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::IscEnabled>(
            [this](bool v) { callbacks_.Add("IscEnabled " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::BlockPortScansEnabled>(
            [this](bool v) { callbacks_.Add("BlockPortScansEnabled " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::AdapterChanged>(
            [this]() { callbacks_.Add("AdapterChanged"); });
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::ProfileChanged>(
            [this](const std::string& name) {
                // The name is treated as raw bytes, since it need not be valid UTF-8. Going
                // through unsigned char keeps a byte such as 0xFF at 255 where a signed char would
                // turn negative, and Shown then prints it as <FF>.
                std::wstring bytes;
                for (const unsigned char byte : name) bytes += static_cast<wchar_t>(byte);
                // The closing bar marks where the name ends: an empty name gives "ProfileChanged
                // |", and a trailing space would be seen.
                callbacks_.Add("ProfileChanged " + Shown(bytes) + "|");
            });
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::RulesChanged>(
            [this]() { callbacks_.Add("RulesChanged"); });
        program.receiver.on<CorvaneServiceKernel::IRpcNetworkProtectionSignal::Method::PendingVerdictRuleAvailable>(
            [this]() { callbacks_.Add("PendingVerdictRuleAvailable"); });
    }

    // Puts a recording module in place and hands it back, so the test can read its journal and
    // raise its signals. The tests do this before Serve; one that skips it runs without a firewall
    // module.
    boost::intrusive_ptr<FakeFirewall> UseFirewall() {
        const auto firewall = DllHelper::Create<FakeFirewall>();
        modules_->SetNetworkProtection(firewall);
        return firewall;
    }

    // Puts in a PIN lock that holds changes back until the test calls Confirm, or discards them on
    // Drop. A test that skips this has no PIN lock at all, which is a case of its own and not an
    // open lock.
    boost::intrusive_ptr<GatedPinCode> UseGatedPinCode() {
        const auto pinCode = DllHelper::Create<GatedPinCode>();
        modules_->SetPinCode(pinCode);
        return pinCode;
    }

    // The handlers set by Listen write here through the captured fixture. The program is a local
    // of the test body and so is gone before this member is.
    Callbacks callbacks_;
};

// The values expected from the getters are the opposite of those given without a module (true
// against false, Report against Allow), so an answer that never came from the module would fail
// here.
TEST_F(NetworkProtectionRpcTest, GettersAskTheModuleAndEverySetterReachesItThroughThePinLock) {
    const auto firewall = UseFirewall();
    const auto pinCode = UseGatedPinCode();
    Serve();
    FirewallProgram program;
    EXPECT_TRUE(program.client.Initialized());
    EXPECT_TRUE(program.client.Enabled());
    EXPECT_TRUE(program.client.EnabledIsc());
    EXPECT_TRUE(program.client.EnabledBlockPortScans());
    EXPECT_TRUE(program.client.EnabledMonitorProcessChanges());
    EXPECT_EQ(program.client.DefaultAction(), Firewall::Action::Report);

    // Lists are appended to, behind what the program sent; the integers reach the module as they are.
    std::vector<Kernel::Adapter> adapters = {{"sent", L"S", L"D"}};
    program.client.QueryAdapters(-1, 7, adapters);
    // The one sent plus the two of the module.
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].Name, "sent");
    EXPECT_EQ(adapters[1].Name, "eth0");
    EXPECT_EQ(adapters[1].FriendlyName, L"Wired");
    EXPECT_EQ(adapters[1].Description, L"Intel \u00e9 card");
    // The module's second adapter is empty in all three fields. Joining them tests the three with
    // one comparison.
    EXPECT_EQ(adapters[2].Name + Narrow(adapters[2].FriendlyName + adapters[2].Description), "");
    std::vector<Kernel::Rule> rules(1);
    program.client.QueryRules(3, -4, rules);
    EXPECT_EQ(rules.size(), 1u) << "the module holds no rule yet";
    // The whole journal up to here: the getters above leave no entry, so the loop below starts
    // from these two lines.
    EXPECT_THAT(firewall->journal.Entries(), ElementsAre("QueryAdapters -1 7", "QueryRules 3 -4"));

    // Each change: the request line at once, then, once the lock lets it run, the execute line and the module call.
    for (const Setter& setter : Setters()) {
        SCOPED_TRACE(setter.method);
        // The journal keeps growing over the rows, so each row is measured against a copy taken
        // just before its call.
        std::vector<std::string> before = firewall->journal.Entries();
        setter.call(program);
        // The change has to be in the queue before the log and the journal are read, or the checks
        // below could look too early.
        ASSERT_TRUE(pinCode->WaitForQueued(1));
        EXPECT_EQ(CountLines(L"PinCode::Request - " + Wide(setter.method), Logger::LevelDebug), 1u);
        // Together with the journal check below, this shows that the change is still held: it has
        // been requested, the record has been checked, and nothing has run.
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + Wide(setter.method), Logger::LevelDebug), 0u);
        before.insert(before.end(), setter.checked.begin(), setter.checked.end());
        EXPECT_EQ(firewall->journal.Entries(), before);
        pinCode->Confirm();
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + Wide(setter.method), Logger::LevelDebug), 1u);
        const std::vector<std::string> after = firewall->journal.Entries();
        // Skips what was there before and what the check added. For AddRule the check leaves
        // CreateRule and RuleRefusal, and what remains after Confirm must be a second CreateRule
        // and then AddRule.
        EXPECT_THAT(std::vector<std::string>(after.begin() + before.size(), after.end()),
                    ElementsAreArray(setter.journal));
    }
}

// Without the module every answer is as sent; a rule or a profile, which the module would check, is refused at once,
// and every other change fails once the PIN lock runs it: its requester hears that the firewall is not running.
TEST_F(NetworkProtectionRpcTest, WithoutTheModuleEveryAnswerIsAsSentAndEveryChangeFailsNamingIt) {
    const auto pinCode = UseGatedPinCode();
    Serve();
    FirewallProgram program;
    // The handlers are there only to show, at the end, that a failed change raises no signal.
    Listen(program);
    Connect(program, handles_->networkProtectionRpc);
    EXPECT_FALSE(program.client.Initialized());
    EXPECT_FALSE(program.client.Enabled());
    EXPECT_FALSE(program.client.EnabledIsc());
    EXPECT_FALSE(program.client.EnabledBlockPortScans());
    EXPECT_FALSE(program.client.EnabledMonitorProcessChanges());
    // Allow prints as 0 in the texts above, so this is the zero value of the action.
    EXPECT_EQ(program.client.DefaultAction(), Firewall::Action::Allow);
    std::vector<Kernel::Adapter> adapters = {{"sent", L"S", L"D"}};
    program.client.QueryAdapters(0, 0, adapters);
    ASSERT_EQ(adapters.size(), 1u);
    // The three fields joined: sent, S and D all come back untouched.
    EXPECT_EQ(adapters[0].Name + Narrow(adapters[0].FriendlyName + adapters[0].Description), "sentSD");
    std::vector<Kernel::Rule> rules = {SampleRule()};
    program.client.QueryRules(0, 0, rules);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(Text(rules[0]), SampleRuleText);
    Kernel::Profile profile = SampleProfile();
    // A different adapter is asked for than the record names, and the text must still begin with
    // eth0: not even the name is filled in when there is no module.
    program.client.GetProfile("wlan0", profile);
    EXPECT_EQ(Text(profile), SampleProfileText);
    std::wstring path = L"/as/sent";
    EXPECT_FALSE(program.client.GetPendingRule(path));
    EXPECT_EQ(path, L"/as/sent");

    // Counts the changes that reach the queue, seven of the ten rows. The three with a record must
    // throw instead.
    std::size_t queued = 0;
    for (const Setter& setter : Setters()) {
        if (setter.checked.empty()) {
            setter.call(program);
            ++queued;
            continue;
        }
        try {
            setter.call(program);
            // Reached only when the call returned normally.
            ADD_FAILURE() << setter.method << " was queued without the module";
        } catch (const RCF::RemoteException& e) {
            // A different code from the one for a refused record, which is RcfError_UserException,
            // so a program can tell a missing module from a record it should correct.
            EXPECT_EQ(e.getErrorId(), RCF::RcfError_FeatureNotAvailable) << setter.method;
            EXPECT_EQ(e.getErrorString(), "network protection is not running") << setter.method;
        }
    }
    ASSERT_TRUE(pinCode->WaitForQueued(queued)) << "a change is queued also without the module";
    // Taken after the queue is full and before Confirm, so the request lines are already counted
    // and only what running the changes logs can add to the total.
    const std::size_t lines = Lines().size();
    pinCode->Confirm();
    for (const Setter& setter : Setters()) {
        if (!setter.checked.empty()) continue;
        // Enable is also the start of EnableIsc and other names, so a count of one relies on
        // CountLines comparing whole lines.
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + Wide(setter.method), Logger::LevelDebug), 1u) << setter.method;
    }
    EXPECT_EQ(Lines().size(), lines + queued) << "the execute lines and nothing else";
    // One failure for each queued change, with the same words the refused records got in their
    // exception. The reason goes to the requester, and the log check above shows that no line is
    // written for it.
    EXPECT_EQ(pinCode->Failures(), std::vector<std::string>(queued, "network protection is not running"));
    EXPECT_TRUE(callbacks_.Texts().empty());
}

TEST_F(NetworkProtectionRpcTest, InstalledAsksForTheFirewallEngineProductWhateverTheModule) {
    CorvaneTestSupport::TemporaryFolder folder;
    const boost::filesystem::path file = folder.Path() / "InstalledProducts.json";
    // Points the product list at a file of the test's own. It has to stay in scope for the whole
    // test, as the list is read again for each question.
    const CorvaneTestSupport::ScopedEnvironment products("CORVANE_INSTALLED_PRODUCTS", file.string());
    // The entries share one product code, so only the name can decide the answer.
    const auto product = [](const std::string& name) {
        return "{\"ProductCode\": \"{6E3B0C52-6A2F-4D1E-9B1A-0C8D11000003}\", \"ProductName\": \"" + name +
               "\", \"Features\": {}}";
    };
    UseFirewall();
    Serve();
    FirewallProgram program;
    // The product alone, the product behind another one, two near misses (other letter case, a
    // longer name) and an empty list. The near misses show that the name must match exactly and in
    // full.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"[" + product("FirewallEngine") + "]", true},
        {"[" + product("Corvane") + "," + product("FirewallEngine") + "]", true},
        {"[" + product("firewallengine") + "," + product("FirewallEngine2") + "]", false},
        {"[]", false},
    };
    for (const auto& [list, installed] : cases) {
        SCOPED_TRACE(list);
        // Rewritten while the service is running: the answer has to follow the file, so it cannot
        // be one remembered from an earlier question.
        CorvaneTestSupport::WriteFile(file, "{\"products\": " + list + "}");
        EXPECT_EQ(program.client.Installed(), installed);
    }
    // Taken away after Serve. Installed must still be true while Initialized turns false, which
    // shows that the two answers come from different places.
    modules_->SetNetworkProtection(nullptr);
    CorvaneTestSupport::WriteFile(file, "{\"products\": [" + product("FirewallEngine") + "]}");
    EXPECT_TRUE(program.client.Installed()) << "the module plays no part";
    EXPECT_FALSE(program.client.Initialized());
}

TEST_F(NetworkProtectionRpcTest, QueuedChangesWaitForTheLockRunInOrderAndADroppedQueueRunsNone) {
    const auto firewall = UseFirewall();
    const auto pinCode = UseGatedPinCode();
    Serve();
    FirewallProgram program;
    // Two different changes, neither with a record to check, so the journal has to stay empty
    // until Confirm, and the order in which they run can be seen.
    program.client.RemoveRule(2);
    program.client.EnableIsc(false);
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    EXPECT_TRUE(firewall->journal.Entries().empty()) << "nothing runs before the PIN is confirmed";
    pinCode->Confirm();
    EXPECT_THAT(firewall->journal.Entries(), ElementsAre("RemoveRule 2", "EnableIsc 0"));

    program.client.Enable(true);
    program.client.AddRule(SampleRule());
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    // The order matters: the queue is emptied first, so the Confirm that follows has nothing left
    // to run. Enable(true) then leaves no trace at all.
    pinCode->Drop();
    pinCode->Confirm();
    // Only the rule's check before it was queued: the dropped change made no rule of its own.
    EXPECT_THAT(firewall->journal.Entries(),
                ElementsAre("RemoveRule 2", "EnableIsc 0", "CreateRule", std::string("RuleRefusal ") + SampleRuleText));
}

// The check comes before the queue, so a bad record is answered with an exception in the call
// itself and the user is not asked for a PIN for a change that could not be made.
TEST_F(NetworkProtectionRpcTest, AChangeTheFirewallCannotTakeIsRefusedWithItsReasonAndNeverQueued) {
    const auto firewall = UseFirewall();
    const auto pinCode = UseGatedPinCode();
    Serve();
    FirewallProgram program;
    Listen(program);
    Connect(program, handles_->networkProtectionRpc);
    // The module's rule set decides (its own tests hold its cases); here every record the check is asked about is
    // refused with a reason of its own.
    firewall->Refuse([](const std::string& text) { return L"cannot take " + std::wstring(text.begin(), text.end()); });
    // Carries a path and ports of its own. The rows compare only the start of the reason, up to
    // the word local, so these later fields are not part of the match.
    Kernel::Rule reversed = SampleRule();
    reversed.Process.Path = L"/r";
    reversed.RemotePorts = {{9000, 8000}};
    Kernel::Profile profile = SampleProfile();
    // Gives fe80::1:1 in the expected reason, which is the address fe80::1 followed by :1 for
    // Deny.
    profile.Zones = {{{"fe80::1"}, Firewall::Action::Deny}};
    const struct {
        const char* method;
        std::function<void()> call;
        const char* prefix;
    } rows[] = {
        {"AddRule", [&] { program.client.AddRule(reversed); }, "cannot take 1 17 5 9 local"},
        {"EditRule", [&] { program.client.EditRule(0, reversed); }, "cannot take 1 17 5 9 local"},
        {"SetProfile", [&] { program.client.SetProfile(profile); }, "cannot take eth0 7 3 fe80::1:1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        try {
            row.call();
            ADD_FAILURE() << "accepted";
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the prefix. The rest of the record's text may
            // follow.
            EXPECT_EQ(error.getErrorString().rfind(row.prefix, 0), 0u) << error.getErrorString();
        }
        // Not even a request line: the refusal comes before the PIN lock hears of the change.
        EXPECT_EQ(CountLines(L"PinCode::Request - " + Wide(row.method), Logger::LevelDebug), 0u);
    }
    EXPECT_TRUE(pinCode->Requesters().empty()) << "nothing was queued";
    // Here rfind gives 0, and so false, exactly when an entry begins with that word. The three
    // joined together hold only for an entry that begins with none of them, such as CreateRule or
    // RuleRefusal: checks may be recorded, changes may not.
    for (const std::string& entry : firewall->journal.Entries())
        EXPECT_TRUE(entry.rfind("AddRule", 0) && entry.rfind("EditRule", 0) && entry.rfind("Profile (store)", 0))
            << entry;
    EXPECT_TRUE(callbacks_.Texts().empty());

    // A record the module takes goes on to the PIN lock and the module.
    firewall->Refuse(nullptr);
    program.client.AddRule(SampleRule());
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    pinCode->Confirm();
    EXPECT_EQ(firewall->journal.Entries().back(), std::string("AddRule ") + SampleRuleText);
}

// UseGatedPinCode is left out here, so there is no PIN module. The changes must then be dropped
// and not run unguarded, and the calls still return without an exception, even those with a
// record.
TEST_F(NetworkProtectionRpcTest, WithoutThePinLockNothingChangesAndEachDropIsLoggedOnce) {
    const auto firewall = UseFirewall();
    Serve();
    FirewallProgram program;
    Listen(program);
    Connect(program, handles_->networkProtectionRpc);
    for (const Setter& setter : Setters()) setter.call(program);
    // The service must still answer after ten dropped changes.
    EXPECT_TRUE(program.client.Initialized());
    // Each record checked, nothing changed.
    std::vector<std::string> checked;
    // The journal expected is the checks of all rows in table order, with nothing from the journal
    // column.
    for (const Setter& setter : Setters()) checked.insert(checked.end(), setter.checked.begin(), setter.checked.end());
    EXPECT_EQ(firewall->journal.Entries(), checked);
    for (const Setter& setter : Setters())
        EXPECT_EQ(CountLines(L"PinCode module missing: change dropped - " + Wide(setter.method), Logger::LevelWarning),
                  1u)
            << setter.method;
    // The warning reads "PinCode module missing", without the two colons, so it does not count
    // here. Neither a request nor an execute line may exist.
    EXPECT_EQ(CountLinesContaining(L"PinCode::", Logger::LevelDebug), 0u);
    EXPECT_TRUE(callbacks_.Texts().empty());
}

// The signals are raised directly on the fake, so what is tested is only the way from the module
// through the server object to the program's handlers.
TEST_F(NetworkProtectionRpcTest, EveryModuleSignalReachesTheProgramsOnceWithItsValues) {
    const auto firewall = UseFirewall();
    Serve();
    FirewallProgram program;
    Listen(program);
    Connect(program, handles_->networkProtectionRpc);
    handles_->networkProtectionRpc->Impl()->AttachSignals();  // a second run doubles nothing

    FakeFirewallSignals& signals = *firewall->signals;
    signals.enabled(false);
    // Negative and outside the table: the number must arrive with its sign.
    signals.defaultActionChanged(static_cast<FirewallAction>(-7));
    signals.monitorProcessChanges(true);
    signals.isc(false);
    signals.blockPortScans(true);
    signals.adapterChanged();
    // A byte that cannot occur in UTF-8, so the name has to travel as plain bytes. The space also
    // ends the escape in the source, as a hex escape takes in every hex digit that follows it and
    // would swallow the 0.
    signals.profileChanged(std::string("eth\xff 0"));
    signals.profileChanged(std::string());
    signals.rulesChanged();
    signals.pendingVerdictRuleAvailable();
    // Nine kinds of signal make ten events, as the profile signal is raised twice, the second time
    // with an empty name.
    ASSERT_TRUE(callbacks_.WaitFor(10));
    // A last event behind them shows that nothing came twice.
    signals.enabled(true);
    ASSERT_TRUE(callbacks_.WaitFor(11));
    // Compares the full list in the order raised. A doubled signal would stand before the closing
    // Enabled 1 and make the list too long.
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("Enabled 0", "DefaultActionChanged -7", "MonitorProcessChangesEnabled 1", "IscEnabled 0",
                            "BlockPortScansEnabled 1", "AdapterChanged", "ProfileChanged eth<FF> 0|",
                            "ProfileChanged |", "RulesChanged", "PendingVerdictRuleAvailable", "Enabled 1"));
}

TEST_F(NetworkProtectionRpcTest, ARuleReachesTheModuleFieldByFieldInOrderAndComesBackEqual) {
    const auto firewall = UseFirewall();
    const auto pinCode = UseGatedPinCode();
    Serve();
    FirewallProgram program;
    program.client.AddRule(SampleRule());
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    pinCode->Confirm();
    // The order in which the server object fills a rule. The local network is written without a
    // CreateNetwork, as the rule already has one. Each remote network and port range is created,
    // filled and only then handed over as a whole list, so a list entry always follows its
    // members.
    const std::vector<std::string> filled = {"Rule.Action 1",
                                             "Rule.Protocol 17",
                                             "Rule.IpVersion 5",
                                             "Rule.Direction 9",
                                             "Network.Ip 192.168.1.10",
                                             "CreateNetwork",
                                             "Network.Ip 10.0.0.1",
                                             "CreateNetwork",
                                             "Network.Ip fe80:0:0:0:0:0:0:1",
                                             "Rule.RemoteNetworks 10.0.0.1,fe80:0:0:0:0:0:0:1",
                                             "CreatePortRange",
                                             "PortRange.MinValue 1024",
                                             "PortRange.MaxValue 2048",
                                             "CreatePortRange",
                                             "PortRange.MinValue 80",
                                             "PortRange.MaxValue 80",
                                             "Rule.LocalPorts 1024-2048,80-80",
                                             "CreatePortRange",
                                             "PortRange.MinValue 65535",
                                             "PortRange.MaxValue 1",
                                             "Rule.RemotePorts 65535-1",
                                             "Process.Path /usr/bin/caf<E9>"};
    // Checked when asked for, made again from the same record and added once the PIN is confirmed.
    std::vector<std::string> twice = filled;
    twice.insert(twice.end(), filled.begin(), filled.end());
    // This list holds the field writes and the creation of parts, while the journal below holds
    // the calls on the module. 22 writes for the check and the same 22 for the change make 44.
    EXPECT_EQ(firewall->writes->Entries(), twice);
    EXPECT_THAT(firewall->journal.Entries(), ElementsAre("CreateRule", std::string("RuleRefusal ") + SampleRuleText,
                                                         "CreateRule", std::string("AddRule ") + SampleRuleText));

    Kernel::Rule sent;
    // Marks the record the program sends along, so that it can be recognised in front of the
    // module's own rule.
    sent.LocalNetwork.Ip = "kept";
    std::vector<Kernel::Rule> rules = {sent};
    program.client.QueryRules(0, 0, rules);
    ASSERT_EQ(rules.size(), 2u);
    // QueryRules appends: the sent record stays first and unchanged, and the rule stored through
    // AddRule follows it with every field equal.
    EXPECT_EQ(Text(rules[0]), Text(sent));
    EXPECT_EQ(Text(rules[1]), SampleRuleText);

    // An empty rule stays empty both ways.
    program.client.EditRule(0, Kernel::Rule());
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    pinCode->Confirm();
    // The expected text is computed from a default rule and not written out, so the test does not
    // depend on which codes a new rule starts with.
    EXPECT_EQ(firewall->journal.Entries().back(), "EditRule 0 " + Text(Kernel::Rule()));
}

TEST_F(NetworkProtectionRpcTest, AProfileReachesTheModuleFieldByFieldAndGetProfileOverwritesAndAppends) {
    const auto firewall = UseFirewall();
    const auto pinCode = UseGatedPinCode();
    Serve();
    FirewallProgram program;
    program.client.SetProfile(SampleProfile());
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    pinCode->Confirm();
    // The adapter name is missing here because it is given to CreateProfile and not set as a
    // field. Zones are created by the profile itself, each filled with its address and then its
    // action, and handed over together at the end.
    const std::vector<std::string> filled = {"Profile.Flags 7",        "Profile.Stealth 3",
                                             "Profile.CreateZone",     "Network.Ip 10.0.0.0",
                                             "Zone.Action 0",          "Profile.CreateZone",
                                             "Network.Ip 192.168.0.0", "Zone.Action 1",
                                             "Profile.CreateZone",     "Network.Ip ",
                                             "Zone.Action 2",          "Profile.Zones 10.0.0.0:0,192.168.0.0:1,:2"};
    // Checked when asked for, made again from the same record and stored once the PIN is confirmed.
    std::vector<std::string> twice = filled;
    twice.insert(twice.end(), filled.begin(), filled.end());
    EXPECT_EQ(firewall->writes->Entries(), twice);
    EXPECT_THAT(firewall->journal.Entries(),
                ElementsAre("CreateProfile eth0", std::string("ProfileRefusal ") + SampleProfileText,
                            "CreateProfile eth0", std::string("Profile (store) ") + SampleProfileText));

    // Filled with values that differ from the stored profile in every field, so that each one
    // either shows as replaced or as kept.
    Kernel::Profile profile;
    profile.AdapterName = "stale";
    profile.Flags = 99;
    profile.Stealth = static_cast<Firewall::Stealth::Enum>(5);
    profile.Zones = {{{"1.1.1.1"}, Firewall::Action::Deny}};
    program.client.GetProfile("eth0", profile);
    EXPECT_EQ(Text(profile), "eth0 7 3 1.1.1.1:1,10.0.0.0:0,192.168.0.0:1,:2");
    // The read. A write would show as Profile (store).
    EXPECT_EQ(firewall->journal.Entries().back(), "Profile eth0");
}

TEST_F(NetworkProtectionRpcTest, APendingRuleIsAskedForUntilItsAnswerReachesTheModule) {
    const auto firewall = UseFirewall();
    const auto pinCode = UseGatedPinCode();
    Serve();
    FirewallProgram program;
    std::wstring path;
    // With no question waiting the answer is false and the path stays as sent.
    EXPECT_FALSE(program.client.GetPendingRule(path));
    EXPECT_EQ(path, L"");

    const std::wstring waiting = L"/opt/b\u00e4d tool";
    firewall->QueuePending(waiting);
    // Asked twice, since reading the question must not use it up.
    for (int ask = 0; ask < 2; ++ask) {
        // Longer than the answer, so any characters left over from the old text would show.
        path = L"something longer than the path";
        EXPECT_TRUE(program.client.GetPendingRule(path));
        EXPECT_EQ(path, waiting) << "the same question until it is answered";
    }
    program.client.SetPendingRuleAction(path, false);
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    // The answer is only queued so far. The question stays open until the module has been told, so
    // an answer dropped at the PIN lock does not lose it.
    EXPECT_TRUE(program.client.GetPendingRule(path)) << "waiting for the PIN";
    pinCode->Confirm();
    EXPECT_EQ(firewall->journal.Entries().back(), "SetPendingRuleAction /opt/b<E4>d tool 0");
    EXPECT_FALSE(program.client.GetPendingRule(path));
    // Still the text of the previous answer: a false result writes nothing to the path.
    EXPECT_EQ(path, waiting);
}

}  // namespace
}  // namespace ScanningTests
