#pragma once

#include "CorvaneRealTimeProtection/IDirector.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>;

// The server object of IRpcRealTimeProtection: whether on-access protection is installed and running, its settings
// (the module's table) and the detections it dealt with. Reads go to the module on every call; every change waits
// for the PIN lock, and a change that lowers protection is refused to a caller outside the administrators first.
// Each setting's signal goes to every recorded program as its callback, each detection to the programs whose user
// may be shown its file.
//
// Threads: the methods run on the interface server's threads, queued changes on the PIN lock's action worker, the
// relays on whichever module thread raised the signal. The connections change only in AttachSignals (before the
// object serves, and again on the kernel's thread that created the module late).
class RpcRealTimeProtection final : public Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>,
                                    public RpcRealTimeProtectionImplData,
                                    public boost::enable_shared_from_this<RpcRealTimeProtection> {
  public:
    RpcRealTimeProtection();
    ~RpcRealTimeProtection();

    // Connects the module's signals to the callbacks, each replacing its earlier connection; nothing without the
    // module.
    void AttachSignals();
    // Takes the module set, attaches and tells the connected programs whether the module is there.
    void SetModules(boost::shared_ptr<Modules> modules);

    bool Installed();
    bool Initialized();
    // The settings' setters and getters, made from the module's table (CorvaneRealTimeProtection/Settings.h) over
    // ReadSetting and WriteSetting.
    CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_BODIES, _)

    // The rows' conditions (IRpcRealTimeProtection.h): an action that leaves a detected file where it is; a size
    // limit other than none.
    static bool LeavesDetections(CorvaneAntiMalwareEngine::ScanAction::Enum action);
    static bool SetsLimit(std::uint64_t size);

  private:
    boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> Director() const;

    // The settings' reads through the module's director, and their changes, or "feature not available" (39)
    // without it.
    CORVANE_SETTINGS_THROUGH(Director(), "real-time protection")

    boost::signals2::scoped_connection threatQuarantined_;
    boost::signals2::scoped_connection threatDisinfected_;
    boost::signals2::scoped_connection threatDeleted_;
    boost::signals2::scoped_connection scanFailed_;
    boost::signals2::scoped_connection detectionNotCleaned_;
    // One a setting of the table, in row order: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(RealTimeProtection)
