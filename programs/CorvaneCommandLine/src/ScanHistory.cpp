/*
 * Writes when the last full scan ended, as the service's scan history reports it.
 */
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "ServiceConnection.h"
#include "Slave.h"

namespace CorvaneCommandLine::Slave {

bool LastFullScanTime(Console& console) {
    return CallService<CorvaneServiceKernel::IRpcScannerHistory>(
        console, "CorvaneCommandLine::Slave::LastFullScanTime",
        [&](CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScannerHistory>& history) {
            std::wstring time = history.LastScan(CorvaneCommon::ScanType::Full);
            // An empty answer still counts as delivered, so the line is written and the command
            // returns true.
            if (time.empty()) time = L"N/A";
            console.Wide(L"Last Full Scan: ").Wide(time).EndLine();
        });
}

}  // namespace CorvaneCommandLine::Slave
