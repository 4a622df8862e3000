#include "CorvaneShellExtension/Main.h"

#include "CorvaneShellExtension/ContextMenuScan.h"
#include "CorvaneShellExtension/Registration.h"

#include <exception>

namespace CorvaneShellExtension {

namespace {

const char* const Usage =
    "Usage: CorvaneShellExtension --scan PATH...\n"
    "       CorvaneShellExtension --register [--user]\n"
    "       CorvaneShellExtension --unregister [--user]\n";

int Scan(const std::vector<std::string>& arguments, std::ostream& errors) {
    std::vector<std::wstring> paths;
    try {
        paths = SelectedPaths(arguments);
    } catch (const std::exception& failure) {
        errors << failure.what() << '\n';
        return ExitCode::InvalidCommandLine;
    }
    if (paths.empty()) {
        errors << "No path to scan\n" << Usage;
        return ExitCode::InvalidCommandLine;
    }
    const ScanRequestOutcome outcome = StartContextMenuScan(paths);
    // Whatever became of the request, the desktop shows it: the running scan, its waiting results, or that the
    // service is away. A start that waits its turn is no refusal for the desktop to tell.
    const bool shown = ShowScanPage(outcome.request == ScanRequest::Refused ? outcome.serviceText : std::string());
    switch (outcome.request) {
        case ScanRequest::Started:
            return ExitCode::Success;
        case ScanRequest::Waits:
            // Taken: the desktop shows the scan that has the scanner, the notification that this one comes next.
            NotifyScanWaits(outcome.serviceText);
            errors << "The scan waits its turn: " << outcome.serviceText << '\n';
            return ExitCode::Success;
        case ScanRequest::Refused:
            // The file manager shows no window of its own: with no desktop to tell it, a notification does.
            if (!shown) NotifyScanNotStarted(outcome.serviceText);
            errors << "The scan was not started: " << outcome.serviceText << '\n';
            return ExitCode::Refused;
        case ScanRequest::NotAvailable:
            break;
    }
    errors << "Corvane Service is not available\n";
    return ExitCode::Failed;
}

// --register or --unregister, with --user or alone.
int Registration(bool registering, Scope scope, std::ostream& errors) {
    try {
        const Installation installation = Installation::OfThisProgram();
        if (registering)
            Register(scope, installation);
        else
            Unregister(scope, installation);
        return ExitCode::Success;
    } catch (const std::exception& failure) {
        errors << (registering ? "Couldn't register: " : "Couldn't unregister: ") << failure.what() << '\n';
        return ExitCode::Failed;
    }
}

}  // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& errors) {
    if (arguments.size() >= 2 && arguments[1] == "--scan")
        return Scan(std::vector<std::string>(arguments.begin() + 2, arguments.end()), errors);
    const bool user = arguments.size() == 3 && arguments[2] == "--user";
    if ((arguments.size() == 2 || user) && (arguments[1] == "--register" || arguments[1] == "--unregister"))
        return Registration(arguments[1] == "--register", user ? Scope::User : Scope::Machine, errors);
    errors << Usage;
    return ExitCode::InvalidCommandLine;
}

}  // namespace CorvaneShellExtension
