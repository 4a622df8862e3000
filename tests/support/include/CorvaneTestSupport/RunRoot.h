#pragma once

#include <string>

namespace CorvaneTestSupport {

// Makes a private root folder for a run (below $TMPDIR, else /tmp) and points the suite's data folder, socket
// folder, per-user folders, definitions server and HTTP proxy listener below it or at loopback, so that nothing the
// run starts writes anywhere else or reaches the network. Returns the root; ends the program when it cannot be made.
std::string CreateRunRoot();

}  // namespace CorvaneTestSupport
