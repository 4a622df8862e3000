#pragma once

#include <boost/filesystem/path.hpp>

#include <pwd.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The support form sent through the real service, for the tests that read what it carries.
namespace IntegrationTests {

// Runs the feedback test client's send (`client`) as `user` (this test's user when null); its exit status, -1 when it
// could not be run. The client says when its callback connection is open; it is told to send once the service's log
// shows the connection recorded, which a client of nobody's could not read itself. The client gathers its user's
// program logs once told: `beforeSending`, when given, is called with its process id just before (a test that
// follows what the client does). `changes` ("NAME=value") are made to the client's environment (its user's state
// folder of the run unless they name another).
int SendForm(const char* client, const struct passwd* user, const std::function<void(pid_t)>& beforeSending = {},
             const std::vector<std::string>& changes = {});

// The entry names of the archive a captured request carries, sorted; `scratch` is a file the archive is written to.
std::vector<std::string> AttachedLogs(const std::string& body, const boost::filesystem::path& scratch);

}  // namespace IntegrationTests
