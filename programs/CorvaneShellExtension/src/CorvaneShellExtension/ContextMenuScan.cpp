#include "CorvaneShellExtension/ContextMenuScan.h"

#include "CorvaneClient/CorvaneCommon/DesktopLauncher.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneShellExtension/Registration.h"
#include "PathHelper/WorkingFolder.h"
#include "PlatformSessionBus/Notifications.h"
#include "RCF/Endpoint.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>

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
        // The service's own "no": a scan that runs or results that wait keep the scanner from starting another, and
        // a scanner that is not running (no definitions yet) starts none.
        if (answer.getErrorId() != RCF::RcfError_UserException &&
            answer.getErrorId() != RCF::RcfError_FeatureNotAvailable)
            return outcome;
        outcome.request = answer.getErrorId() == RCF::RcfError_UserException &&
                                  answer.getSubSystemError() == CorvaneServiceKernel::ScanWaitsItsTurnError
                              ? ScanRequest::Waits
                              : ScanRequest::Refused;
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

const std::chrono::milliseconds DesktopWatch = std::chrono::seconds(3);

bool DesktopCanBeSeen() {
    for (const char* const name : {"DISPLAY", "WAYLAND_DISPLAY", "CORVANE_BROWSER_VIEW"}) {
        const char* const value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

namespace {

bool Notify(const char* summary, const std::string& body) {
    const std::optional<std::string> address = Platform::SessionBus::Address();
    if (!address) return false;
    try {
        Platform::Notifications notifications(
            *address, "Corvane Antivirus", Installation::OfThisProgram().IconPath().string(), std::chrono::seconds(5));
        if (!notifications.ServerPresent()) return false;
        Platform::NotificationRequest request;
        request.summary = summary;
        request.body = body;
        notifications.Notify(request);
        return true;
    } catch (const std::exception&) {
        // No bus or no server: standard error still has the reason.
        return false;
    }
}

}  // namespace

bool NotifyScanNotStarted(const std::string& reason) { return Notify("The scan was not started", reason); }

bool NotifyScanWaits(const std::string& words) { return Notify("The scan waits its turn", words); }

bool ShowScanPage(const std::string& scanNotStarted) {
    bool opened = false;
    try {
        const std::wstring arguments = ShowScanArguments(scanNotStarted);
        if (scanNotStarted.empty()) {
            CorvaneCommon::DesktopLauncher::Launch(arguments);
            opened = true;
        } else {
            // The reason must reach the person: a desktop whose start fails at once does not show it.
            const std::optional<int> ended = CorvaneCommon::DesktopLauncher::LaunchAndWatch(arguments, DesktopWatch);
            opened = !ended || *ended == 0;
        }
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
    return opened && DesktopCanBeSeen();
}

}  // namespace CorvaneShellExtension
