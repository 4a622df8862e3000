// The engine's objects through its entry points: containers, the two-call getters, addresses and the rules made
// from a traffic description.

#include "FirewallTestSupport.h"
#include "LastError.h"
#include "Objects.h"
#include "VendorSdk/Firewall.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace FirewallTests {
namespace {

// Compares ranges by their first port alone, which is enough here because the tests use single
// ports.
std::vector<uint16_t> FirstPorts(const void* container) {
    std::vector<uint16_t> ports;
    for (int32_t index = 0; index < FwIContainer_FwPortRange_GetCount(container); ++index)
        ports.push_back(FwIContainer_FwPortRange_Get(container, index)->first);
    return ports;
}

// The protocol number stands in for the rule's identity, so the result shows both which rules are
// in the list and their order.
std::vector<uint32_t> RuleProtocols(const void* container) {
    std::vector<uint32_t> protocols;
    for (int32_t index = 0; index < FwIContainer_FwIRule_GetCount(container); ++index)
        protocols.push_back(FwIRule_getProtocol(FwIContainer_FwIRule_Get(container, index)));
    return protocols;
}

struct ContainerCase {
    const char* name;
    // On a container holding 1, 2: the operation, the error it leaves (0 for none) and the content after it.
    std::function<void(void* ports, void* rules)> operation;
    int32_t error;
    std::vector<uint16_t> after;
};

// With two elements held, an insert accepts the indexes 0 to 2, where 2 appends, while get and
// delete accept 0 and 1. Each refused call must leave the error and the content 1, 2 untouched.
TEST(FirewallObjects, ContainersCopyLendAndCheckTheirIndexes) {
    const std::vector<ContainerCase> cases = {
        {"add at the end",
         [](void* p, void*) {
             const _FwPortRange range = Ports(3, 3);
             FwIContainer_FwPortRange_Add(p, &range);
         },
         0,
         {1, 2, 3}},
        {"insert in the middle",
         [](void* p, void*) {
             const _FwPortRange range = Ports(9, 9);
             FwIContainer_FwPortRange_Insert(p, &range, 1);
         },
         0,
         {1, 9, 2}},
        {"insert at the end",
         [](void* p, void*) {
             const _FwPortRange range = Ports(9, 9);
             FwIContainer_FwPortRange_Insert(p, &range, 2);
         },
         0,
         {1, 2, 9}},
        {"insert past the end",
         [](void* p, void*) {
             const _FwPortRange range = Ports(9, 9);
             FwIContainer_FwPortRange_Insert(p, &range, 3);
         },
         FW_ERROR_INVALID_INDEX,
         {1, 2}},
        {"insert before the start",
         [](void* p, void*) {
             const _FwPortRange range = Ports(9, 9);
             FwIContainer_FwPortRange_Insert(p, &range, -1);
         },
         FW_ERROR_INVALID_INDEX,
         {1, 2}},
        {"delete the first", [](void* p, void*) { FwIContainer_FwPortRange_Delete(p, 0); }, 0, {2}},
        {"delete past the end",
         [](void* p, void*) { FwIContainer_FwPortRange_Delete(p, 2); },
         FW_ERROR_INVALID_INDEX,
         {1, 2}},
        {"get past the end",
         [](void* p, void*) { EXPECT_EQ(FwIContainer_FwPortRange_Get(p, 2), nullptr); },
         FW_ERROR_INVALID_INDEX,
         {1, 2}},
        {"get before the start",
         [](void* p, void*) { EXPECT_EQ(FwIContainer_FwPortRange_Get(p, -1), nullptr); },
         FW_ERROR_INVALID_INDEX,
         {1, 2}},
        {"clear", [](void* p, void*) { FwIContainer_FwPortRange_Clear(p); }, 0, {}},
    };
    for (const ContainerCase& test : cases) {
        SCOPED_TRACE(test.name);
        void* rule = nullptr;
        {
            // A rule made by the engine, without a core of its own: the traffic road makes one.
            FwTrafficInfo traffic;
            // Program scope copies no ports from the traffic, so the rule's port list starts empty
            // and holds exactly the two ranges added below. Each case gets a new rule and cannot
            // affect the next.
            ASSERT_TRUE(FwCreateRuleFromTrafficInfo2(FW_ACTION_ALLOW, FW_RULE_SCOPE_PROGRAM, &traffic, &rule));
        }
        // The container belongs to the rule and is valid until the rule is destroyed, so its
        // content is compared before that.
        void* ports = FwIRule_getLocalPorts(rule);
        const _FwPortRange one = Ports(1, 1);
        const _FwPortRange two = Ports(2, 2);
        FwIContainer_FwPortRange_Add(ports, &one);
        FwIContainer_FwPortRange_Add(ports, &two);
        // Clears what an earlier case may have left, so that a case expecting 0 does not see an
        // old error.
        Firewall::SetLastError(0);
        test.operation(ports, nullptr);
        // Read straight after the operation, before FirstPorts makes further engine calls.
        EXPECT_EQ(FwGetLastError(), test.error);
        EXPECT_EQ(FirstPorts(ports), test.after);
        FwIRule_Destroy(rule);
    }
}

// Follows one rule object through two additions. It is added with protocol 6, changed to 17 and
// inserted at the front, then changed to 1 and destroyed. The list must read 17, 6: each addition
// took the state of that moment.
TEST(FirewallObjects, ObjectContainersKeepTheirOwnCopy) {
    // The core is created but not initialized, which is enough for working with its objects and
    // lists.
    TestCore core(false);
    void* list = FwCore_getRuleList(core.Handle());
    void* rule = FwCore_CreateRule(core.Handle(), nullptr);
    FwIRule_setProtocol(rule, 6);
    FwIContainer_FwIRule_Add(list, rule);
    FwIRule_setProtocol(rule, 17);
    FwIContainer_FwIRule_Insert(list, rule, 0);
    // The caller's object is still its own: changing or destroying it leaves the list alone.
    FwIRule_setProtocol(rule, 1);
    FwIRule_Destroy(rule);
    EXPECT_EQ(RuleProtocols(list), (std::vector<uint32_t>{17, 6}));

    // A lent element is the list's own: changing it changes the list.
    FwIRule_setProtocol(const_cast<void*>(FwIContainer_FwIRule_Get(list, 1)), 132);
    EXPECT_EQ(RuleProtocols(list), (std::vector<uint32_t>{17, 132}));

    Firewall::SetLastError(0);
    FwIContainer_FwIRule_Delete(list, 5);
    EXPECT_EQ(FwGetLastError(), FW_ERROR_INVALID_INDEX);
    // The list holds two rules, so index 2 is the first one past the end.
    EXPECT_EQ(FwIContainer_FwIRule_Get(list, 2), nullptr);
    FwIContainer_FwIRule_Clear(list);
    EXPECT_EQ(FwIContainer_FwIRule_GetCount(list), 0);
    EXPECT_EQ(FwIContainer_FwIRule_isReadonly(list), 0);
}

// One two-call getter over an object whose text is "abc" (three units, four with the NUL).
struct GetterCase {
    const char* name;
    // Returns an object the test owns and gives back through `destroy`. The core is passed because
    // a profile is made by one, while the rules come from a traffic description.
    std::function<void*(void* core)> make;
    std::function<int32_t(const void*, void* buffer, int32_t* length)> get;
    std::function<std::string(const void* buffer)> text;
    std::function<void(void*)> destroy;
};

// Takes each getter through its three answers: a null buffer gives the length, a short buffer is
// refused with the length needed, and an exact one is filled.
TEST(FirewallObjects, StringGettersAnswerTheLengthFirstAndRefuseASmallBuffer) {
    const auto narrow = [](const void* buffer) { return std::string(static_cast<const char*>(buffer)); };
    // Narrows unit by unit, which is exact for the ASCII text used here, so both kinds of getter
    // can be compared with the same "abc".
    const auto wide = [](const void* buffer) {
        const std::u16string text(static_cast<const char16_t*>(buffer));
        return std::string(text.begin(), text.end());
    };
    const std::vector<GetterCase> cases = {
        {"profile adapter name",
         [](void* core) {
             void* profile = FwCore_CreateProfile(core, nullptr);
             FwIProfile_setAdapterName(profile, "abc");
             return profile;
         },
         [](const void* o, void* b, int32_t* l) { return FwIProfile_getAdapterName(o, static_cast<char*>(b), l); },
         narrow, [](void* o) { FwIProfile_Destroy(o); }},
        {"process path",
         [](void*) {
             void* rule = nullptr;
             FwTrafficInfo traffic;
             // The path reaches the rule through the traffic it is made from, whereas the command
             // line case below uses the setter.
             traffic.programPath = u"abc";
             FwCreateRuleFromTrafficInfo2(FW_ACTION_ALLOW, FW_RULE_SCOPE_PROGRAM, &traffic, &rule);
             return rule;
         },
         [](const void* o, void* b, int32_t* l) {
             return FwIProcess_getPath(FwIRule_getProcess(o), static_cast<char16_t*>(b), l);
         },
         wide, [](void* o) { FwIRule_Destroy(o); }},
        {"process command line",
         [](void*) {
             void* rule = nullptr;
             FwTrafficInfo traffic;
             FwCreateRuleFromTrafficInfo2(FW_ACTION_ALLOW, FW_RULE_SCOPE_PROGRAM, &traffic, &rule);
             FwIProcess_setCmdLine(FwIRule_getProcess(rule), u"abc");
             return rule;
         },
         [](const void* o, void* b, int32_t* l) {
             return FwIProcess_getCmdLine(FwIRule_getProcess(o), static_cast<char16_t*>(b), l);
         },
         wide, [](void* o) { FwIRule_Destroy(o); }},
    };
    TestCore core(false);
    for (const GetterCase& test : cases) {
        SCOPED_TRACE(test.name);
        void* object = test.make(core.Handle());
        ASSERT_NE(object, nullptr);
        // Starts at a value no getter would answer, so a getter that leaves the length alone is
        // noticed.
        int32_t length = -1;
        EXPECT_EQ(test.get(object, nullptr, &length), 0);
        EXPECT_EQ(length, 4);

        // Eight units in the wider type, so the buffer has room and alignment for either kind of
        // text.
        char16_t buffer[8] = {};
        // Three units hold "abc" but not its NUL, the largest size that must still be refused. The
        // getter writes 4 back, so a caller can retry with the right size.
        length = 3;
        Firewall::SetLastError(0);
        // The length query returns 0 too, so the return value alone does not tell a refusal; the
        // last error does.
        EXPECT_EQ(test.get(object, buffer, &length), 0);
        EXPECT_EQ(FwGetLastError(), FW_ERROR_INTERNAL_ERROR);
        EXPECT_EQ(length, 4);

        length = 4;
        EXPECT_NE(test.get(object, buffer, &length), 0);
        EXPECT_EQ(test.text(buffer), "abc");
        test.destroy(object);
    }
}

// Sets each value and reads it back from the same rule, choosing numbers that would show a loss:
// all 32 profile bits set, and an integer that needs more than 32 bits.
TEST(FirewallObjects, CustomValuesAndTheFixedRuleValuesComeBackAsSet) {
    void* rule = nullptr;
    FwTrafficInfo traffic;
    ASSERT_TRUE(FwCreateRuleFromTrafficInfo2(FW_ACTION_ALLOW, FW_RULE_SCOPE_PROGRAM, &traffic, &rule));
    FwIRule_setProfileFlags(rule, 0xFFFFFFFFu);
    FwIRule_setTrafficType(rule, 7);
    FwIRule_setFlags(rule, 2);
    FwIRule_setCheckCmdLine(rule, 1);
    // Set to 1 first, so that reading 0 afterwards shows the flag was cleared and not merely never
    // set.
    FwIRule_setCheckCmdLine(rule, 0);
    FwIRule_setEndMin(rule, 59);
    FwIRule_setIntValue(rule, 4, 0x1122334455667788ull);
    FwIRule_setCustomValue(rule, 9, "xyz", 3);
    EXPECT_EQ(FwIRule_getProfileFlags(rule), 0xFFFFFFFFu);
    EXPECT_EQ(FwIRule_getTrafficType(rule), 7);
    EXPECT_EQ(FwIRule_getFlags(rule), 2u);
    EXPECT_EQ(FwIRule_getCheckCmdLine(rule), 0);
    EXPECT_EQ(FwIRule_getEndMin(rule), 59);
    uint64_t value = 0;
    FwIRule_getIntValue(rule, 4, &value);
    EXPECT_EQ(value, 0x1122334455667788ull);

    int32_t length = 0;
    EXPECT_EQ(FwIRule_getCustomValue(rule, 9, nullptr, &length), 0);
    // A custom value is counted as raw bytes, without a NUL: "xyz" is 3 here, where the string
    // getters would answer 4.
    EXPECT_EQ(length, 3);
    char buffer[3] = {};
    // The length still holds 3 from the query and now serves as the buffer's size, an exact fit.
    EXPECT_EQ(FwIRule_getCustomValue(rule, 9, buffer, &length), 1);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
    // Nothing was stored under 10. The call returns 0 just as a successful length query does, so
    // the error below is what tells them apart.
    EXPECT_EQ(FwIRule_getCustomValue(rule, 10, nullptr, &length), 0);
    EXPECT_EQ(FwGetLastError(), FW_ERROR_INTERNAL_ERROR);
    FwIRule_Destroy(rule);
}

TEST(FirewallObjects, AddressesAreMappedWrittenAndToldZero) {
    struct Case {
        const char* name;
        _FwIp ip;
        const char* text;
        bool zero;
    };
    _FwIp ipv6{};
    ipv6.size = sizeof(ipv6);
    ::inet_pton(AF_INET6, "2001:db8::5", ipv6.address);
    _FwIp unspecified{};
    unspecified.size = sizeof(unspecified);
    _FwIp loopback6{};
    loopback6.size = sizeof(loopback6);
    // Only the last byte is set, which makes ::1, the address closest to the unspecified one that
    // must not count as zero.
    loopback6.address[15] = 1;
    const std::vector<Case> cases = {
        {"IPv4", Network("10.1.2.3", 128).ip, "10.1.2.3", false},
        {"IPv4 any", Network("0.0.0.0", 128).ip, "0.0.0.0", true},
        {"IPv4 broadcast", Network("255.255.255.255", 128).ip, "255.255.255.255", false},
        {"IPv6", ipv6, "2001:db8::5", false},
        {"IPv6 unspecified", unspecified, "::", true},
        {"IPv6 loopback", loopback6, "::1", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // FwIpToString is given no buffer size, so the caller must bring enough room.
        char text[4096] = {};
        FwIpToString(&test.ip, text);
        EXPECT_STREQ(text, test.text);
        EXPECT_EQ(FwIsZeroIp(&test.ip) != 0, test.zero);
    }
    // The module hands FwMakeIpv4 the address as inet_addr gives it.
    _FwIp made{};
    FwMakeIpv4(&made, ::inet_addr("192.168.1.20"));
    // FwMakeIpv4 fills in the size itself: `made` was all zero before the call.
    EXPECT_EQ(made.size, 20u);
    // The mapped form: ten zero bytes, two 0xff bytes, then the four IPv4 bytes in network order.
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 1, 20};
    EXPECT_EQ(std::memcmp(made.address, expected, 16), 0);
}

// Makes a rule from the same traffic at three scopes, from wide to narrow. The action, direction
// and program path are carried over at each of them; the protocol, addresses and ports appear as
// the scope narrows.
TEST(FirewallObjects, RulesFromTrafficCoverTheirScope) {
    FwTrafficInfo traffic;
    traffic.direction = FW_DIRECTION_OUTBOUND;
    traffic.ipVersion = FW_IP_VERSION_4;
    traffic.protocol = 6;
    traffic.localAddress = Network("10.0.0.1", 128).ip;
    traffic.localPort = 40000;
    traffic.remoteAddress = Network("10.0.0.9", 128).ip;
    traffic.remotePort = 443;
    traffic.programPath = u"/usr/bin/browser";
    EXPECT_EQ(FwITrafficInfo_getProtocol(&traffic), 6u);

    // What a scope must leave in the rule. An empty `local` means that any local address matches,
    // and empty lists mean that the rule does not name remote networks or ports.
    struct Case {
        uint32_t scope;
        uint32_t protocol;
        _FwIpVersion ipVersion;
        std::string local;
        std::vector<std::string> remote;
        std::vector<uint16_t> localPorts;
        std::vector<uint16_t> remotePorts;
    };
    const std::vector<Case> cases = {
        {FW_RULE_SCOPE_PROGRAM, 0, FW_IP_VERSION_BOTH, "", {}, {}, {}},
        {FW_RULE_SCOPE_PROTOCOL_AND_REMOTE_PORT, 6, FW_IP_VERSION_BOTH, "", {}, {}, {443}},
        {FW_RULE_SCOPE_FLOW, 6, FW_IP_VERSION_4, "10.0.0.1", {"10.0.0.9"}, {40000}, {443}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.scope);
        void* rule = nullptr;
        // Asserted, not merely expected, because the checks below need the rule.
        ASSERT_EQ(FwCreateRuleFromTrafficInfo2(FW_ACTION_DENY, test.scope, &traffic, &rule), 1);
        EXPECT_EQ(FwIRule_getAction(rule), FW_ACTION_DENY);
        EXPECT_EQ(FwIRule_getDirection(rule), FW_DIRECTION_OUTBOUND);
        EXPECT_EQ(FwIRule_getProtocol(rule), test.protocol);
        EXPECT_EQ(FwIRule_getIpVersion(rule), test.ipVersion);
        _FwNetwork local{};
        FwIRule_getLocalNetwork(rule, &local);
        char text[4096] = {};
        // The text stays empty for a zero address; writing it out would give the text of that
        // address, not the "" the case expects.
        if (!FwIsZeroIp(&local.ip)) FwIpToString(&local.ip, text);
        EXPECT_EQ(text, test.local);
        std::vector<std::string> remote;
        const void* networks = FwIRule_getRemoteNetworks(rule);
        for (int32_t index = 0; index < FwIContainer_FwNetwork_GetCount(networks); ++index) {
            char address[4096] = {};
            FwIpToString(&FwIContainer_FwNetwork_Get(networks, index)->ip, address);
            // One host is a prefix of 128 although the address is IPv4, because the address is
            // kept in its mapped form.
            EXPECT_EQ(FwIContainer_FwNetwork_Get(networks, index)->prefixLength, 128u);
            remote.push_back(address);
        }
        EXPECT_EQ(remote, test.remote);
        EXPECT_EQ(FirstPorts(FwIRule_getLocalPorts(rule)), test.localPorts);
        EXPECT_EQ(FirstPorts(FwIRule_getRemotePorts(rule)), test.remotePorts);
        char16_t path[64] = {};
        // Goes in as the room in the buffer, counted in char16_t units. The path needs 17 of the
        // 64, its sixteen characters and the NUL.
        int32_t length = 64;
        ASSERT_EQ(FwIProcess_getPath(FwIRule_getProcess(rule), path, &length), 1);
        EXPECT_EQ(std::u16string(path), u"/usr/bin/browser");
        FwIRule_Destroy(rule);
    }

    // Starts as null so that the check below can tell that a refused call left it alone; there is
    // then nothing to destroy.
    void* rule = nullptr;
    Firewall::SetLastError(0);
    // The scope is a checked value: both 4 here and 0 below are refused, and no rule is made with
    // a default scope instead.
    EXPECT_EQ(FwCreateRuleFromTrafficInfo2(FW_ACTION_ALLOW, 4, &traffic, &rule), 0);
    EXPECT_EQ(FwGetLastError(), FW_ERROR_INTERNAL_ERROR);
    EXPECT_EQ(rule, nullptr);
    EXPECT_EQ(FwCreateRuleFromTrafficInfo2(FW_ACTION_ALLOW, 0, &traffic, &rule), 0);
}

}  // namespace
}  // namespace FirewallTests
