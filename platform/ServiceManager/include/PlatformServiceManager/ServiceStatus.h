#pragma once

#include <cstdint>

// What a service reports about itself and which controls reach it, numbered as the suite's service program
// and service helper know them.
namespace Platform::ServiceManager {

// Service states.
constexpr std::uint32_t StateStopped = 1;
constexpr std::uint32_t StateStartPending = 2;
constexpr std::uint32_t StateStopPending = 3;
constexpr std::uint32_t StateRunning = 4;

// Controls delivered to the service's control handler. SIGTERM is the stop control (what the service helper and
// a service manager such as systemd send); SIGINT, an interrupt at the terminal of a service run in the
// foreground, is the shutdown control.
constexpr std::uint32_t ControlStop = 1;
constexpr std::uint32_t ControlShutdown = 5;

// Bits of ServiceStatus::controlsAccepted. A control that the current report does not accept is held and
// delivered once a report accepts it; the stopped report drops what is still held.
constexpr std::uint32_t AcceptStop = 0x1;
constexpr std::uint32_t AcceptShutdown = 0x4;

// A service that is the only service of its process.
constexpr std::uint32_t ServiceOwnProcess = 0x10;

// One status report, in the order of the suite's status record.
struct ServiceStatus {
    std::uint32_t serviceType = ServiceOwnProcess;
    std::uint32_t currentState = StateStartPending;
    std::uint32_t controlsAccepted = 0;
    std::uint32_t win32ExitCode = 0;
    std::uint32_t serviceSpecificExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;
};

}  // namespace Platform::ServiceManager
