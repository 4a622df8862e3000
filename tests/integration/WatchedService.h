#pragma once

#include "DemoClient.h"
#include "InstalledService.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

// Real-time protection of the real service at work, in a file system that only a namespace of the test's own sees.
namespace IntegrationTests {

// Runs `body` in a child process in a mount namespace of its own, with a file system mounted at `watched` that only
// that namespace sees; with `ownNetwork`, also in a network namespace of its own (its loopback up) where the service
// it starts may work on the packet filter. The child's failures are written as they happen; the test fails when
// there was one, and is skipped where the machine cannot make the namespaces. The child is ended by SIGALRM after
// `alarm`, inside the test program's own time limit, so a hung body still fails the test with what it wrote.
void InPrivateMount(const std::function<void(const boost::filesystem::path& watched)>& body, bool ownNetwork = false,
                    std::chrono::seconds alarm = std::chrono::seconds(115));

// What e-mail protection needs to start in the watched service's copy of the install tree: the anti-spam engine's
// rules and its definitions location, and a POP3 listener on a loopback port of its own choosing.
void PrepareEmailProtection(const boost::filesystem::path& watched);

// Whether opening the file is refused by on-access scanning (EPERM) within a minute.
bool Refused(const boost::filesystem::path& file);

// The service running from a copy of the install tree inside the watched file system, with its data folder there
// too and definitions that detect the test file and `large` (a file above a size limit the test sets); with
// `quarantine`, real-time protection's action is the quarantine from the start.
class WatchedService {
  public:
    WatchedService(const boost::filesystem::path& watched, const std::string& large, bool quarantine);

    // Starts the service and waits until its on-access scanning refuses the test file, written while no service
    // ran; with `onAccess` false (real-time protection left off), only until the service answers.
    bool Start(bool onAccess = true);
    void Stop() { service_.reset(); }

    boost::filesystem::path InstallFolder() const;
    pid_t Pid() const { return pid_; }
    const CorvaneDemoClient::Samples& Samples() const { return samples_; }
    const std::string& Eicar() const { return eicar_; }

  private:
    boost::filesystem::path watched_;
    CorvaneDemoClient::Samples samples_;
    std::string eicar_;
    int starts_ = 0;
    std::optional<RunningService> service_;
    pid_t pid_ = 0;
};

}  // namespace IntegrationTests
