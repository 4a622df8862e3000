#pragma once

// The kernel's modules, each named once, and the orders in which the kernel loads, creates and releases them.
// Modules.h and Libraries.h make their slots, getters, setters, creation operations and library holders from
// this table, and the build the kernel's links to the module interfaces, the header of their IDirector.h and
// IParameters.h (KernelModuleHeaders.h) and the fakes of the kernel's module tests; adding a module touches the
// table, the order lists, ModuleWiring.{h,cpp} when it receives collaborators, and its own folder.
#include "KernelModuleHeaders.h"

// One row per module: X(Name, slot, Namespace, library, failureLevel, location, createParameters, createDirector)
// - Name: the getter `Name()`, the setter `SetName`, the creation operation `CreateName` and the library holder
//   `Libraries::Name`; the creation logs "CreateName" under "CorvaneServiceKernel::Modules::CreateName".
// - slot: the member of Modules that holds the director; Namespace: where IParameters and IDirector live.
// - library: the file loaded from the host program's folder.
// - failureLevel: the Logger level of a failed creation.
// - location: NoLocation (CreateName takes no argument), Location (it takes the optional definitions location
//   and logs it when given) or UnloggedLocation (it takes the location but logs no line for it).
// - createParameters, createDirector: the library's two entry points.
//
// Row order is declaration order, which only release on a failed construction follows (in reverse): the slots
// and the library holders are declared in load order except PinCode's, which comes last, so that
// "CorvanePinCode.dll" unloads first and a failed construction releases the engine's holders and the engine
// before the quarantine.
#define CORVANE_KERNEL_MODULES(X)                                                                                      \
    X(ApplicationUpdater, applicationUpdater_, CorvaneApplicationUpdater, L"CorvaneApplicationUpdater.dll",            \
      LevelError, NoLocation, "CreateParameters", "CreateDirector")                                                    \
    X(GamingMode, gamingMode_, CorvaneGamingMode, L"CorvaneGamingMode.dll", LevelError, NoLocation,                    \
      "CreateParameters", "CreateDirector")                                                                            \
    X(Reset, reset_, CorvaneReset, L"CorvaneReset.dll", LevelError, NoLocation, "CreateParameters", "CreateDirector")  \
    X(Time, time_, CorvaneTime, L"CorvaneTime.dll", LevelError, NoLocation, "CreateParameters", "CreateDirector")      \
    X(DefinitionsUpdater, definitionsUpdater_, CorvaneDefinitionsUpdater, L"CorvaneDefinitionsUpdater.dll",            \
      LevelError, NoLocation, "CreateParameters", "CreateDirector")                                                    \
    X(DefinitionsUpdaterScheduler, definitionsUpdaterScheduler_, CorvaneDefinitionsUpdaterScheduler,                   \
      L"CorvaneDefinitionsUpdaterScheduler.dll", LevelError, NoLocation, "CreateParameters", "CreateDirector")         \
    X(IgnoreList, ignoreList_, CorvaneIgnoreList, L"CorvaneIgnoreList.dll", LevelError, NoLocation,                    \
      "CreateParameters", "CreateDirector")                                                                            \
    X(Quarantine, quarantine_, CorvaneQuarantine, L"CorvaneQuarantine.dll", LevelError, NoLocation,                    \
      "CreateParameters", "CreateDirector")                                                                            \
    X(AntiMalwareEngine, antiMalwareEngine_, CorvaneAntiMalwareEngine, L"CorvaneAntiMalwareEngine.dll", LevelInfo,     \
      Location, "CreateParameters", "CreateDirector")                                                                  \
    X(AntiRootkitEngine, antiRootkitEngine_, CorvaneAntiRootkitEngine, L"CorvaneAntiRootkitEngine.dll", LevelError,    \
      NoLocation, "CreateParameters", "CreateDirector")                                                                \
    X(ScannerHistory, scannerHistory_, CorvaneScannerHistory, L"CorvaneScannerHistory.dll", LevelError, NoLocation,    \
      "CreateParameters", "CreateDirector")                                                                            \
    X(Scanner, scanner_, CorvaneScanner, L"CorvaneScanner.dll", LevelInfo, NoLocation, "CreateParameters",             \
      "CreateDirector")                                                                                                \
    X(ScannerScheduler, scannerScheduler_, CorvaneScannerScheduler, L"CorvaneScannerScheduler.dll", LevelInfo,         \
      NoLocation, "CreateParameters", "CreateDirector")                                                                \
    X(RealTimeProtection, realTimeProtection_, CorvaneRealTimeProtection, L"CorvaneRealTimeProtection.dll", LevelInfo, \
      NoLocation, "CreateParameters", "CreateDirector")                                                                \
    X(Incompatibles, incompatibles_, CorvaneIncompatibles, L"CorvaneIncompatibles.dll", LevelInfo, NoLocation,         \
      "CreateParameters", "CreateDirector")                                                                            \
    X(AntiSpam, antiSpam_, CorvaneAntiSpam, L"CorvaneAntiSpam.dll", LevelInfo, Location, "CreateParameters",           \
      "CreateDirector")                                                                                                \
    X(AntiPhishing, antiPhishing_, CorvaneAntiPhishing, L"CorvaneAntiPhishing.dll", LevelInfo, UnloggedLocation,       \
      "CreateParameters", "CreateDirector")                                                                            \
    X(ParentalControl, parentalControl_, CorvaneParentalControl, L"CorvaneParentalControl.dll", LevelInfo, NoLocation, \
      "CreateParameters", "CreateDirector")                                                                            \
    X(WebProtection, webProtection_, CorvaneWebProtection, L"CorvaneWebProtection.dll", LevelInfo, NoLocation,         \
      "CreateParameters", "CreateDirector")                                                                            \
    X(EmailProtection, emailProtection_, CorvaneEmailProtection, L"CorvaneEmailProtection.dll", LevelInfo, NoLocation, \
      "CreateParameters", "CreateDirector")                                                                            \
    X(NetworkProtection, networkProtection_, CorvaneNetworkProtection, L"CorvaneNetworkProtection.dll", LevelError,    \
      NoLocation, "CreateParameters", "CreateDirector")                                                                \
    X(Promo, promo_, CorvanePromo, L"CorvanePromo.dll", LevelError, NoLocation, "CreateParameters", "CreateDirector")  \
    X(Feedback, feedback_, CorvaneFeedback, L"CorvaneFeedback.dll", LevelError, NoLocation, "CreateParameters",        \
      "CreateDirector")                                                                                                \
    X(Halvenet, halvenet_, CorvaneHalvenet, L"CorvaneHalvenet.dll", LevelError, NoLocation, "CreateParameters",        \
      "CreateDirector")                                                                                                \
    X(Notice, notice_, CorvaneNotice, L"CorvaneNotice.dll", LevelError, NoLocation, "CreateParameters",                \
      "CreateDirector")                                                                                                \
    X(AvcEngine, avcEngine_, CorvaneAvcEngine, L"CorvaneAvcEngine.dll", LevelError, Location, "CreateParameters",      \
      "CreateDirector")                                                                                                \
    X(RealTimeProtectionHistory, realTimeProtectionHistory_, CorvaneRealTimeProtectionHistory,                         \
      L"CorvaneRealTimeProtectionHistory.dll", LevelError, NoLocation, "CreateParameters", "CreateDirector")           \
    X(Statistics, statistics_, CorvaneStatistics, L"CorvaneStatistics.dll", LevelError, NoLocation,                    \
      "CreateParameters", "CreateDirector")                                                                            \
    X(Wsc, wsc_, Sentrivo, L"Sentrivo.dll", LevelError, NoLocation, "GetParameters", "GetDirector")                    \
    X(PinCode, pinCode_, CorvanePinCode, L"CorvanePinCode.dll", LevelError, NoLocation, "CreateParameters",            \
      "CreateDirector")

// Load order, X(Name): declaration order except that PinCode loads 25th, after Halvenet. No module depends on
// another's library being loaded; the order only fixes the order of the load lines in the log.
#define CORVANE_KERNEL_LOAD_ORDER(X)                                                                                \
    X(ApplicationUpdater)                                                                                           \
    X(GamingMode) X(Reset) X(Time) X(DefinitionsUpdater) X(DefinitionsUpdaterScheduler) X(IgnoreList) X(Quarantine) \
        X(AntiMalwareEngine) X(AntiRootkitEngine) X(ScannerHistory) X(Scanner) X(ScannerScheduler)                  \
            X(RealTimeProtection) X(Incompatibles) X(AntiSpam) X(AntiPhishing) X(ParentalControl) X(WebProtection)  \
                X(EmailProtection) X(NetworkProtection) X(Promo) X(Feedback) X(Halvenet) X(PinCode) X(Notice)       \
                    X(AvcEngine) X(RealTimeProtectionHistory) X(Statistics) X(Wsc)

// Creation steps of their own, X(Step): Modules declares `void CreateStep()` for each (ModuleWiring.cpp).
// AntiMalwareEngineAtStart creates the engine from the updater's location, else from the engine's last one.
#define CORVANE_KERNEL_START_STEPS(X) X(AntiMalwareEngineAtStart)

// Create order at start-up, X(Step) calling `CreateStep()`: each module comes after every module it receives
// (ModuleWiring.cpp): the scheduler after the updater; the engine after the quarantine, whose store it is
// handed; the scanner after the engines, the ignore list, the scan history, Halvenet and the quarantine; the
// scan scheduler after the scanner; web protection after the engine, anti-phishing and parental control;
// e-mail protection after anti-spam and the engine; the behaviour engine after the ignore list and the
// real-time history; real-time protection, last, after the engine, the ignore list and the real-time history.
// The engines find their current definitions themselves (no location).
#define CORVANE_KERNEL_CREATE_ORDER(X)                                                                                 \
    X(ApplicationUpdater)                                                                                              \
    X(GamingMode) X(Reset) X(Time) X(DefinitionsUpdater) X(DefinitionsUpdaterScheduler) X(Incompatibles) X(PinCode)    \
        X(NetworkProtection) X(IgnoreList) X(Quarantine) X(AntiMalwareEngineAtStart) X(AntiRootkitEngine)              \
            X(ScannerHistory) X(Halvenet) X(Scanner) X(ScannerScheduler) X(AntiSpam) X(AntiPhishing)                   \
                X(ParentalControl) X(WebProtection) X(EmailProtection) X(Promo) X(Notice) X(RealTimeProtectionHistory) \
                    X(AvcEngine) X(Feedback) X(Statistics) X(Wsc) X(RealTimeProtection)

// Release order of the destructor, X(Name): load order, except that the quarantine goes last: the
// anti-malware engine keeps a raw handle to the quarantine's store, and the engine lives as long as any module
// that received it (the scanner, the scan scheduler through the scanner, real-time protection, web and e-mail
// protection). Only once all of them are released is the store's owner let go.
#define CORVANE_KERNEL_RELEASE_ORDER(X)                                                                            \
    X(ApplicationUpdater)                                                                                          \
    X(GamingMode) X(Reset) X(Time) X(DefinitionsUpdater) X(DefinitionsUpdaterScheduler) X(IgnoreList)              \
        X(AntiMalwareEngine) X(AntiRootkitEngine) X(ScannerHistory) X(Scanner) X(ScannerScheduler)                 \
            X(RealTimeProtection) X(Incompatibles) X(AntiSpam) X(AntiPhishing) X(ParentalControl) X(WebProtection) \
                X(EmailProtection) X(NetworkProtection) X(Promo) X(Feedback) X(Halvenet) X(PinCode) X(Notice)      \
                    X(AvcEngine) X(RealTimeProtectionHistory) X(Statistics) X(Wsc) X(Quarantine)
