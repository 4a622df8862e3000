#pragma once

// The kernel's remote interfaces, each named once, and the orders in which the kernel serves and stops serving
// them. The kernel makes its server-object data holders, its interface servers and their creation from this
// table, and Hosting.cmake its list of server-object sources; the programs' client library makes every connection
// and callback object from it (programs/CorvaneClient, ServiceConnections.h). An interface's methods, callbacks
// and socket stay in its own header (`IRpc<Name>.h`, with `Rpc<Name>Data` naming the interface and its callback
// interface, and the list of its callbacks, CallBackList.h).
//
// One row per interface: X(Name, member, attach, creator)
// - Name: the interface `IRpc<Name>` and its callback interface `IRpc<Name>Signal` (every interface has one),
//   `Rpc<Name>Data` (IRpc<Name>.h), the kernel's server object `Rpc<Name>` (src/Rpc/Rpc<Name>.{h,cpp}) and its
//   data holder `Rpc<Name>ImplData`.
// - member: the member of the kernel's RpcHandles that holds the interface's server.
// - attach: how the kernel hands the new server object the module set before the interface is served:
//   A gives it the reference (`modules`) and runs `AttachSignals()`; B calls `SetModules(modules)`, which
//   attaches what the object needs itself; C gives it the reference only (the object listens to no module);
//   N runs `AttachSignals(modules)`, which keeps the set and wires the notifications in one step.
// - creator: the name under which the kernel logs the creation ("CorvaneServiceKernel::RpcHandles::<creator>",
//   text <creator>). Log readers know the definitions updaters' two by their historical spelling.
//
// Row order is the declaration order of the servers, which only a failed start follows (in reverse): the
// servers made so far go down from the PIN code's, the first made. Hosting.cmake finds each row by its
// `X(<Name>, <member>Rpc,` opening, wherever the formatter puts it.
#define CORVANE_REMOTE_INTERFACES(X)                                                                         \
    X(ApplicationUpdater, applicationUpdaterRpc, A, CreateApplicationUpdaterRpc)                             \
    X(GamingMode, gamingModeRpc, A, CreateGamingModeRpc)                                                     \
    X(Reset, resetRpc, A, CreateResetRpc)                                                                    \
    X(Time, timeRpc, A, CreateTimeRpc)                                                                       \
    X(DefinitionsUpdater, definitionsUpdaterRpc, A, CreateDefinittionsUpdaterRpc)                            \
    X(DefinitionsUpdaterScheduler, definitionsUpdaterSchedulerRpc, A, CreateDefinittionsUpdaterSchedulerRpc) \
    X(IgnoreList, ignoreListRpc, A, CreateIgnoreListRpc)                                                     \
    X(Quarantine, quarantineRpc, A, CreateQuarantineRpc)                                                     \
    X(ScannerHistory, scannerHistoryRpc, A, CreateScannerHistoryRpc)                                         \
    X(Scanner, scannerRpc, B, CreateScannerRpc)                                                              \
    X(ScannerScheduler, scannerSchedulerRpc, B, CreateScannerSchedulerRpc)                                   \
    X(RealTimeProtection, realTimeProtectionRpc, B, CreateRealTimeProtectionRpc)                             \
    X(Incompatibles, incompatiblesRpc, C, CreateIncompatiblesRpc)                                            \
    X(EmailProtection, emailProtectionRpc, B, CreateEmailProtectionRpc)                                      \
    X(WebProtection, webProtectionRpc, B, CreateWebProtectionRpc)                                            \
    X(NetworkProtection, networkProtectionRpc, A, CreateNetworkProtectionRpc)                                \
    X(Promo, promoRpc, A, CreatePromoRpc)                                                                    \
    X(Feedback, feedbackRpc, A, CreateFeedbackRpc)                                                           \
    X(Halvenet, halvenetRpc, A, CreateHalvenetRpc)                                                           \
    X(NotificationCenter, notificationCenterRpc, N, CreateNotificationCenterRpc)                             \
    X(Notice, noticeRpc, A, CreateNoticeRpc)                                                                 \
    X(AvcEngine, avcEngineRpc, A, CreateAvcEngineRpc)                                                        \
    X(RealTimeProtectionHistory, realTimeProtectionHistoryRpc, A, CreateRealTimeProtectionHistoryRpc)        \
    X(PinCode, pinCodeRpc, A, CreatePinCodeRpc)                                                              \
    X(Application, applicationRpc, C, CreateApplicationRpc)

// Serve order, X(Name): the PIN code interface first, the one every program connects to first, and so a
// program never finds another interface served without it; the application interface last, so that a program that
// reaches it finds every other one served. Between them, the order the kernel's start-up log has always shown.
// Both orders are written one name a line, outside the formatter, which re-flows such lists on each pass.
// clang-format off
#define CORVANE_REMOTE_INTERFACES_SERVE_ORDER(X) \
    X(PinCode)                                   \
    X(ApplicationUpdater)                        \
    X(GamingMode)                                \
    X(Reset)                                     \
    X(Time)                                      \
    X(DefinitionsUpdater)                        \
    X(DefinitionsUpdaterScheduler)               \
    X(IgnoreList)                                \
    X(Quarantine)                                \
    X(ScannerHistory)                            \
    X(Scanner)                                   \
    X(ScannerScheduler)                          \
    X(RealTimeProtectionHistory)                 \
    X(RealTimeProtection)                        \
    X(Incompatibles)                             \
    X(EmailProtection)                           \
    X(WebProtection)                             \
    X(NetworkProtection)                         \
    X(Promo)                                     \
    X(Feedback)                                  \
    X(Halvenet)                                  \
    X(NotificationCenter)                        \
    X(Notice)                                    \
    X(AvcEngine)                                 \
    X(Application)
// clang-format on

// Stop order, X(Name): the application interface first, while every other interface still serves (its server
// object tells the connected programs that the service closes); the PIN code interface last. Between them,
// the serve order, except that real-time protection's history goes just before the PIN code.
// clang-format off
#define CORVANE_REMOTE_INTERFACES_STOP_ORDER(X) \
    X(Application)                              \
    X(ApplicationUpdater)                       \
    X(GamingMode)                               \
    X(Reset)                                    \
    X(Time)                                     \
    X(DefinitionsUpdater)                       \
    X(DefinitionsUpdaterScheduler)              \
    X(IgnoreList)                               \
    X(Quarantine)                               \
    X(ScannerHistory)                           \
    X(Scanner)                                  \
    X(ScannerScheduler)                         \
    X(RealTimeProtection)                       \
    X(Incompatibles)                            \
    X(EmailProtection)                          \
    X(WebProtection)                            \
    X(NetworkProtection)                        \
    X(Promo)                                    \
    X(Feedback)                                 \
    X(Halvenet)                                 \
    X(NotificationCenter)                       \
    X(Notice)                                   \
    X(AvcEngine)                                \
    X(RealTimeProtectionHistory)                \
    X(PinCode)
// clang-format on