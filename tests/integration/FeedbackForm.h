#pragma once

#include <boost/filesystem/path.hpp>

#include <pwd.h>

#include <string>
#include <vector>

// The support form sent through the real service, for the tests that read what it carries.
namespace IntegrationTests {

// Runs the feedback test client's send (`client`) as `user` (this test's user when null); its exit status, -1 when it
// could not be run. The client says when its callback connection is open; it is told to send once the service's log
// shows the connection recorded, which a client of nobody's could not read itself.
int SendForm(const char* client, const struct passwd* user);

// The entry names of the archive a captured request carries, sorted; `scratch` is a file the archive is written to.
std::vector<std::string> AttachedLogs(const std::string& body, const boost::filesystem::path& scratch);

}  // namespace IntegrationTests
