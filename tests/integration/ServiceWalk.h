#pragma once

#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "WatchedService.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/path.hpp>

// What the tests that call the real service's methods as root and as another user share: the modules it needs, a
// client of root's and the wait for the PIN lock's queued changes.
namespace IntegrationTests::Walk {

// A client of this process (root), identified as the desktop.
template <class Interface>
CorvaneServiceKernel::RcfClient<Interface> RootClient() {
    return Direct<Interface>();
}

// Changes run in order on the PIN lock's worker: once a change of root's asked for now has run, so has every
// change asked for before it.
inline bool Settle() {
    auto web = RootClient<CorvaneServiceKernel::IRpcWebProtection>();
    const bool smart = web.SmartScanEnabled();
    web.SmartScanEnable(!smart);
    const bool settled = ServiceProgramsTestSupport::WaitUntil([&] { return web.SmartScanEnabled() != smart; });
    web.SmartScanEnable(smart);
    return settled && ServiceProgramsTestSupport::WaitUntil([&] { return web.SmartScanEnabled() == smart; });
}

// What the service needs to start e-mail protection and parental control in the watched copy of the install tree.
inline void PrepareModules(const boost::filesystem::path& watched) {
    PrepareEmailProtection(watched);
    WriteWebProtectionData(watched / "install");
    sqlitepp::session web((CorvaneCommon::DataFolder() / "Options" / "WebProtection.db").string());
    web.exec("CREATE TABLE IF NOT EXISTS parental_control(option_name TEXT PRIMARY KEY, option_value TEXT)");
    web.exec("INSERT OR REPLACE INTO parental_control VALUES('enabled', '1')");
}

}  // namespace IntegrationTests::Walk
