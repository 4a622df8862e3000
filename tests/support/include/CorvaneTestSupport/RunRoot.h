#pragma once

#include <string>

#include <sys/types.h>

namespace CorvaneTestSupport {

// Makes a private root folder for a run (below $TMPDIR, else /tmp) and points the suite's data folder, socket
// folder, per-user folders, definitions server and HTTP proxy listener below it or at loopback, so that nothing the
// run starts writes anywhere else or reaches the network. Returns the root; ends the program when it cannot be made.
std::string CreateRunRoot();

// A state folder of the run's own for a user the test starts a program as (`<run root>/state-<uid>`, that user's,
// 0700), made when missing: what the test hands to that program as XDG_STATE_HOME, so that its logs and crash reports
// stay below the run's root, where the test reads them, and never reach the user's home. The run's own programs use
// the run's XDG_STATE_HOME (`<run root>/state`), which only the run's user may write.
std::string StateHomeFor(uid_t uid, gid_t gid);

// Removes every CORVANE_ setting the run inherited from the shell that started it, but the suite's own switch
// (CORVANE_KEEP_TEST_FOLDERS) and what a test hands to a test program it runs itself (CORVANE_TEST_...), so that a
// setting exported for a private service of one's own changes no result: each test program and each program a test
// starts reads only what the test main, the fixture or the test itself set.
void ClearInheritedSettings();

}  // namespace CorvaneTestSupport
