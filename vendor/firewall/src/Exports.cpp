// The entry points of the firewall library, bound by name by the network protection module. Each checks its
// handles and arguments, turns every failure into a result and a last error, and lets no exception cross into
// its C caller. It stays whole because it is the library's one C surface, each entry a few lines over the core,
// which is read best as one list.

#include "Core.h"
#include "CorvaneCommon/Visibility.h"
#include "FileSystemHelper/OpenObject.h"
#include "LastError.h"
#include "Objects.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/Firewall.h"

#include <openssl/evp.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

using namespace Firewall;

namespace {

const char* const DefaultTable = "corvane_firewall";
const char* const TableSetting = "CORVANE_FIREWALL_TABLE";

std::mutex& CreationMutex() {
    static std::mutex mutex;
    return mutex;
}
// The one core of the process; FwCreate2 and FwCore_Destroy change it under the creation mutex.
std::atomic<Core*> theCore{nullptr};

Core* CoreOf(const void* handle) {
    Core* core = theCore.load();
    if (!handle || handle != core) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return nullptr;
    }
    return core;
}

// Runs an access to the objects under the objects mutex; a failure becomes the last error and `failed`.
template <class Result, class Access>
Result Guarded(Result failed, Access access) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> objects(ObjectsMutex());
        return access();
    } catch (const std::bad_alloc&) {
        SetLastError(FW_ERROR_NO_MEMORY);
    } catch (...) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
    }
    return failed;
}

template <class Access>
void GuardedVoid(Access access) noexcept {
    Guarded(0, [&] {
        access();
        return 0;
    });
}

template <class Object>
Object* Cast(const void* handle) {
    if (!handle) throw std::invalid_argument("null handle");
    return static_cast<Object*>(const_cast<void*>(handle));
}

// The two-call protocol of the string getters; `Unit` is the text's code unit, the NUL counted.
template <class Unit>
int32_t CopyText(const std::basic_string<Unit>& text, Unit* buffer, int32_t* length) {
    if (!length) throw std::invalid_argument("no length");
    const int32_t needed = static_cast<int32_t>(text.size() + 1);
    if (!buffer) {
        *length = needed;
        return 0;
    }
    if (*length < needed) {
        *length = needed;
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = Unit();
    *length = needed;
    return 1;
}

// The same for bytes, without a terminator.
int32_t CopyBytes(const std::vector<uint8_t>& bytes, void* buffer, int32_t* length) {
    if (!length) throw std::invalid_argument("no length");
    const int32_t needed = static_cast<int32_t>(bytes.size());
    if (!buffer) {
        *length = needed;
        return 0;
    }
    if (*length < needed) {
        *length = needed;
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return 0;
    }
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    *length = needed;
    return 1;
}

std::vector<uint8_t> BytesOf(const void* data, int32_t length) {
    if (length < 0 || (length > 0 && !data)) throw std::invalid_argument("bad bytes");
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + length);
}

std::u16string TextOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The seven (or six) operations of one container kind.
template <class Container, class Element>
struct ContainerOperations {
    static int32_t Count(const void* container) {
        return Guarded(int32_t(0), [&] { return Cast<Container>(container)->Count(); });
    }
    static void Add(void* container, const void* element) {
        GuardedVoid([&] { Cast<Container>(container)->Add(*Cast<Element>(element)); });
    }
    static void Insert(void* container, const void* element, int32_t index) {
        GuardedVoid([&] {
            if (!Cast<Container>(container)->Insert(*Cast<Element>(element), index))
                SetLastError(FW_ERROR_INVALID_INDEX);
        });
    }
    static void Delete(void* container, int32_t index) {
        GuardedVoid([&] {
            if (!Cast<Container>(container)->Delete(index)) SetLastError(FW_ERROR_INVALID_INDEX);
        });
    }
    static void Clear(void* container) {
        GuardedVoid([&] { Cast<Container>(container)->Clear(); });
    }
    static const Element* Get(const void* container, int32_t index) {
        return Guarded(static_cast<const Element*>(nullptr), [&] {
            const Element* element = Cast<Container>(container)->Get(index);
            if (!element) SetLastError(FW_ERROR_INVALID_INDEX);
            return element;
        });
    }
};

typedef ContainerOperations<AdapterContainer, Adapter> Adapters;
typedef ContainerOperations<ProfileContainer, Profile> Profiles;
typedef ContainerOperations<RuleContainer, Rule> Rules;
typedef ContainerOperations<ValueContainer<_FwZone>, _FwZone> Zones;
typedef ContainerOperations<ValueContainer<_FwNetwork>, _FwNetwork> Networks;
typedef ContainerOperations<ValueContainer<_FwPortRange>, _FwPortRange> PortRanges;

template <class Access>
auto WithCore(void* handle, decltype(std::declval<Access>()(std::declval<Core&>())) failed, Access access) {
    return Guarded(failed, [&] {
        Core* core = CoreOf(handle);
        return core ? access(*core) : failed;
    });
}

template <class Member>
void LockCore(void* handle, Member lock) noexcept {
    Core* core = theCore.load();
    if (!handle || handle != core) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return;
    }
    (core->*lock).lock();
}

template <class Member>
void UnlockCore(void* handle, Member lock) noexcept {
    Core* core = theCore.load();
    if (!handle || handle != core) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return;
    }
    (core->*lock).unlock();
}

}  // namespace

/* ---- Library and core ---- */

CORVANE_EXPORT int32_t FwGetLastError() { return LastError(); }

CORVANE_EXPORT int32_t FwCreate2(const _FwCallbacks2* callbacks, const char16_t* text, void* context, void** core) {
    try {
        if (!callbacks || !core || callbacks->size != sizeof(_FwCallbacks2)) {
            SetLastError(FW_ERROR_INTERNAL_ERROR);
            return 0;
        }
        std::lock_guard<std::mutex> creation(CreationMutex());
        if (theCore.load()) {
            SetLastError(FW_ERROR_CORE_ALREADY_CREATED);
            return 0;
        }
        const char* setting = std::getenv(TableSetting);
        const std::string table = setting && *setting ? setting : DefaultTable;
        if (!IsValidTableName(table)) {
            SetLastError(FW_ERROR_INTERNAL_ERROR);
            return 0;
        }
        auto made = std::make_unique<Core>(*callbacks, TextOf(text), context, table);
        *core = made.get();
        theCore.store(made.release());
        SetLastError(0);
        return 1;
    } catch (const std::bad_alloc&) {
        SetLastError(FW_ERROR_NO_MEMORY);
    } catch (...) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
    }
    return 0;
}

CORVANE_EXPORT void FwCore_Destroy(void* handle) {
    try {
        std::lock_guard<std::mutex> creation(CreationMutex());
        Core* core = theCore.load();
        if (!handle || handle != core) {
            SetLastError(FW_ERROR_INTERNAL_ERROR);
            return;
        }
        // Joins the adapter thread and removes the table before the handle becomes unknown.
        delete core;
        theCore.store(nullptr);
    } catch (...) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
    }
}

CORVANE_EXPORT int32_t FwCore_Initialize(void* handle) {
    try {
        Core* core = CoreOf(handle);
        if (!core) return 0;
        const int32_t result = core->Initialize();
        SetLastError(result);
        return result == 0 ? 1 : 0;
    } catch (const std::bad_alloc&) {
        SetLastError(FW_ERROR_NO_MEMORY);
    } catch (...) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
    }
    return 0;
}

CORVANE_EXPORT int32_t FwCore_Update(void* handle) {
    try {
        Core* core = CoreOf(handle);
        if (!core) return 0;
        const int32_t result = core->Update();
        SetLastError(result);
        return result == 0 ? 1 : 0;
    } catch (const std::bad_alloc&) {
        SetLastError(FW_ERROR_NO_MEMORY);
    } catch (...) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
    }
    return 0;
}

CORVANE_EXPORT int32_t FwGetLastErrorMessage(const void* handle, char* buffer, int32_t* length) {
    try {
        Core* core = CoreOf(handle);
        if (!core) return 0;
        return CopyText(core->LastFailure(), buffer, length);
    } catch (...) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
    }
    return 0;
}

CORVANE_EXPORT void FwCore_LockSettings(void* core) { LockCore(core, &Core::settingsLock); }
CORVANE_EXPORT void FwCore_UnlockSettings(void* core) { UnlockCore(core, &Core::settingsLock); }
CORVANE_EXPORT void FwCore_LockAdapters(void* core) { LockCore(core, &Core::adaptersLock); }
CORVANE_EXPORT void FwCore_UnlockAdapters(void* core) { UnlockCore(core, &Core::adaptersLock); }
CORVANE_EXPORT void FwCore_LockProfiles(void* core) { LockCore(core, &Core::profilesLock); }
CORVANE_EXPORT void FwCore_UnlockProfiles(void* core) { UnlockCore(core, &Core::profilesLock); }
CORVANE_EXPORT void FwCore_LockRules(void* core) { LockCore(core, &Core::rulesLock); }
CORVANE_EXPORT void FwCore_UnlockRules(void* core) { UnlockCore(core, &Core::rulesLock); }

#define FW_CORE_SETTING(Getter, Setter, Type, Field)                                    \
    CORVANE_EXPORT Type Getter(void* core) {                                            \
        return WithCore(core, Type(0), [](Core& c) { return c.state.settings.Field; }); \
    }                                                                                   \
    CORVANE_EXPORT void Setter(void* core, Type value) {                                \
        WithCore(core, 0, [value](Core& c) {                                            \
            c.state.settings.Field = value;                                             \
            return 0;                                                                   \
        });                                                                             \
    }

FW_CORE_SETTING(FwCore_getEnabled, FwCore_setEnabled, int32_t, enabled)
FW_CORE_SETTING(FwCore_getDefaultAction, FwCore_setDefaultAction, _FwAction, defaultAction)
FW_CORE_SETTING(FwCore_getMonitorProcessChanges, FwCore_setMonitorProcessChanges, int32_t, monitorProcessChanges)
FW_CORE_SETTING(FwCore_getIcsEnabled, FwCore_setIcsEnabled, int32_t, icsEnabled)
FW_CORE_SETTING(FwCore_getBlockPortScans, FwCore_setBlockPortScans, int32_t, blockPortScans)

CORVANE_EXPORT void* FwCore_getAdapterList(void* core) {
    return WithCore(core, static_cast<void*>(nullptr), [](Core& c) { return static_cast<void*>(&c.adapters); });
}
CORVANE_EXPORT void* FwCore_getProfileList(void* core) {
    return WithCore(core, static_cast<void*>(nullptr), [](Core& c) { return static_cast<void*>(&c.state.profiles); });
}
CORVANE_EXPORT void* FwCore_getRuleList(void* core) {
    return WithCore(core, static_cast<void*>(nullptr), [](Core& c) { return static_cast<void*>(&c.state.rules); });
}
CORVANE_EXPORT void* FwCore_CreateProfile(const void* core, const void*) {
    return WithCore(const_cast<void*>(core), static_cast<void*>(nullptr),
                    [](Core&) { return static_cast<void*>(new Profile()); });
}
CORVANE_EXPORT void* FwCore_CreateRule(const void* core, const void*) {
    return WithCore(const_cast<void*>(core), static_cast<void*>(nullptr),
                    [](Core&) { return static_cast<void*>(new Rule()); });
}

/* ---- Adapters ---- */

CORVANE_EXPORT int32_t FwIAdapter_getName(const void* adapter, char* buffer, int32_t* length) {
    return Guarded(0, [&] { return CopyText(Cast<Adapter>(adapter)->name, buffer, length); });
}
CORVANE_EXPORT int32_t FwIAdapter_getFriendlyName(const void* adapter, char16_t* buffer, int32_t* length) {
    return Guarded(0, [&] { return CopyText(Cast<Adapter>(adapter)->friendlyName, buffer, length); });
}
CORVANE_EXPORT int32_t FwIAdapter_getDescription(const void* adapter, char16_t* buffer, int32_t* length) {
    return Guarded(0, [&] { return CopyText(Cast<Adapter>(adapter)->description, buffer, length); });
}

// The lists the core holds may be changed by the caller; none is read-only.
#define FW_OBJECT_CONTAINER(Name, Operations)                                                             \
    CORVANE_EXPORT int32_t FwIContainer_##Name##_isReadonly(const void* container) {                      \
        return Guarded(0, [&] {                                                                           \
            Cast<void>(container);                                                                        \
            return 0;                                                                                     \
        });                                                                                               \
    }                                                                                                     \
    CORVANE_EXPORT int32_t FwIContainer_##Name##_GetCount(const void* c) { return Operations::Count(c); } \
    CORVANE_EXPORT void FwIContainer_##Name##_Add(void* c, const void* e) { Operations::Add(c, e); }      \
    CORVANE_EXPORT void FwIContainer_##Name##_Insert(void* c, const void* e, int32_t i) {                 \
        Operations::Insert(c, e, i);                                                                      \
    }                                                                                                     \
    CORVANE_EXPORT void FwIContainer_##Name##_Delete(void* c, int32_t i) { Operations::Delete(c, i); }    \
    CORVANE_EXPORT void FwIContainer_##Name##_Clear(void* c) { Operations::Clear(c); }                    \
    CORVANE_EXPORT const void* FwIContainer_##Name##_Get(const void* c, int32_t i) { return Operations::Get(c, i); }

FW_OBJECT_CONTAINER(FwIAdapter, Adapters)
FW_OBJECT_CONTAINER(FwIProfile, Profiles)
FW_OBJECT_CONTAINER(FwIRule, Rules)

#define FW_VALUE_CONTAINER(Name, Operations, Element)                                                     \
    CORVANE_EXPORT int32_t FwIContainer_##Name##_GetCount(const void* c) { return Operations::Count(c); } \
    CORVANE_EXPORT void FwIContainer_##Name##_Add(void* c, const Element* e) { Operations::Add(c, e); }   \
    CORVANE_EXPORT void FwIContainer_##Name##_Insert(void* c, const Element* e, int32_t i) {              \
        Operations::Insert(c, e, i);                                                                      \
    }                                                                                                     \
    CORVANE_EXPORT void FwIContainer_##Name##_Delete(void* c, int32_t i) { Operations::Delete(c, i); }    \
    CORVANE_EXPORT void FwIContainer_##Name##_Clear(void* c) { Operations::Clear(c); }                    \
    CORVANE_EXPORT const Element* FwIContainer_##Name##_Get(const void* c, int32_t i) { return Operations::Get(c, i); }

CORVANE_EXPORT int32_t FwIContainer_FwZone_isReadonly(const void* container) {
    return Guarded(0, [&] {
        Cast<void>(container);
        return 0;
    });
}
FW_VALUE_CONTAINER(FwZone, Zones, _FwZone)
FW_VALUE_CONTAINER(FwNetwork, Networks, _FwNetwork)
FW_VALUE_CONTAINER(FwPortRange, PortRanges, _FwPortRange)

/* ---- Profiles ---- */

CORVANE_EXPORT void FwIProfile_Destroy(void* profile) {
    GuardedVoid([&] { delete Cast<Profile>(profile); });
}
CORVANE_EXPORT int32_t FwIProfile_getAdapterName(const void* profile, char* buffer, int32_t* length) {
    return Guarded(0, [&] { return CopyText(Cast<Profile>(profile)->adapterName, buffer, length); });
}
CORVANE_EXPORT void FwIProfile_setAdapterName(void* profile, const char* name) {
    GuardedVoid([&] { Cast<Profile>(profile)->adapterName = name ? name : ""; });
}
CORVANE_EXPORT uint32_t FwIProfile_getFlags(const void* profile) {
    return Guarded(0u, [&] { return Cast<Profile>(profile)->flags; });
}
CORVANE_EXPORT void FwIProfile_setFlags(void* profile, uint32_t flags) {
    GuardedVoid([&] { Cast<Profile>(profile)->flags = flags; });
}
CORVANE_EXPORT _FwStealth FwIProfile_getStealth(const void* profile) {
    return Guarded(_FwStealth(FW_STEALTH_OFF), [&] { return Cast<Profile>(profile)->stealth; });
}
CORVANE_EXPORT void FwIProfile_setStealth(void* profile, _FwStealth stealth) {
    GuardedVoid([&] { Cast<Profile>(profile)->stealth = stealth; });
}
CORVANE_EXPORT void* FwIProfile_getZones(const void* profile) {
    return Guarded(static_cast<void*>(nullptr), [&] { return static_cast<void*>(&Cast<Profile>(profile)->zones); });
}

/* ---- Rules ---- */

#define FW_RULE_VALUE(Getter, Setter, Type, Field)                        \
    CORVANE_EXPORT Type Getter(const void* rule) {                        \
        return Guarded(Type(0), [&] { return Cast<Rule>(rule)->Field; }); \
    }                                                                     \
    CORVANE_EXPORT void Setter(void* rule, Type value) {                  \
        GuardedVoid([&] { Cast<Rule>(rule)->Field = value; });            \
    }

FW_RULE_VALUE(FwIRule_getIndex, FwIRule_setIndex, int32_t, index)
FW_RULE_VALUE(FwIRule_getAction, FwIRule_setAction, _FwAction, action)
FW_RULE_VALUE(FwIRule_getProtocol, FwIRule_setProtocol, uint32_t, protocol)
FW_RULE_VALUE(FwIRule_getIpVersion, FwIRule_setIpVersion, _FwIpVersion, ipVersion)
FW_RULE_VALUE(FwIRule_getDirection, FwIRule_setDirection, _FwDirection, direction)
FW_RULE_VALUE(FwIRule_getProfileFlags, FwIRule_setProfileFlags, uint32_t, profileFlags)
FW_RULE_VALUE(FwIRule_getTrafficType, FwIRule_setTrafficType, _FwTrafficType, trafficType)
FW_RULE_VALUE(FwIRule_getDirectPath, FwIRule_setDirectPath, int32_t, directPath)
FW_RULE_VALUE(FwIRule_getCheckCmdLine, FwIRule_setCheckCmdLine, int32_t, checkCommandLine)
FW_RULE_VALUE(FwIRule_getWeekdays, FwIRule_setWeekdays, uint32_t, weekdays)
FW_RULE_VALUE(FwIRule_getFlags, FwIRule_setFlags, uint32_t, flags)
FW_RULE_VALUE(FwIRule_getStartHour, FwIRule_setStartHour, uint8_t, startHour)
FW_RULE_VALUE(FwIRule_getStartMin, FwIRule_setStartMin, uint8_t, startMinute)
FW_RULE_VALUE(FwIRule_getEndHour, FwIRule_setEndHour, uint8_t, endHour)
FW_RULE_VALUE(FwIRule_getEndMin, FwIRule_setEndMin, uint8_t, endMinute)

CORVANE_EXPORT void FwIRule_setLocalNetwork(void* rule, const _FwNetwork* network) {
    GuardedVoid([&] { Cast<Rule>(rule)->localNetwork = *Cast<_FwNetwork>(network); });
}
CORVANE_EXPORT void FwIRule_getLocalNetwork(const void* rule, _FwNetwork* network) {
    GuardedVoid([&] { *Cast<_FwNetwork>(network) = Cast<Rule>(rule)->localNetwork; });
}
CORVANE_EXPORT void* FwIRule_getRemoteNetworks(const void* rule) {
    return Guarded(static_cast<void*>(nullptr), [&] { return static_cast<void*>(&Cast<Rule>(rule)->remoteNetworks); });
}
CORVANE_EXPORT void* FwIRule_getLocalPorts(const void* rule) {
    return Guarded(static_cast<void*>(nullptr), [&] { return static_cast<void*>(&Cast<Rule>(rule)->localPorts); });
}
CORVANE_EXPORT void* FwIRule_getRemotePorts(const void* rule) {
    return Guarded(static_cast<void*>(nullptr), [&] { return static_cast<void*>(&Cast<Rule>(rule)->remotePorts); });
}
CORVANE_EXPORT void* FwIRule_getRemoteMacs(const void* rule) {
    return Guarded(static_cast<void*>(nullptr), [&] { return static_cast<void*>(&Cast<Rule>(rule)->remoteMacs); });
}
CORVANE_EXPORT void* FwIRule_getProcess(const void* rule) {
    return Guarded(static_cast<void*>(nullptr), [&] { return static_cast<void*>(&Cast<Rule>(rule)->process); });
}
CORVANE_EXPORT void FwIRule_setCallbackData(void* rule, const void* data) {
    GuardedVoid([&] { Cast<Rule>(rule)->callbackData = data; });
}
CORVANE_EXPORT const void* FwIRule_getCallbackData(const void* rule) {
    return Guarded(static_cast<const void*>(nullptr), [&] { return Cast<Rule>(rule)->callbackData; });
}
CORVANE_EXPORT void FwIRule_setIntValue(void* rule, uint32_t key, uint64_t value) {
    GuardedVoid([&] { Cast<Rule>(rule)->integerValues[key] = value; });
}
CORVANE_EXPORT void FwIRule_getIntValue(const void* rule, uint32_t key, uint64_t* value) {
    GuardedVoid([&] {
        const auto& values = Cast<Rule>(rule)->integerValues;
        const auto found = values.find(key);
        *Cast<uint64_t>(value) = found == values.end() ? 0 : found->second;
    });
}
CORVANE_EXPORT void FwIRule_setCustomValue(void* rule, uint32_t key, const void* data, int32_t length) {
    GuardedVoid([&] { Cast<Rule>(rule)->customValues[key] = BytesOf(data, length); });
}
CORVANE_EXPORT int32_t FwIRule_getCustomValue(const void* rule, uint32_t key, void* buffer, int32_t* length) {
    return Guarded(0, [&] {
        const auto& values = Cast<Rule>(rule)->customValues;
        const auto found = values.find(key);
        if (found == values.end()) {
            SetLastError(FW_ERROR_INTERNAL_ERROR);
            return 0;
        }
        return CopyBytes(found->second, buffer, length);
    });
}
CORVANE_EXPORT void FwIRule_Destroy(void* rule) {
    GuardedVoid([&] { delete Cast<Rule>(rule); });
}

/* ---- Processes ---- */

CORVANE_EXPORT int32_t FwIProcess_getPath(const void* process, char16_t* buffer, int32_t* length) {
    return Guarded(0, [&] { return CopyText(Cast<Process>(process)->path, buffer, length); });
}
CORVANE_EXPORT void FwIProcess_setPath(void* process, const char16_t* path) {
    GuardedVoid([&] { Cast<Process>(process)->path = TextOf(path); });
}
CORVANE_EXPORT int32_t FwIProcess_getCmdLine(const void* process, char16_t* buffer, int32_t* length) {
    return Guarded(0, [&] { return CopyText(Cast<Process>(process)->commandLine, buffer, length); });
}
CORVANE_EXPORT void FwIProcess_setCmdLine(void* process, const char16_t* commandLine) {
    GuardedVoid([&] { Cast<Process>(process)->commandLine = TextOf(commandLine); });
}
CORVANE_EXPORT uint64_t FwIProcess_getParentsHash(const void* process) {
    return Guarded(uint64_t(0), [&] { return Cast<Process>(process)->parentsHash; });
}
CORVANE_EXPORT void FwIProcess_setParentsHash(void* process, uint64_t hash) {
    GuardedVoid([&] { Cast<Process>(process)->parentsHash = hash; });
}
CORVANE_EXPORT void FwIProcess_getMd5(const void* process, uint8_t* buffer, int32_t* length) {
    GuardedVoid([&] {
        const std::vector<uint8_t>& digest = Cast<Process>(process)->md5;
        int32_t* size = Cast<int32_t>(length);
        const int32_t copied = std::min<int32_t>(*size < 0 ? 0 : *size, static_cast<int32_t>(digest.size()));
        if (copied > 0) std::memcpy(Cast<uint8_t>(buffer), digest.data(), static_cast<std::size_t>(copied));
        *size = copied;
    });
}
CORVANE_EXPORT void FwIProcess_setMd5(void* process, const uint8_t* digest, int32_t length) {
    GuardedVoid([&] { Cast<Process>(process)->md5 = BytesOf(digest, length); });
}
CORVANE_EXPORT int32_t FwIProcess_getSid(const void* process, uint8_t* buffer, int32_t* length) {
    return Guarded(0, [&] { return CopyBytes(Cast<Process>(process)->sid, buffer, length); });
}
CORVANE_EXPORT void FwIProcess_setSid(void* process, const uint8_t* sid, int32_t length) {
    GuardedVoid([&] { Cast<Process>(process)->sid = BytesOf(sid, length); });
}
CORVANE_EXPORT int32_t FwIProcess_getUnused(const void* process) {
    return Guarded(0, [&] { return Cast<Process>(process)->unused; });
}
CORVANE_EXPORT void FwIProcess_setUnused(void* process) {
    GuardedVoid([&] { Cast<Process>(process)->unused = 1; });
}

/* ---- Addresses ---- */

CORVANE_EXPORT void FwMakeIpv4(_FwIp* ip, uint32_t address) {
    if (!ip) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return;
    }
    *ip = MakeIpv4(address);
}
CORVANE_EXPORT void FwIpToString(const _FwIp* ip, char* text) {
    if (!ip || !text) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return;
    }
    const std::string written = IpText(*ip);
    std::memcpy(text, written.c_str(), written.size() + 1);
}
CORVANE_EXPORT int32_t FwIsZeroIp(const _FwIp* ip) {
    if (!ip) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
        return 0;
    }
    return IsZeroIp(*ip) ? 1 : 0;
}
CORVANE_EXPORT int32_t FwGetProcessMd5(uint32_t, const char16_t* path, uint8_t* digest) {
    try {
        if (!path || !digest) {
            SetLastError(FW_ERROR_INTERNAL_ERROR);
            return 0;
        }
        // A program a rule names may lie where a user writes: a regular file alone is read, never through a link.
        const FileSystemHelper::Descriptor file =
            FileSystemHelper::OpenRegularFileForReading(StringHelper::ToNarrow(StringHelper::FromUtf16(path)));
        const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(::EVP_MD_CTX_new(), &::EVP_MD_CTX_free);
        bool read = file.Valid() && context && ::EVP_DigestInit_ex(context.get(), ::EVP_md5(), nullptr) == 1;
        char buffer[65536];
        while (read) {
            const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                read = got == 0;
                break;
            }
            read = ::EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(got)) == 1;
        }
        unsigned int size = 0;
        if (!read || ::EVP_DigestFinal_ex(context.get(), digest, &size) != 1 || size != 16) {
            SetLastError(FW_ERROR_INTERNAL_ERROR);
            return 0;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        SetLastError(FW_ERROR_NO_MEMORY);
    } catch (...) {
        SetLastError(FW_ERROR_INTERNAL_ERROR);
    }
    return 0;
}

/* ---- Traffic ---- */

CORVANE_EXPORT uint32_t FwITrafficInfo_getProtocol(const void* trafficInfo) {
    return Guarded(0u, [&] { return Cast<FwTrafficInfo>(trafficInfo)->protocol; });
}

CORVANE_EXPORT int32_t FwCreateRuleFromTrafficInfo2(_FwAction action, uint32_t scope, const void* trafficInfo,
                                                    void** rule) {
    return Guarded(0, [&] {
        void** out = Cast<void*>(rule);
        std::unique_ptr<Rule> made = RuleFromTraffic(action, scope, *Cast<FwTrafficInfo>(trafficInfo));
        if (!made) {
            SetLastError(FW_ERROR_INTERNAL_ERROR);
            return 0;
        }
        *out = made.release();
        SetLastError(0);
        return 1;
    });
}
