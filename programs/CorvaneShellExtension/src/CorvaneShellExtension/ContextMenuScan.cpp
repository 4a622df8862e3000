#include "CorvaneShellExtension/ContextMenuScan.h"

#include "CorvaneCommon/DesktopLauncher.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "PathHelper/WorkingFolder.h"
#include "RCF/Endpoint.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <unistd.h>

#include <cstdint>
#include <exception>

namespace CorvaneShellExtension {

namespace {

template <class Interface, class Calls>
void WithClient(const Calls& calls) {
    const RCF::RcfInitDeinit framework;
    CorvaneServiceKernel::RcfClient<Interface> client(
        RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()), std::string());
    calls(client);
}

}  // namespace

std::vector<std::wstring> SelectedPaths(const std::vector<std::string>& arguments) {
    std::vector<std::wstring> paths;
    std::string workingFolder;
    for (const std::string& argument : arguments) {
        if (argument.empty()) continue;
        if (argument.front() == '/') {
            paths.push_back(StringHelper::ToWide(argument));
            continue;
        }
        // Nautilus starts its scripts in the shown folder with the selected names alone.
        if (workingFolder.empty()) workingFolder = PathHelper::WorkingFolder();
        paths.push_back(StringHelper::ToWide(workingFolder + (workingFolder.back() == '/' ? "" : "/") + argument));
    }
    return paths;
}

ScanRequestOutcome StartContextMenuScan(const std::vector<std::wstring>& paths) {
    using CorvaneCommon::ScanType;
    ScanRequestOutcome outcome;
    try {
        WithClient<CorvaneServiceKernel::IRpcScanner>(
            [&](CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner>& scanner) {
                scanner.ClearScanPaths(ScanType::ContextMenu);
                scanner.AddScanPaths(ScanType::ContextMenu, paths);
                scanner.StartScanner(ScanType::ContextMenu, static_cast<std::uint32_t>(::getpid()));
            });
        outcome.request = ScanRequest::Started;
    } catch (const RCF::RemoteException& answer) {
        // The service's own "no": a scan that runs or results that wait keep the scanner from starting another.
        if (answer.getErrorId() != RCF::RcfError_UserException) return outcome;
        outcome.request = ScanRequest::Refused;
        outcome.serviceText = answer.getErrorString();
    } catch (const RCF::Exception&) {
        outcome.request = ScanRequest::NotAvailable;
    }
    return outcome;
}

std::wstring ShowScanArguments(const std::string& scanNotStarted) {
    std::wstring arguments = L"--show-scan";
    if (scanNotStarted.empty()) return arguments;
    // Backslashes count only before a quote: 2n+1 of them and the quote for an inner quote, 2n before the end.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : StringHelper::ToWide(scanNotStarted)) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        if (character == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
            quoted += L'"';
        } else {
            quoted.append(backslashes, L'\\');
            quoted += character;
        }
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return arguments + L" --scan-not-started=" + quoted;
}

void ShowScanPage(const std::string& scanNotStarted) {
    try {
        CorvaneCommon::DesktopLauncher::Launch(ShowScanArguments(scanNotStarted));
    } catch (const std::exception&) {
        // No desktop to open: the exit code still tells what became of the request.
    }
    try {
        WithClient<CorvaneServiceKernel::IRpcApplication>(
            [](CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcApplication>& application) {
                application.ShowPage(CorvaneServiceKernel::Page::Scan);
            });
    } catch (const RCF::Exception&) {
        // A desktop started without the service shows its service-unavailable page by itself.
    }
}

}  // namespace CorvaneShellExtension
