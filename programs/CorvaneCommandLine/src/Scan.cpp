#include "CorvaneServiceKernel/IRpcScanner.h"
#include "ServiceConnection.h"
#include "Slave.h"
#include "StringHelper/StringHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>

namespace CorvaneCommandLine::Slave {

namespace {

// The paths asked for that the service will find nothing at, or that this user may not read, told when the scan
// starts: the service leaves them out as this user would meet them (and turns a scan of nothing else down, with
// why). An exclusion is the service's to tell.
void TellPathsNotScanned(Console& console, const std::vector<std::wstring>& paths) {
    for (const std::wstring& path : paths) {
        const std::string narrow = StringHelper::ToNarrow(path);
        struct stat status {};
        const char* why = nullptr;
        if (narrow.empty() || ::lstat(narrow.c_str(), &status) != 0) {
            if (narrow.empty() || errno == ENOENT || errno == ENOTDIR)
                why = "not there: nothing was scanned";
            else if (errno == EACCES)
                why = "you may not read it: nothing in it was scanned";
        } else if (!S_ISLNK(status.st_mode) && ::access(narrow.c_str(), R_OK) != 0 && errno == EACCES) {
            why = "you may not read it: nothing in it was scanned";
        }
        if (why) console.Narrow("Not scanned: ").Wide(path).Narrow(": ").Narrow(why).EndLine();
    }
}

}  // namespace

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
                if (scanType == ScanType::Custom) TellPathsNotScanned(console, paths);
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
