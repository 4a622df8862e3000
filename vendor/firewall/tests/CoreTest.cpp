// The core with the packet filter left alone (the test main switches CORVANE_NETFILTER off here): its life, its
// settings, the states it refuses and what it keeps after a refusal, and the table it would write.

#include "Core.h"
#include "FirewallTestSupport.h"
#include "LastError.h"
#include "Matcher.h"
#include "TableCompiler.h"
#include "VendorSdk/Firewall.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace FirewallTests {
namespace {

// Drives the engine through its C interface by way of TestCore, and calls its table compiler,
// matcher and program lookup directly. The core tests share one path: change settings, rules or
// profiles, call FwCore_Update, then read the state back through the getters and check the error
// code or the journalled message. The table tests build a CoreState by hand and search the text
// CompileTable returns, so the expected commands are compared as strings and loaded nowhere. The
// matcher test puts such a state through CompileRules and asks Decide about made-up packets.
// RuleCount reads the core's current list, which shows whether a refused update took a rule out
// again.
int32_t RuleCount(void* core) { return FwIContainer_FwIRule_GetCount(FwCore_getRuleList(core)); }

TEST(FirewallCore, OneCoreInitialisedOnceAndUpdatedOnlyOnceInitialised) {
    // With false the core is created but not initialised, the one state in which Update must
    // answer FW_ERROR_CORE_NOT_INITIALIZED.
    TestCore core(false);
    EXPECT_EQ(FwCore_Update(core.Handle()), 0);
    EXPECT_EQ(FwGetLastError(), FW_ERROR_CORE_NOT_INITIALIZED);

    // The record has the right size, so the refusal below comes from the core that already exists
    // and not from the table of callbacks.
    _FwCallbacks2 callbacks{};
    callbacks.size = sizeof(callbacks);
    void* second = nullptr;
    EXPECT_EQ(FwCreate2(&callbacks, u"second", nullptr, &second), 0);
    EXPECT_EQ(FwGetLastError(), FW_ERROR_CORE_ALREADY_CREATED);

    ASSERT_EQ(FwCore_Initialize(core.Handle()), 1);
    EXPECT_EQ(FwCore_Initialize(core.Handle()), 0);
    EXPECT_EQ(FwGetLastError(), FW_ERROR_CORE_ALREADY_INITIALIZED);
    EXPECT_EQ(FwCore_Update(core.Handle()), 1);

    // A record of another size is not a callback table this library knows.
    core.Destroy();
    // The first core has to be gone by now: a live one is itself a reason to refuse and would hide
    // the check of the size.
    callbacks.size = 52;
    EXPECT_EQ(FwCreate2(&callbacks, u"short", nullptr, &second), 0);
    EXPECT_EQ(FwGetLastError(), FW_ERROR_INTERNAL_ERROR);
}

TEST(FirewallCore, WithThePacketFilterOffUpdatesSucceedAndKeepWhatWasSet) {
    TestCore core;
    void* handle = core.Handle();
    // Everything is set before the update and read back after it, so an update that went back to
    // an earlier state would show in the getters.
    FwCore_setEnabled(handle, 1);
    FwCore_setDefaultAction(handle, FW_ACTION_DENY);
    FwCore_setMonitorProcessChanges(handle, 0);
    FwCore_setIcsEnabled(handle, 0);
    FwCore_setBlockPortScans(handle, 1);
    core.AddRule([](void* rule) {
        FwIRule_setAction(rule, FW_ACTION_DENY);
        FwIRule_setProtocol(rule, 6);
        // Both bounds belong to the range, so 8000 to 8000 is a single port.
        const _FwPortRange ports = Ports(8000, 8000);
        FwIContainer_FwPortRange_Add(FwIRule_getRemotePorts(rule), &ports);
    });
    core.AddProfile("eth0", [](void* profile) {
        const _FwZone zone = Zone("10.0.0.0", 104, FW_ACTION_DENY);
        FwIContainer_FwZone_Add(FwIProfile_getZones(profile), &zone);
    });
    ASSERT_EQ(FwCore_Update(handle), 1) << core.LastErrorMessage();
    EXPECT_EQ(FwCore_getEnabled(handle), 1);
    EXPECT_EQ(FwCore_getDefaultAction(handle), FW_ACTION_DENY);
    EXPECT_EQ(FwCore_getMonitorProcessChanges(handle), 0);
    EXPECT_EQ(FwCore_getIcsEnabled(handle), 0);
    EXPECT_EQ(FwCore_getBlockPortScans(handle), 1);
    EXPECT_EQ(RuleCount(handle), 1);
    const void* profile = FwIContainer_FwIProfile_Get(FwCore_getProfileList(handle), 0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(FwIContainer_FwZone_GetCount(FwIProfile_getZones(profile)), 1);
    // The module logs once why nothing is filtered.
    EXPECT_NE(core.LastErrorMessage().find("CORVANE_NETFILTER is off"), std::string::npos) << core.LastErrorMessage();
}

// One way to make a state that Update must refuse. The message is only a part of the logged text,
// so the wording around it may change without breaking the case.
struct RefusedCase {
    const char* name;
    std::function<void(TestCore&)> change;
    const char* message;
};

TEST(FirewallCore, ARefusedUpdateGoesBackToTheLastAppliedStateAndTheNextOneWorks) {
    const std::vector<RefusedCase> cases = {
        {"ports 100-10",
         [](TestCore& core) {
             core.AddRule([](void* rule) {
                 FwIRule_setProtocol(rule, 6);
                 // The bounds are taken as given and not swapped: 100 is above 10, so the update
                 // is refused.
                 const _FwPortRange ports = Ports(100, 10);
                 FwIContainer_FwPortRange_Add(FwIRule_getLocalPorts(rule), &ports);
             });
         },
         "lower bound is above its upper bound"},
        {"a zone that reports",
         [](TestCore& core) {
             core.AddProfile("eth9", [](void* profile) {
                 // A zone may allow or deny but not report, although the same action is accepted
                 // as the default action in a later test.
                 const _FwZone zone = Zone("10.0.0.0", 104, FW_ACTION_REPORT);
                 FwIContainer_FwZone_Add(FwIProfile_getZones(profile), &zone);
             });
         },
         "only rules and the default action may have"},
        {"a prefix above 128",
         [](TestCore& core) {
             core.AddRule([](void* rule) {
                 // The limit is 128 for an IPv4 address too, because its prefix is counted in 128
                 // bits; 129 is the first value beyond it.
                 const _FwNetwork network = Network("10.0.0.1", 129);
                 FwIContainer_FwNetwork_Add(FwIRule_getRemoteNetworks(rule), &network);
             });
         },
         "above 128"},
        {"a zone prefix above 128",
         [](TestCore& core) {
             core.AddProfile("eth9", [](void* profile) {
                 // Zones hold their prefix in a record of their own, so the limit is tried on them
                 // as well as on a rule's networks.
                 const _FwZone zone = Zone("10.0.0.0", 200, FW_ACTION_DENY);
                 FwIContainer_FwZone_Add(FwIProfile_getZones(profile), &zone);
             });
         },
         "above 128"},
        {"direction 4", [](TestCore& core) { core.AddRule([](void* rule) { FwIRule_setDirection(rule, 4); }); },
         "unknown direction 4"},
        {"IP version 0", [](TestCore& core) { core.AddRule([](void* rule) { FwIRule_setIpVersion(rule, 0); }); },
         "unknown IP version 0"},
        {"stealth 7",
         [](TestCore& core) { core.AddProfile("eth9", [](void* profile) { FwIProfile_setStealth(profile, 7); }); },
         "unknown stealth value 7"},
    };
    for (const RefusedCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case has a core of its own, destroyed at the end of the pass. A second one could
        // not be created while the first lives.
        TestCore core;
        void* handle = core.Handle();
        core.AddRule([](void* rule) { FwIRule_setAction(rule, FW_ACTION_DENY); });
        // This applied state, one deny rule and no profile, is what the refused update below has
        // to go back to.
        ASSERT_EQ(FwCore_Update(handle), 1);

        test.change(core);
        EXPECT_EQ(FwCore_Update(handle), 0);
        EXPECT_EQ(FwGetLastError(), FW_ERROR_INTERNAL_ERROR);
        EXPECT_NE(core.LastErrorMessage().find(test.message), std::string::npos) << core.LastErrorMessage();
        // A case that added a rule had two before the update, and one that added a profile had one
        // of those. Counts of 1 and 0 therefore show that the addition was taken out, whichever
        // list it was in.
        EXPECT_EQ(RuleCount(handle), 1);
        EXPECT_EQ(FwIContainer_FwIProfile_GetCount(FwCore_getProfileList(handle)), 0);
        EXPECT_EQ(FwCore_getDefaultAction(handle), FW_ACTION_ALLOW);

        // This update would fail again if the refused entry were still in a list. It succeeds with
        // the baseline rule and this one, hence 2.
        core.AddRule([](void* rule) { FwIRule_setProtocol(rule, 17); });
        EXPECT_EQ(FwCore_Update(handle), 1) << core.LastErrorMessage();
        EXPECT_EQ(RuleCount(handle), 2);
    }
}

TEST(FirewallCore, RulesNamingAProgramAndTheReportActionAreKeptWithThePacketFilterOff) {
    TestCore core;
    void* handle = core.Handle();
    core.AddRule([](void* rule) {
        FwIRule_setAction(rule, FW_ACTION_DENY);
        FwIProcess_setPath(FwIRule_getProcess(rule), u"/usr/bin/tool");
    });
    FwCore_setDefaultAction(handle, FW_ACTION_REPORT);
    ASSERT_EQ(FwCore_Update(handle), 1) << core.LastErrorMessage();
    EXPECT_EQ(FwCore_getDefaultAction(handle), FW_ACTION_REPORT);
    ASSERT_EQ(RuleCount(handle), 1);
    char16_t path[64] = {};
    // The length goes in as the room in the buffer, counted in char16_t units and not in bytes.
    int32_t length = 64;
    ASSERT_EQ(
        FwIProcess_getPath(FwIRule_getProcess(FwIContainer_FwIRule_Get(FwCore_getRuleList(handle), 0)), path, &length),
        1);
    EXPECT_EQ(std::u16string(path), u"/usr/bin/tool");
    // The handle is cast straight back to Firewall::Core, so it has to be a pointer to exactly
    // that type.
    EXPECT_FALSE(static_cast<Firewall::Core*>(handle)->QueueBoundForTesting());
}

TEST(FirewallCore, UpdateNeverWaitsForALockItsCallerDoesNotHold) {
    // The module's adapter callback takes adapters, then profiles, on the engine's thread, while another of its
    // operations may hold profiles (or rules) and update the core. The callback here waits for profiles, held by
    // this thread, which updates meanwhile: an update that waited for adapters would never return.
    TestCore core(false);
    // The core starts uninitialised so that the callback is set and the profiles are locked before
    // the engine reports its first adapter.
    void* handle = core.Handle();
    std::atomic<bool> callbackHoldsAdapters{false};
    core.Journal().OnDifference([&](const void*, const void*) {
        FwCore_LockAdapters(handle);
        // Set after the adapters lock is taken and before the wait for profiles, so once the test
        // thread sees it, the adapters lock is surely held by the other thread.
        callbackHoldsAdapters = true;
        FwCore_LockProfiles(handle);
        FwCore_UnlockProfiles(handle);
        FwCore_UnlockAdapters(handle);
    });
    // Must come before Initialize, or the callback could pass through both locks before the update
    // is tried.
    FwCore_LockProfiles(handle);
    ASSERT_EQ(FwCore_Initialize(handle), 1);
    while (!callbackHoldsAdapters) std::this_thread::yield();
    // Here each thread holds one lock: the engine's has adapters and waits for profiles, this one
    // has profiles. The update has to finish with only what its caller holds.
    EXPECT_EQ(FwCore_Update(handle), 1);
    // Only now can the callback go on and give both locks back, so the wait for the "adapters"
    // entry has to follow.
    FwCore_UnlockProfiles(handle);
    EXPECT_TRUE(core.Journal().WaitFor(
        [](const std::vector<std::string>& entries) { return !entries.empty() && entries.back() == "adapters"; },
        10000));
    // The locks are recursive.
    FwCore_LockRules(handle);
    // With a lock that is not recursive this second call on the same thread would never return.
    // Each lock needs an unlock of its own.
    FwCore_LockRules(handle);
    FwCore_UnlockRules(handle);
    FwCore_UnlockRules(handle);
}

TEST(FirewallTable, NamesOutsideLettersDigitsAndDotDashUnderscoreAreMatchedByIndex) {
    Firewall::CoreState state;
    // The second name would end a quoted nft string and begin a statement of its own if it were
    // written into the commands as it is.
    for (const char* name : {"plain-eth0.1", "odd\"; flush ruleset; \""}) {
        Firewall::Profile profile;
        profile.adapterName = name;
        profile.zones.Add(Zone("10.9.0.0", 112, FW_ACTION_DENY));
        state.profiles.Add(profile);
    }
    std::vector<Firewall::Adapter> adapters(2);
    adapters[0].index = 3;
    adapters[0].name = "plain-eth0.1";
    // The index is what stands for the odd name in the commands, as "meta iif 17"; the plain name
    // is written in quotes and its index 3 is not needed.
    adapters[1].index = 17;
    adapters[1].name = "odd\"; flush ruleset; \"";
    const Firewall::CompiledTable compiled = Firewall::CompileTable(state, adapters, "corvane_firewall");
    ASSERT_TRUE(compiled.refusal.empty()) << compiled.refusal;
    EXPECT_NE(compiled.commands.find("iifname \"plain-eth0.1\" ip saddr 10.9.0.0/16 jump deny_inbound"),
              std::string::npos)
        << compiled.commands;
    EXPECT_NE(compiled.commands.find("meta iif 17 ip saddr 10.9.0.0/16 jump deny_inbound"), std::string::npos);
    // Searching all the commands for a word of the odd name shows that it got into no part of
    // them, comments and set names included.
    EXPECT_EQ(compiled.commands.find("flush"), std::string::npos);

    // A profile without a listed adapter adds nothing.
    EXPECT_EQ(Firewall::CompileTable(state, {}, "corvane_firewall").commands.find("10.9.0.0"), std::string::npos);
    // The table's own name is checked as well, and a bad one gives a refusal instead of being
    // rewritten.
    EXPECT_FALSE(Firewall::CompileTable(state, adapters, "bad; name").refusal.empty());
}

TEST(FirewallTable, ConsecutiveRulesWithOneVerdictBecomeOneLookupInTheirOrder) {
    Firewall::CoreState state;
    // Makes an outbound TCP rule for one address and one port, so the rules differ only in what
    // the compiler has to merge or keep apart.
    const auto rule = [](const char* address, uint16_t port, _FwAction action) {
        Firewall::Rule made;
        made.action = action;
        made.protocol = 6;
        made.direction = FW_DIRECTION_OUTBOUND;
        made.remoteNetworks.Add(Network(address, 128));
        made.remotePorts.Add(Ports(port, port));
        return made;
    };
    // Deny, deny, allow, deny: the first two stand together and can be one lookup. The fourth has
    // the same verdict but stays apart, since moving it ahead of the allow rule would change which
    // rule decides first.
    state.rules.Add(rule("10.1.0.1", 80, FW_ACTION_DENY));
    state.rules.Add(rule("10.1.0.2", 81, FW_ACTION_DENY));
    state.rules.Add(rule("10.1.0.3", 82, FW_ACTION_ALLOW));
    state.rules.Add(rule("10.1.0.4", 83, FW_ACTION_DENY));
    const std::string commands = Firewall::CompileTable(state, {}, "corvane_firewall").commands;
    const std::size_t merged = commands.find(
        "meta nfproto ipv4 meta l4proto 6 ip daddr . th dport { 10.1.0.1/32 . 80, 10.1.0.2/32 . 81 } jump "
        "deny_outbound");
    const std::size_t allowed = commands.find("ip daddr { 10.1.0.3/32 } th dport { 82 } accept");
    const std::size_t last = commands.find("ip daddr { 10.1.0.4/32 } th dport { 83 } jump deny_outbound");
    ASSERT_NE(merged, std::string::npos) << commands;
    ASSERT_NE(allowed, std::string::npos) << commands;
    ASSERT_NE(last, std::string::npos) << commands;
    // nft tries the rules of a chain in the order they were added, so the positions in the text
    // are the order of decision.
    EXPECT_LT(merged, allowed);
    EXPECT_LT(allowed, last);
}

// Makes a packet whose family follows from the remote address: a colon means IPv6, and the local
// end gets an address of the same family. The remote address must be a valid literal, as the
// result of inet_pton is not looked at.
Firewall::QueuedPacket Packet(bool inbound, int protocol, const char* remote, uint16_t remotePort) {
    Firewall::QueuedPacket packet;
    packet.inbound = inbound;
    packet.flow.protocol = protocol;
    const bool ipv6 = std::string(remote).find(':') != std::string::npos;
    packet.flow.local.family = packet.flow.remote.family = ipv6 ? AF_INET6 : AF_INET;
    ::inet_pton(packet.flow.local.family, ipv6 ? "2001:db8::1" : "10.0.0.1", packet.flow.local.address.data());
    ::inet_pton(packet.flow.remote.family, remote, packet.flow.remote.address.data());
    packet.flow.local.port = 40000;
    packet.flow.remote.port = remotePort;
    return packet;
}

TEST(FirewallMatcher, DecidesWithTheRulesAsTheCompilerReadsThemInOrder) {
    Firewall::CoreState state;
    // Neither rule uses this action, so a decision that carries it can only have come from the
    // default.
    state.settings.defaultAction = FW_ACTION_REPORT;
    Firewall::Rule program;
    program.action = FW_ACTION_ALLOW;
    // Written with a detour on purpose: the rule has to match a process reported as /usr/bin/env.
    program.process.path = u"/usr/bin/../bin/env";
    state.rules.Add(program);
    Firewall::Rule web;
    // No protocol is set on this rule. Its ports then match TCP and UDP alike, while protocol 1,
    // which has no ports, does not match.
    web.action = FW_ACTION_DENY;
    web.direction = FW_DIRECTION_OUTBOUND;
    web.ipVersion = FW_IP_VERSION_4;
    web.remoteNetworks.Add(Network("10.0.0.0", 104));
    web.remotePorts.Add(Ports(8000, 8010));
    state.rules.Add(web);
    std::string refusal;
    const Firewall::Matcher matcher(Firewall::CompileRules(state, refusal), state.settings);
    ASSERT_TRUE(refusal.empty()) << refusal;

    struct Case {
        const char* name;
        Firewall::QueuedPacket packet;
        std::string program;
        _FwAction action;
        // False means that no rule fitted and the action is the default one from the settings.
        bool matched;
    };
    const std::vector<Case> cases = {
        {"the program by its real path", Packet(false, 6, "10.1.2.3", 8000), "/usr/bin/env", FW_ACTION_ALLOW, true},
        {"another program to a denied port", Packet(false, 6, "10.1.2.3", 8005), "/usr/bin/other", FW_ACTION_DENY,
         true},
        {"UDP to a denied port", Packet(false, 17, "10.1.2.3", 8005), "", FW_ACTION_DENY, true},
        {"a port above the range", Packet(false, 6, "10.1.2.3", 8011), "", FW_ACTION_REPORT, false},
        {"another network", Packet(false, 6, "11.1.2.3", 8005), "", FW_ACTION_REPORT, false},
        {"inbound", Packet(true, 6, "10.1.2.3", 8005), "", FW_ACTION_REPORT, false},
        {"IPv6", Packet(false, 6, "2001:db8::9", 8005), "", FW_ACTION_REPORT, false},
        {"a protocol without ports", Packet(false, 1, "10.1.2.3", 0), "", FW_ACTION_REPORT, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Firewall::Matcher::Decision decision =
            matcher.Decide(test.packet, Firewall::RunningProgram{test.program, std::nullopt});
        EXPECT_EQ(decision.action, test.action);
        EXPECT_EQ(decision.matched, test.matched);
    }
}

// " (deleted)" is what the kernel adds to a removed program's path, and also a name anyone may give a file: it is
// taken off only for a program whose file has no name left.
TEST(ProgramOfTest, TheDeletedMarkIsTakenOffOnlyWhenTheFileIsGone) {
    // The process is this test, whose file still has a link on disk, so the ending is taken as
    // part of the name and kept.
    const Firewall::RunningProgram named = Firewall::ProgramOf(::getpid(), "/usr/bin/allowed (deleted)");
    EXPECT_EQ(named.path, "/usr/bin/allowed (deleted)") << "this test's own program still has its name";
    ASSERT_TRUE(named.executable);
    EXPECT_GE(named.executable->links, 1);
    // No executable is found for process 0, so nothing shows that the file is gone, and the path
    // stays as it was given.
    const Firewall::RunningProgram unknown = Firewall::ProgramOf(0, "/usr/bin/allowed (deleted)");
    EXPECT_EQ(unknown.path, "/usr/bin/allowed (deleted)");
    EXPECT_FALSE(unknown.executable);
}

}  // namespace
}  // namespace FirewallTests
