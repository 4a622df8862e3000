#pragma once

#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

// Whether the security center runs. Here the security center is what the bridge library ("Sentrivo.dll" in
// the install folder) records, and the bridge answers through its "IsSecurityCenterRunning" export: it is
// either running or not, so no query ever waits for it to start. A bridge that is missing or lacks the export
// counts as a security center that does not run.
//
// Stateless: every query loads the bridge and lets it go again, and any thread may query at any time.
struct IWscStatus {
    virtual ~IWscStatus() = default;
    // Never throws.
    virtual bool IsWscRunning() = 0;
};

// The variant for every system but the oldest one the suite knew.
struct WscStatusImpl : public IWscStatus {
    bool IsWscRunning() override;
};

// The variant for that oldest system: it logs the state it read.
struct WscStatusWinXPImpl : public IWscStatus {
    bool IsWscRunning() override;
};

// The variant that suits the running system.
boost::shared_ptr<IWscStatus> CreateWscStatus();

}  // namespace CorvaneServiceKernel
