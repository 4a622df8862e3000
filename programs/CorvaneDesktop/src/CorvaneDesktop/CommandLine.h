#pragma once

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {

// The switches that say which page the desktop opens first: "show-scan", "pin-code-request" and
// "show-rtp-history" (the tray starts the program with one of them). Long options with two dashes, a unique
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

    // The current process's arguments as it received them, the program's path first; empty when they cannot be
    // read.
    static std::vector<std::string> ProcessArguments();
    // The same, joined by blanks (what the log shows of the command line).
    static std::string ProcessCommandLineText();

  private:
    boost::program_options::variables_map options_;
};

}  // namespace CorvaneDesktop
