#pragma once

#include <boost/filesystem/path.hpp>

namespace CorvaneServiceKernel {

// Registers the suite's products with the security center by starting the registrar program, once per
// installation: WscStatus.db remembers which kinds were handed to it. Both operations run only on the kernel's
// registration thread, report only through the log, and let nothing out but the thread interruption of the
// installed-product search.
class WindowsSentrivoWrapper {
  public:
    // The antivirus and antispyware registrations ("--install --av", "--install --as"), when the anti-malware
    // engine is installed with its real-time protection feature.
    static void RegisterAV(const boost::filesystem::path& registrar);
    // The firewall registration ("--install --fw"), when the firewall engine is installed.
    static void RegisterFW(const boost::filesystem::path& registrar);
};

}  // namespace CorvaneServiceKernel
