#pragma once

#include "DllHelper/Dll.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

// Switches the operating system's own antivirus and firewall off once the suite's own protection is installed,
// once per installation: an empty marker file in the data folder's Options folder ("wdd", "wfd") records that
// it was done. The switching itself is the system-security library's ("CorvaneSystemSecurity.dll" in the
// install folder), which records the state and never touches the host's own settings. Both operations run on
// the thread that builds the kernel, log their failures and let nothing out.
class CorvaneSystemSecurityWrapper {
  public:
    static void DisableWindowsDefender();
    static void DisableWindowsFirewall();

    // The library, loaded; empty when it cannot be (logged).
    static boost::shared_ptr<DllHelper::Dll> LoadCorvaneSystemSecurityLibrary();
    // The markers' full paths; an empty path when the data folder cannot be found (logged).
    static boost::filesystem::path WindowsDefenderDisabledByCorvaneFilePath();
    static boost::filesystem::path WindowsFirewallDisabledByCorvaneFilePath();
    // Creates the empty marker and any missing folder above it; failures are ignored.
    static void CreateMarkerFile(const boost::filesystem::path& path);
};

}  // namespace CorvaneServiceKernel
