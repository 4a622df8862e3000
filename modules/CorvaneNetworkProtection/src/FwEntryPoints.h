/*
 * Two lists of names, written as macros that take another macro X and apply it to each entry. The
 * FwFunctions record expands both twice, once to declare a member per name and once to bind that
 * member, so a name entered here gets both without further edits. Each entry must be spelled
 * exactly as the function is declared at global scope, because the same token becomes the member's
 * name, the source of its type and the text it is looked up by. Nothing separates the entries, so
 * X has to bring its own semicolon: with the binding macro, X(FwCore_Update) becomes one full
 * assignment ending in one. Every line but a list's last needs its trailing backslash.
 */
#pragma once

/* Plain macros, read from C as well (the tests' fake libraries are made from them). */

/* The firewall library's entry points in the order they are bound: first those bound as pointers to functions,
 * then the two bound as plain function types. */
#define CORVANE_FW_POINTER_ENTRY_POINTS(X)                                                                                                                       \
    X(FwGetLastError)                                                                                                                                            \
    X(FwCreate2) X(FwCore_Destroy) X(FwCore_Initialize) X(FwCore_LockSettings) X(FwCore_UnlockSettings) X(                                                       \
        FwCore_getEnabled) X(FwCore_setEnabled) X(FwCore_Update) X(FwCore_getDefaultAction) X(FwCore_setDefaultAction)                                           \
        X(FwCore_getMonitorProcessChanges) X(FwCore_setMonitorProcessChanges) X(FwCore_getIcsEnabled) X(                                                         \
            FwCore_setIcsEnabled) X(FwCore_getBlockPortScans) X(FwCore_setBlockPortScans) X(FwCore_LockAdapters)                                                 \
            X(FwCore_UnlockAdapters) X(FwCore_getAdapterList) X(FwIAdapter_getName) X(FwIAdapter_getFriendlyName) X(                                             \
                FwIAdapter_getDescription) X(FwIContainer_FwIAdapter_isReadonly) X(FwIContainer_FwIAdapter_GetCount)                                             \
                X(FwIContainer_FwIAdapter_Add) X(FwIContainer_FwIAdapter_Insert) X(FwIContainer_FwIAdapter_Delete) X(                                            \
                    FwIContainer_FwIAdapter_Clear) X(FwIContainer_FwIAdapter_Get) X(FwCore_LockProfiles) X(FwCore_UnlockProfiles)                                \
                    X(FwCore_getProfileList) X(FwCore_CreateProfile) X(FwIProfile_Destroy) X(FwIProfile_getAdapterName) X(                                       \
                        FwIProfile_setAdapterName) X(FwIProfile_getFlags) X(FwIProfile_setFlags) X(FwIProfile_getStealth)                                        \
                        X(FwIProfile_setStealth) X(FwIProfile_getZones) X(FwIContainer_FwIProfile_isReadonly) X(                                                 \
                            FwIContainer_FwIProfile_GetCount) X(FwIContainer_FwIProfile_Add) X(FwIContainer_FwIProfile_Insert)                                   \
                            X(FwIContainer_FwIProfile_Delete) X(FwIContainer_FwIProfile_Clear) X(                                                                \
                                FwIContainer_FwIProfile_Get) X(FwIContainer_FwZone_isReadonly) X(FwIContainer_FwZone_GetCount)                                   \
                                X(FwIContainer_FwZone_Add) X(FwIContainer_FwZone_Insert) X(FwIContainer_FwZone_Delete) X(                                        \
                                    FwIContainer_FwZone_Clear) X(FwIContainer_FwZone_Get) X(FwCore_LockRules) X(FwCore_UnlockRules)                              \
                                    X(FwCore_getRuleList) X(FwCore_CreateRule) X(FwIContainer_FwIRule_isReadonly) X(                                             \
                                        FwIContainer_FwIRule_GetCount) X(FwIContainer_FwIRule_Add) X(FwIContainer_FwIRule_Insert) X(FwIContainer_FwIRule_Delete) \
                                        X(FwIContainer_FwIRule_Clear) X(FwIContainer_FwIRule_Get) X(FwIRule_setIndex) X(FwIRule_getIndex) X(                     \
                                            FwIRule_setAction) X(FwIRule_getAction) X(FwIRule_setProtocol)                                                       \
                                            X(FwIRule_getProtocol) X(FwIRule_setIpVersion) X(FwIRule_getIpVersion) X(                                            \
                                                FwIRule_setDirection) X(FwIRule_getDirection)                                                                    \
                                                X(FwIRule_setLocalNetwork) X(FwIRule_getLocalNetwork) X(FwIRule_getRemoteNetworks) X(                            \
                                                    FwIRule_getLocalPorts) X(FwIRule_getRemotePorts) X(FwIRule_getRemoteMacs)                                    \
                                                    X(FwIRule_getProfileFlags) X(FwIRule_setProfileFlags) X(                                                     \
                                                        FwIRule_getTrafficType) X(FwIRule_setTrafficType)                                                        \
                                                        X(FwIRule_getDirectPath) X(FwIRule_setDirectPath) X(                                                     \
                                                            FwIRule_getCheckCmdLine) X(FwIRule_setCheckCmdLine) X(FwIRule_getWeekdays)                           \
                                                            X(FwIRule_setWeekdays) X(FwIRule_getFlags) X(FwIRule_setFlags) X(                                    \
                                                                FwIRule_getStartHour) X(FwIRule_setStartHour)                                                    \
                                                                X(FwIRule_getStartMin) X(FwIRule_setStartMin) X(FwIRule_getEndHour) X(                           \
                                                                    FwIRule_setEndHour) X(FwIRule_getEndMin) X(FwIRule_setEndMin)                                \
                                                                    X(FwIRule_getProcess) X(FwIRule_setCallbackData) X(                                          \
                                                                        FwIRule_getCallbackData) X(FwIRule_setIntValue)                                          \
                                                                        X(FwIRule_getIntValue) X(FwIRule_setCustomValue) X(                                      \
                                                                            FwIRule_getCustomValue) X(FwIRule_Destroy) X(FwIProcess_getPath)                     \
                                                                            X(FwIProcess_setPath) X(FwIProcess_getCmdLine) X(                                    \
                                                                                FwIProcess_setCmdLine) X(FwIProcess_getParentsHash)                              \
                                                                                X(FwIProcess_setParentsHash) X(                                                  \
                                                                                    FwIProcess_getMd5) X(FwIProcess_setMd5)                                      \
                                                                                    X(FwIProcess_getSid) X(FwIProcess_setSid) X(                                 \
                                                                                        FwIProcess_getUnused) X(FwIProcess_setUnused)                            \
                                                                                        X(FwMakeIpv4) X(FwIpToString) X(                                         \
                                                                                            FwIsZeroIp) X(FwGetProcessMd5) X(FwIContainer_FwNetwork_GetCount)    \
                                                                                            X(FwIContainer_FwNetwork_Add) X(                                     \
                                                                                                FwIContainer_FwNetwork_Insert)                                   \
                                                                                                X(FwIContainer_FwNetwork_Delete) X(                              \
                                                                                                    FwIContainer_FwNetwork_Clear)                                \
                                                                                                    X(FwIContainer_FwNetwork_Get) X(                             \
                                                                                                        FwIContainer_FwPortRange_GetCount)                       \
                                                                                                        X(FwIContainer_FwPortRange_Add)                          \
                                                                                                            X(FwIContainer_FwPortRange_Insert)                   \
                                                                                                                X(FwIContainer_FwPortRange_Delete)               \
                                                                                                                    X(FwIContainer_FwPortRange_Clear)            \
                                                                                                                        X(FwIContainer_FwPortRange_Get)

/* These names stay in a list of their own because their members are typed differently: from
   decltype(::name) alone, where the longer list uses decltype(&::name) with a second template
   argument of 1. Moving a name across therefore changes the type of its member as well as its
   place in the binding order. The binding macro is shared by both lists, since it takes the type
   from the member already declared. As this list is expanded second, a name missing here is
   reported only when the whole longer list was found. */
#define CORVANE_FW_PLAIN_ENTRY_POINTS(X) X(FwITrafficInfo_getProtocol) X(FwCreateRuleFromTrafficInfo2)
