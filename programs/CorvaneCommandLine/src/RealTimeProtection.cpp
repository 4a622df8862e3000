/*
 * Tells whether real-time protection is on, or asks the service to switch it on. Both commands go
 * through CallService and let ComponentReady stop them, with the reason written, before they touch
 * the protection state.
 */
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "ServiceConnection.h"
#include "Slave.h"

namespace CorvaneCommandLine::Slave {

namespace {

typedef CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcRealTimeProtection> Client;

// Whether the component can answer at all; when not, says why (without a line break, as the product does).
bool ComponentReady(Console& console, Client& protection) {
    if (!protection.Installed()) {
        console.Wide(L"Real Time Protection component not installed");
        return false;
    }
    if (!protection.Initialized()) {
        console.Wide(L"Real Time Protection component not initialized");
        return false;
    }
    return true;
}

}  // namespace

bool RealTimeProtectionEnabled(Console& console) {
    return CallService<CorvaneServiceKernel::IRpcRealTimeProtection>(
        console, "CorvaneCommandLine::Slave::RealTimeProtectionEnabled", [&](Client& protection) {
            // This leaves only the lambda, so CallService still answers true: the service was
            // reached even though no state is shown.
            if (!ComponentReady(console, protection)) return;
            // Asked before any text is written, so a failing call leaves no half line ahead of the
            // service error.
            const bool enabled = protection.Enabled();
            console.Narrow("Real Time Protection ").Narrow(enabled ? "Enabled" : "Disabled").EndLine();
        });
}

bool EnableRealTimeProtection(Console& console) {
    return CallService<CorvaneServiceKernel::IRpcRealTimeProtection>(
        console, "CorvaneCommandLine::Slave::EnableRealTimeProtection", [&](Client& protection) {
            if (!ComponentReady(console, protection)) return;
            // The state is not read back, so true means the call went through, not that protection
            // is now on.
            protection.Enable(true);
        });
}

}  // namespace CorvaneCommandLine::Slave
