#pragma once

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {

// The switches that say which page the desktop opens first: "show-scan", "pin-code-request" and
// "show-rtp-history" (the tray starts the program with one of them), and "scan-not-started" with the reason a
// program that asked for a scan (the file manager's action) was turned down. Long options with two dashes, a unique
// prefix accepted ("--pin"). Words that are no switch (the program's own path) are passed over. Parsed anew each
// time a page asks.
class CommandLine {
  public:
    // The current process's own arguments.
    CommandLine();
    // The arguments as given, the program's path first. A switch the program does not know, an ambiguous prefix
    // ("--show") or a value given to a switch leave every switch unset and log "Invalid command line. Error:".
    // Never throws.
    explicit CommandLine(const std::vector<std::string>& arguments);

    bool ShowScan() const;
    bool PinCodeRequest() const;
    bool ShowRtpHistory() const;
    // "scan-not-started" (with a value): why the scan the starting program asked for was turned down, which the
    // desktop tells in front of the scan page. Empty without it.
    std::string ScanNotStarted() const;

    // What a second instance asks of the running one through the restore request: the restore text alone, or
    // with the reason a scan was not started after a line break. Parse gives false for a text that is not this
    // identity's; the reason is then empty.
    static std::wstring RestoreText(const std::wstring& identity, const std::string& scanNotStarted);
    static bool ParseRestoreText(const std::wstring& text, const std::wstring& identity, std::string& scanNotStarted);

    // The current process's arguments as it received them, the program's path first; empty when they cannot be
    // read.
    static std::vector<std::string> ProcessArguments();
    // The same, joined by blanks (what the log shows of the command line).
    static std::string ProcessCommandLineText();

  private:
    boost::program_options::variables_map options_;
};

}  // namespace CorvaneDesktop
