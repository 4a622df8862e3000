#include "CorvaneServiceKernel/IRpcScanner.h"
#include "ServiceConnection.h"
#include "Slave.h"

#include <unistd.h>

#include <cstdint>

namespace CorvaneCommandLine::Slave {

bool Scan(Console& console, CorvaneCommon::ScanType::Enum scanType, const std::vector<std::wstring>& paths) {
    using CorvaneCommon::ScanType;
    return CallService<CorvaneServiceKernel::IRpcScanner>(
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
            scanner.StartScanner(scanType, static_cast<std::uint32_t>(::getpid()));
        });
}

}  // namespace CorvaneCommandLine::Slave
