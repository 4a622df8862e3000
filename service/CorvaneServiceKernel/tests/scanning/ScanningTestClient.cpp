// A program of another user's session, for the tests of what the service does for an unprivileged caller. It
// identifies and makes one call, and exits 0 once the call returned:
//
//     ScanningTestClient export <report id> <path>
//     ScanningTestClient restore <record id> <path>

#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <exception>
#include <iostream>
#include <string>

#include <unistd.h>

namespace Kernel = CorvaneServiceKernel;

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string what = argv[1];
    try {
        if (what == "export") {
            Kernel::RcfClient<Kernel::IRpcScannerHistory> client(
                RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
            client.Identify(static_cast<std::uint32_t>(::getpid()), L"ScanningTestClient");
            client.ExportReport(std::stoull(argv[2]), StringHelper::ToWide(argv[3]));
            return 0;
        }
        if (what == "restore") {
            Kernel::RcfClient<Kernel::IRpcQuarantine> client(
                RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcQuarantine>()));
            client.Identify(static_cast<std::uint32_t>(::getpid()), L"ScanningTestClient");
            client.RestoreRecords({{StringHelper::ToWide(argv[2]), StringHelper::ToWide(argv[3])}});
            return 0;
        }
    } catch (const RCF::Exception& e) {
        std::cerr << e.getErrorString() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 2;
}
