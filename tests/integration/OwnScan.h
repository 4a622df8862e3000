#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "RCF/RcfInitDeinit.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A user's own custom scan of a folder through the real service, and its clean, as that user's program drives them.
namespace IntegrationTests {

struct OwnScanOutcome {
    enum Step { Done, Refused, TimedOut, NotRun };
    Step step = NotRun;
    // The refusal's text; after a clean, the reasons (ExtraText) of the detections it could not deal with.
    std::string why;
    std::uint64_t report = 0;
    std::uint64_t found = 0;
    std::uint64_t quarantined = 0;
    std::uint64_t deleted = 0;
    std::uint64_t failed = 0;
    // How the scan ended (ScannerHistoryReport::EndKind), and the lines of what it did not scan or record.
    std::int32_t end = CorvaneServiceKernel::ScannerHistoryReport::Whole;
    std::vector<std::string> notScanned;
};

// The scanner's and the scan history's clients of a user's program, each identified as the desktop, run by this
// process.
struct ProgramClients {
    ProgramClients();

    const RCF::RcfInitDeinit framework;
    CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner> scanner;
    CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScannerHistory> history;
};

// In a child process as the user `uid` (its own group `gid` alone): sets the user's custom scan list to `folder`
// (archives opened), starts the scan, waits for its report, and cleans what it found, with the action of the user's
// scan options or, when given, `action` for every detection; each step within `bound`. The outcome as that program
// read it; NotRun when the child could not take the user or did not end in time (it is killed).
OwnScanOutcome ScanAndCleanAs(uid_t uid, gid_t gid, const boost::filesystem::path& folder,
                              std::optional<CorvaneAntiMalwareEngine::ScanAction::Enum> action = std::nullopt,
                              std::chrono::seconds bound = std::chrono::seconds(120));

}  // namespace IntegrationTests
