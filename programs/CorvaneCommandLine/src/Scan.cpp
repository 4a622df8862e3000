#include "CorvaneServiceKernel/IRpcScanner.h"
#include "ServiceConnection.h"
#include "Slave.h"

#include <unistd.h>

#include <cstdint>

namespace CorvaneCommandLine::Slave {

Delivery Scan(Console& console, CorvaneCommon::ScanType::Enum scanType, const std::vector<std::wstring>& paths) {
    using CorvaneCommon::ScanType;
    bool refused = false;
    const bool delivered = CallService<CorvaneServiceKernel::IRpcScanner>(
        console, "CorvaneCommandLine::Slave::Scan",
        [&](CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner>& scanner) {
            if (scanType == ScanType::Custom) {
                // The service keeps these three for later custom scans too; a command-line scan of files never
                // wants the system areas.
                scanner.ScanRegistry(ScanType::Custom, false);
                scanner.ScanProcesses(ScanType::Custom, false);
                scanner.ScanCookies(ScanType::Custom, false);
                scanner.ClearScanPaths(ScanType::Custom);
                scanner.AddScanPaths(ScanType::Custom, paths);
            }
            try {
                scanner.StartScanner(scanType, static_cast<std::uint32_t>(::getpid()));
            } catch (const RCF::RemoteException& answer) {
                // The service was reached and said why it starts no scan (one is running, or the last one's
                // threats wait to be cleaned, or the scan could not be recorded): that is no missing service.
                if (answer.getErrorId() != RCF::RcfError_UserException) throw;
                CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", "CorvaneCommandLine::Slave::Scan", Logger::LevelError,
                                     L"Scan not started: " << StringHelper::ToWide(answer.getErrorString()));
                console.Narrow("The scan was not started: ").Narrow(answer.getErrorString()).EndLine();
                refused = true;
            }
        });
    if (!delivered) return Delivery::NotAvailable;
    return refused ? Delivery::Refused : Delivery::Delivered;
}

}  // namespace CorvaneCommandLine::Slave
