#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace CorvaneShellExtension {

// What became of a context-menu scan request.
enum class ScanRequest {
    // The service took the start; the scan runs on in the service.
    Started,
    // The service was reached and refused the start with its reason (a scan runs, or its results wait).
    Refused,
    // The service took the start to run when its turn behind another user's scan comes; its text says so.
    Waits,
    // The service could not be reached, or a call failed or was refused to this caller.
    NotAvailable,
};

struct ScanRequestOutcome {
    ScanRequest request = ScanRequest::NotAvailable;
    // The service's reason for a refusal, or its words for a start that waits; empty otherwise.
    std::string serviceText;
};

// The selection as a file manager hands it over: each argument's bytes, an empty one skipped, a relative one made
// absolute against the working folder, then made wide by the lossless conversion so that a name that is not
// UTF-8 reaches the service unchanged. No path is cut, however long. Throws ExceptionHelper::Exception when the
// working folder is needed and cannot be read.
std::vector<std::wstring> SelectedPaths(const std::vector<std::string>& arguments);

// Replaces the context-menu scan's path list with `paths` and starts that scan for this process, over one client
// stub of the scanner interface: ClearScanPaths, AddScanPaths, StartScanner, each waiting for its reply; the first
// failure ends the request. Plain client: no Identify, no callbacks, the framework's default time-outs.
ScanRequestOutcome StartContextMenuScan(const std::vector<std::wstring>& paths);

// Opens the desktop on its scan page as the tray does: the desktop program from this program's folder with
// "--show-scan", without waiting, then the service asked to show page 1 to a desktop that runs. A desktop that
// cannot be started, or a service that cannot be reached, changes nothing: what cannot be done is skipped. With a
// reason the scan was not started, the desktop also gets "--scan-not-started" and the reason, which it tells in
// front of the scan page (a desktop that runs already gets it from the one started here); the desktop is then
// watched for up to DesktopWatch. True when a desktop that can show the person something took the request: the
// session has a display for it (DesktopCanBeSeen), and it was started and did not end with a failure while
// watched (a second instance that handed the request over ends with 0).
bool ShowScanPage(const std::string& scanNotStarted = std::string());

// How long a desktop started with a reason is watched for a start that fails.
extern const std::chrono::milliseconds DesktopWatch;

// Whether a desktop started from here can be seen at all: a graphical session (DISPLAY or WAYLAND_DISPLAY) or
// the desktop's browser view (CORVANE_BROWSER_VIEW) in this program's environment.
bool DesktopCanBeSeen();

// Tells the reason a scan was not started in a desktop notification of the session's notification server
// ("The scan was not started" and the reason), for a person no desktop could show it to. False when no session
// bus or no server took it.
bool NotifyScanNotStarted(const std::string& reason);

// Tells, as NotifyScanNotStarted does, that the scan waits its turn ("The scan waits its turn" and the service's
// words): the desktop shows the scanner's run, which is another user's until this scan's turn comes.
bool NotifyScanWaits(const std::string& words);

// The desktop's arguments for that: "--show-scan", then "--scan-not-started=" and the reason, quoted as the process
// launcher splits a command line (Windows rules), so no character of it can become a switch of its own.
std::wstring ShowScanArguments(const std::string& scanNotStarted);

}  // namespace CorvaneShellExtension
