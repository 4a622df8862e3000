#pragma once

/*
 * The C interface of the firewall library ("BdFirewallSDK.dll", the file libBdFirewallSDK.so in the install
 * folder). The network protection module loads the library by its bare name from its own program's folder and
 * binds every entry point by name.
 *
 * The library keeps a firewall core in memory (settings, adapters, per-adapter profiles with their zones, and an
 * ordered rule list) and applies it, at FwCore_Update, as one packet-filter table of its own; it watches the
 * machine's network adapters on a thread of its own and reports them through the callbacks of _FwCallbacks2.
 *
 * Conventions:
 * - An int32_t result of FwCreate2, FwCore_Initialize, FwCore_Update, FwCreateRuleFromTrafficInfo2 and the string
 *   getters is nonzero on success and 0 on failure; FwGetLastError then gives the reason (kept per thread).
 * - String getters are called twice: first with a null buffer, which returns 0 and stores in *length the length
 *   needed in characters, the terminating NUL included; then with a buffer of that length, which is filled. A
 *   buffer that is too small fails (0, FW_ERROR_INTERNAL_ERROR) and stores the length needed.
 * - Containers: Add and Insert copy the element, so the caller still owns (and destroys) its own object. Get lends
 *   the element, valid until the container changes. An index out of range gives null or does nothing and sets
 *   FW_ERROR_INVALID_INDEX.
 * - The four lock pairs (settings, adapters, profiles, rules) are recursive. The library never calls a callback
 *   while it holds one of them, so a callback may take any of them.
 * - Texts are NUL-terminated: narrow texts UTF-8, wide texts UTF-16 (char16_t).
 *
 * Plain C: usable from C and C++.
 */

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stddef.h>
#include <stdint.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Errors (FwGetLastError) ------------------------------------------------------------------------------ */

#define FW_ERROR_SUCCESS 0
#define FW_ERROR_INTERNAL_ERROR ((int32_t)0x80000000u)
#define FW_ERROR_NO_MEMORY ((int32_t)0x80000001u)
#define FW_ERROR_INVALID_INDEX ((int32_t)0x80000002u)
#define FW_ERROR_CORE_ALREADY_CREATED ((int32_t)0x80000004u)
#define FW_ERROR_BDFWCORE_NOT_FOUND ((int32_t)0x80000006u)
#define FW_ERROR_BDFWCORE_INCOMPATIBLE ((int32_t)0x80000007u)
#define FW_ERROR_CORE_ALREADY_INITIALIZED ((int32_t)0x80000008u)
#define FW_ERROR_CORE_NOT_INITIALIZED ((int32_t)0x80000009u)

/* ---- Values ------------------------------------------------------------------------------------------------ */

/* The verdict of a rule, a zone or the default action. Report lets the traffic through and reports it. */
typedef int32_t _FwAction;
#define FW_ACTION_ALLOW 0
#define FW_ACTION_DENY 1
#define FW_ACTION_REPORT 2

typedef int32_t _FwIpVersion;
#define FW_IP_VERSION_4 1
#define FW_IP_VERSION_6 2
#define FW_IP_VERSION_BOTH 3

typedef int32_t _FwDirection;
#define FW_DIRECTION_INBOUND 1
#define FW_DIRECTION_OUTBOUND 2
#define FW_DIRECTION_BOTH 3

/* Stealth mode of an adapter's profile. */
typedef int32_t _FwStealth;
#define FW_STEALTH_ON 0
#define FW_STEALTH_OFF 1

/* Kept per rule and given back as set; the engine does not act on it. */
typedef int32_t _FwTrafficType;

/* The protocol of a rule is the IANA protocol number (6 TCP, 17 UDP); 0 means any protocol. */
#define FW_PROTOCOL_ANY 0u

/*
 * The second argument of FwCreateRuleFromTrafficInfo2: how much of the traffic the rule covers. Every rule made
 * names the program (its path) and the traffic's direction.
 */
#define FW_RULE_SCOPE_PROTOCOL_AND_REMOTE_PORT 1u /* plus the protocol and the remote port */
#define FW_RULE_SCOPE_PROGRAM 2u                  /* any protocol, no address, no port */
#define FW_RULE_SCOPE_FLOW 3u                     /* the exact flow: protocol, both addresses and both ports */

/* ---- Records (little-endian; each begins with its own size in bytes) ----------------------------------------- */

/*
 * An address: 16 bytes of IPv6 address in network order. An IPv4 address is stored IPv4-mapped (::ffff:a.b.c.d);
 * FwIpToString writes such an address as dotted text.
 */
typedef struct _FwIp {
    uint32_t size; /* 20 */
    uint8_t address[16];
} _FwIp;

/* A network: an address and a prefix length over its 128 bits (128 is one host, 0 any address). */
typedef struct _FwNetwork {
    uint32_t size; /* 28 */
    _FwIp ip;
    uint32_t prefixLength;
} _FwNetwork;

/* The ports first to last, both included. */
typedef struct _FwPortRange {
    uint32_t size; /* 8 */
    uint16_t first;
    uint16_t last;
} _FwPortRange;

/* A zone of an adapter's profile: the verdict for traffic to or from a network on that adapter. */
typedef struct _FwZone {
    uint32_t size; /* 36 */
    _FwNetwork network;
    _FwAction action;
} _FwZone;

/*
 * What the library calls back, each handler with the context given to FwCreate2 first. Handlers are called on
 * the library's own threads, never while the library holds one of its locks, and never after FwCore_Destroy has
 * returned.
 */
typedef void (*FwAdapterChangedFct)(void* context);
/* An adapter that appeared (old null), changed (both) or went away (new null); both borrowed for the call. */
typedef void (*FwAdapterDiffFct)(void* context, const void* oldAdapter, const void* newAdapter);
/* Traffic that matched no rule; the description is borrowed for the call. */
typedef void (*FwUnmatchedTrafficFct)(void* context, const void* trafficInfo);
typedef int32_t (*FwZeroFct)(void* context);
typedef void (*FwNothingFct)(void* context);

#pragma pack(push, 1)
typedef struct _FwCallbacks2 {
    uint32_t size; /* 60 */
    FwAdapterChangedFct adapterChanged;
    FwAdapterDiffFct adapterDiff;
    FwUnmatchedTrafficFct unmatchedTraffic;
    FwZeroFct zero;
    FwNothingFct nothing1;
    FwNothingFct nothing2;
    FwNothingFct nothing3;
} _FwCallbacks2;
#pragma pack(pop)

/*
 * The traffic description handed to the unmatched-traffic handler. Opaque: it is read only through
 * FwITrafficInfo_getProtocol and FwCreateRuleFromTrafficInfo2.
 */
typedef struct FwTrafficInfo FwTrafficInfo;

#ifdef __cplusplus
#define FW_STATIC_ASSERT static_assert
#else
#define FW_STATIC_ASSERT _Static_assert
#endif
FW_STATIC_ASSERT(sizeof(_FwIp) == 20, "_FwIp is 20 bytes");
FW_STATIC_ASSERT(sizeof(_FwNetwork) == 28, "_FwNetwork is 28 bytes");
FW_STATIC_ASSERT(sizeof(_FwPortRange) == 8, "_FwPortRange is 8 bytes");
FW_STATIC_ASSERT(sizeof(_FwZone) == 36, "_FwZone is 36 bytes");
FW_STATIC_ASSERT(sizeof(_FwCallbacks2) == 60, "_FwCallbacks2 is 60 bytes");
#define FW_OFFSET(type, field) offsetof(type, field)
FW_STATIC_ASSERT(FW_OFFSET(_FwIp, address) == 4, "_FwIp.address at 4");
FW_STATIC_ASSERT(FW_OFFSET(_FwNetwork, ip) == 4, "_FwNetwork.ip at 4");
FW_STATIC_ASSERT(FW_OFFSET(_FwNetwork, prefixLength) == 24, "_FwNetwork.prefixLength at 24");
FW_STATIC_ASSERT(FW_OFFSET(_FwPortRange, first) == 4, "_FwPortRange.first at 4");
FW_STATIC_ASSERT(FW_OFFSET(_FwPortRange, last) == 6, "_FwPortRange.last at 6");
FW_STATIC_ASSERT(FW_OFFSET(_FwZone, network) == 4, "_FwZone.network at 4");
FW_STATIC_ASSERT(FW_OFFSET(_FwZone, action) == 32, "_FwZone.action at 32");
FW_STATIC_ASSERT(FW_OFFSET(_FwCallbacks2, adapterChanged) == 4, "_FwCallbacks2.adapterChanged at 4");
FW_STATIC_ASSERT(FW_OFFSET(_FwCallbacks2, adapterDiff) == 12, "_FwCallbacks2.adapterDiff at 12");
FW_STATIC_ASSERT(FW_OFFSET(_FwCallbacks2, unmatchedTraffic) == 20, "_FwCallbacks2.unmatchedTraffic at 20");
FW_STATIC_ASSERT(FW_OFFSET(_FwCallbacks2, zero) == 28, "_FwCallbacks2.zero at 28");
FW_STATIC_ASSERT(FW_OFFSET(_FwCallbacks2, nothing1) == 36, "_FwCallbacks2.nothing1 at 36");
FW_STATIC_ASSERT(FW_OFFSET(_FwCallbacks2, nothing3) == 52, "_FwCallbacks2.nothing3 at 52");
#undef FW_OFFSET
#undef FW_STATIC_ASSERT

/* ---- Library and core -------------------------------------------------------------------------------------- */

int32_t FwGetLastError(void);
/*
 * Creates the one core of the process (a second one fails with FW_ERROR_CORE_ALREADY_CREATED). The text is the
 * caller's product name, used only in the library's diagnostics.
 */
int32_t FwCreate2(const _FwCallbacks2* callbacks, const char16_t* text, void* context, void** core);
/* Removes the core's packet-filter table, joins the library's threads and frees the core. */
void FwCore_Destroy(void* core);
/* Lists the adapters and starts watching them; the first reports follow on the library's thread. */
int32_t FwCore_Initialize(void* core);
void FwCore_LockSettings(void* core);
void FwCore_UnlockSettings(void* core);
int32_t FwCore_getEnabled(void* core);
void FwCore_setEnabled(void* core, int32_t value);
/*
 * Applies the core: replaces the core's packet-filter table in one transaction (or removes it when the core is
 * disabled). On failure the core's settings and lists go back to the last state applied.
 */
int32_t FwCore_Update(void* core);
_FwAction FwCore_getDefaultAction(void* core);
void FwCore_setDefaultAction(void* core, _FwAction action);
int32_t FwCore_getMonitorProcessChanges(void* core);
void FwCore_setMonitorProcessChanges(void* core, int32_t value);
int32_t FwCore_getIcsEnabled(void* core);
void FwCore_setIcsEnabled(void* core, int32_t value);
int32_t FwCore_getBlockPortScans(void* core);
void FwCore_setBlockPortScans(void* core, int32_t value);

/* ---- Adapters ---------------------------------------------------------------------------------------------- */

void FwCore_LockAdapters(void* core);
void FwCore_UnlockAdapters(void* core);
void* FwCore_getAdapterList(void* core);
/* The interface name. */
int32_t FwIAdapter_getName(const void* adapter, char* buffer, int32_t* length);
/* The interface's alias, or its name when it has none. */
int32_t FwIAdapter_getFriendlyName(const void* adapter, char16_t* buffer, int32_t* length);
/* The interface's kind: "loopback", "ethernet", "veth", "bridge", ... */
int32_t FwIAdapter_getDescription(const void* adapter, char16_t* buffer, int32_t* length);
int32_t FwIContainer_FwIAdapter_isReadonly(const void* container);
int32_t FwIContainer_FwIAdapter_GetCount(const void* container);
void FwIContainer_FwIAdapter_Add(void* container, const void* element);
void FwIContainer_FwIAdapter_Insert(void* container, const void* element, int32_t index);
void FwIContainer_FwIAdapter_Delete(void* container, int32_t index);
void FwIContainer_FwIAdapter_Clear(void* container);
const void* FwIContainer_FwIAdapter_Get(const void* container, int32_t index);

/* ---- Profiles ---------------------------------------------------------------------------------------------- */

void FwCore_LockProfiles(void* core);
void FwCore_UnlockProfiles(void* core);
void* FwCore_getProfileList(void* core);
/* A new profile owned by the caller (the second argument is not used). */
void* FwCore_CreateProfile(const void* core, const void* unused);
void FwIProfile_Destroy(void* profile);
int32_t FwIProfile_getAdapterName(const void* profile, char* buffer, int32_t* length);
void FwIProfile_setAdapterName(void* profile, const char* name);
uint32_t FwIProfile_getFlags(const void* profile);
void FwIProfile_setFlags(void* profile, uint32_t flags);
_FwStealth FwIProfile_getStealth(const void* profile);
void FwIProfile_setStealth(void* profile, _FwStealth stealth);
void* FwIProfile_getZones(const void* profile);
int32_t FwIContainer_FwIProfile_isReadonly(const void* container);
int32_t FwIContainer_FwIProfile_GetCount(const void* container);
void FwIContainer_FwIProfile_Add(void* container, const void* element);
void FwIContainer_FwIProfile_Insert(void* container, const void* element, int32_t index);
void FwIContainer_FwIProfile_Delete(void* container, int32_t index);
void FwIContainer_FwIProfile_Clear(void* container);
const void* FwIContainer_FwIProfile_Get(const void* container, int32_t index);
int32_t FwIContainer_FwZone_isReadonly(const void* container);
int32_t FwIContainer_FwZone_GetCount(const void* container);
void FwIContainer_FwZone_Add(void* container, const _FwZone* element);
void FwIContainer_FwZone_Insert(void* container, const _FwZone* element, int32_t index);
void FwIContainer_FwZone_Delete(void* container, int32_t index);
void FwIContainer_FwZone_Clear(void* container);
const _FwZone* FwIContainer_FwZone_Get(const void* container, int32_t index);

/* ---- Rules ------------------------------------------------------------------------------------------------- */

void FwCore_LockRules(void* core);
void FwCore_UnlockRules(void* core);
void* FwCore_getRuleList(void* core);
/* A new rule owned by the caller (the second argument is not used): allow, any protocol, both IP versions and
 * directions, any local address. */
void* FwCore_CreateRule(const void* core, const void* unused);
int32_t FwIContainer_FwIRule_isReadonly(const void* container);
int32_t FwIContainer_FwIRule_GetCount(const void* container);
void FwIContainer_FwIRule_Add(void* container, const void* element);
void FwIContainer_FwIRule_Insert(void* container, const void* element, int32_t index);
void FwIContainer_FwIRule_Delete(void* container, int32_t index);
void FwIContainer_FwIRule_Clear(void* container);
const void* FwIContainer_FwIRule_Get(const void* container, int32_t index);
void FwIRule_setIndex(void* rule, int32_t value);
int32_t FwIRule_getIndex(const void* rule);
void FwIRule_setAction(void* rule, _FwAction value);
_FwAction FwIRule_getAction(const void* rule);
void FwIRule_setProtocol(void* rule, uint32_t value);
uint32_t FwIRule_getProtocol(const void* rule);
void FwIRule_setIpVersion(void* rule, _FwIpVersion value);
_FwIpVersion FwIRule_getIpVersion(const void* rule);
void FwIRule_setDirection(void* rule, _FwDirection value);
_FwDirection FwIRule_getDirection(const void* rule);
void FwIRule_setLocalNetwork(void* rule, const _FwNetwork* network);
void FwIRule_getLocalNetwork(const void* rule, _FwNetwork* network);
/* The rule's containers: of _FwNetwork for the remote networks, of _FwPortRange for the ports. The engine
 * keeps the remote MAC container (of _FwNetwork) but does not filter on it. */
void* FwIRule_getRemoteNetworks(const void* rule);
void* FwIRule_getLocalPorts(const void* rule);
void* FwIRule_getRemotePorts(const void* rule);
void* FwIRule_getRemoteMacs(const void* rule);
/* Kept and given back as set: profile flags, traffic type, direct path, command-line check, weekdays, flags,
 * hours and minutes, callback data, integer and custom values. */
uint32_t FwIRule_getProfileFlags(const void* rule);
void FwIRule_setProfileFlags(void* rule, uint32_t value);
_FwTrafficType FwIRule_getTrafficType(const void* rule);
void FwIRule_setTrafficType(void* rule, _FwTrafficType value);
int32_t FwIRule_getDirectPath(const void* rule);
void FwIRule_setDirectPath(void* rule, int32_t value);
int32_t FwIRule_getCheckCmdLine(const void* rule);
void FwIRule_setCheckCmdLine(void* rule, int32_t value);
uint32_t FwIRule_getWeekdays(const void* rule);
void FwIRule_setWeekdays(void* rule, uint32_t value);
uint32_t FwIRule_getFlags(const void* rule);
void FwIRule_setFlags(void* rule, uint32_t value);
uint8_t FwIRule_getStartHour(const void* rule);
void FwIRule_setStartHour(void* rule, uint8_t value);
uint8_t FwIRule_getStartMin(const void* rule);
void FwIRule_setStartMin(void* rule, uint8_t value);
uint8_t FwIRule_getEndHour(const void* rule);
void FwIRule_setEndHour(void* rule, uint8_t value);
uint8_t FwIRule_getEndMin(const void* rule);
void FwIRule_setEndMin(void* rule, uint8_t value);
/* The rule's program; a rule with a program path needs per-application decisions. */
void* FwIRule_getProcess(const void* rule);
void FwIRule_setCallbackData(void* rule, const void* data);
const void* FwIRule_getCallbackData(const void* rule);
void FwIRule_setIntValue(void* rule, uint32_t key, uint64_t value);
/* An unknown key gives 0. */
void FwIRule_getIntValue(const void* rule, uint32_t key, uint64_t* value);
void FwIRule_setCustomValue(void* rule, uint32_t key, const void* data, int32_t length);
/* Two calls, as the string getters, in bytes; an unknown key fails. */
int32_t FwIRule_getCustomValue(const void* rule, uint32_t key, void* buffer, int32_t* length);
void FwIRule_Destroy(void* rule);

/* ---- Processes --------------------------------------------------------------------------------------------- */

int32_t FwIProcess_getPath(const void* process, char16_t* buffer, int32_t* length);
void FwIProcess_setPath(void* process, const char16_t* path);
int32_t FwIProcess_getCmdLine(const void* process, char16_t* buffer, int32_t* length);
void FwIProcess_setCmdLine(void* process, const char16_t* commandLine);
uint64_t FwIProcess_getParentsHash(const void* process);
void FwIProcess_setParentsHash(void* process, uint64_t hash);
/* Copies at most *length bytes of the 16-byte digest and stores in *length how many it copied. */
void FwIProcess_getMd5(const void* process, uint8_t* buffer, int32_t* length);
void FwIProcess_setMd5(void* process, const uint8_t* digest, int32_t length);
/* Two calls, as the string getters, in bytes. */
int32_t FwIProcess_getSid(const void* process, uint8_t* buffer, int32_t* length);
void FwIProcess_setSid(void* process, const uint8_t* sid, int32_t length);
int32_t FwIProcess_getUnused(const void* process);
void FwIProcess_setUnused(void* process);

/* ---- Addresses --------------------------------------------------------------------------------------------- */

/* The IPv4 address in network byte order (as inet_addr gives it), stored IPv4-mapped. */
void FwMakeIpv4(_FwIp* ip, uint32_t address);
/* Dotted text for an IPv4-mapped address, IPv6 text otherwise; at most 46 bytes with the NUL. */
void FwIpToString(const _FwIp* ip, char* text);
/* Nonzero for the unspecified address, :: or ::ffff:0.0.0.0. */
int32_t FwIsZeroIp(const _FwIp* ip);
/* The MD5 digest (16 bytes) of the program file at the path; the first argument is not used. */
int32_t FwGetProcessMd5(uint32_t unused, const char16_t* path, uint8_t* digest);

/* ---- Network and port-range containers --------------------------------------------------------------------- */

int32_t FwIContainer_FwNetwork_GetCount(const void* container);
void FwIContainer_FwNetwork_Add(void* container, const _FwNetwork* element);
void FwIContainer_FwNetwork_Insert(void* container, const _FwNetwork* element, int32_t index);
void FwIContainer_FwNetwork_Delete(void* container, int32_t index);
void FwIContainer_FwNetwork_Clear(void* container);
const _FwNetwork* FwIContainer_FwNetwork_Get(const void* container, int32_t index);
int32_t FwIContainer_FwPortRange_GetCount(const void* container);
void FwIContainer_FwPortRange_Add(void* container, const _FwPortRange* element);
void FwIContainer_FwPortRange_Insert(void* container, const _FwPortRange* element, int32_t index);
void FwIContainer_FwPortRange_Delete(void* container, int32_t index);
void FwIContainer_FwPortRange_Clear(void* container);
const _FwPortRange* FwIContainer_FwPortRange_Get(const void* container, int32_t index);

/* ---- Traffic ----------------------------------------------------------------------------------------------- */

uint32_t FwITrafficInfo_getProtocol(const void* trafficInfo);
/* A new rule, owned by the caller, for the traffic with the action and the scope (FW_RULE_SCOPE_*); another
 * scope fails with FW_ERROR_INTERNAL_ERROR. */
int32_t FwCreateRuleFromTrafficInfo2(_FwAction action, uint32_t scope, const void* trafficInfo, void** rule);

/* ---- Beyond the bound entry points ------------------------------------------------------------------------- */

/*
 * The text of the core's last packet-filter failure (the packet filter's own message), or why the core does not
 * filter (switched off, or no right to change the packet filter); empty when there is none. Two calls, as the
 * string getters. Optional: the module may bind it.
 */
int32_t FwGetLastErrorMessage(const void* core, char* buffer, int32_t* length);

#ifdef __cplusplus
}
#endif
