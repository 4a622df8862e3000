#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"

#include <boost/weak_ptr.hpp>

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// The text a scan turned down because the threats of the caller's last scan wait, as the command line words it.
extern const char* const WaitingThreatsReason;

// Starts a scan of that type for this program, or tells the user in the shared message box why it was not
// started: the threats of the last scan waiting (asked of the service first), or the reason the service gives
// for turning it down. While threats wait the box's right button shows them on the summary, read anew. A start that
// waits its turn behind another user's scan is told as waiting ("The scan waits its turn"), not as turned down.
// Another remote failure is told as ContainUserAction tells it, under function. True when the service started the
// scan now.
bool StartScanOrTell(const char* function, CorvaneCommon::ScanType::Enum type,
                     const boost::weak_ptr<View::IScanCoordinator>& coordinator);

// Tells the user a scan was not started, and why (translated before it is shown).
void TellScanNotStarted(const std::string& reason);

// Shows the threats of the user's own last scan that wait on the summary, their report read anew first: the summary
// follows every scan that ends, and may show another user's, or objects a clean has dealt with since.
void ShowWaitingThreats(const boost::weak_ptr<View::IScanCoordinator>& coordinator);

}  // namespace Presenter
}  // namespace CorvaneDesktop
