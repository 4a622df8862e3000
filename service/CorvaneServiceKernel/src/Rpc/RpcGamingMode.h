#pragma once

#include "CorvaneGamingMode/IDirector.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcGamingModeImplData>;

// The server object of IRpcGamingMode: whether gaming mode exists and is on, read at once, and its switch,
// changed behind the PIN lock. The module's Enabled goes to every recorded program.
//
// Threads: the methods run on the interface server's threads, the queued change on the PIN lock's action worker,
// the relay on whichever thread changed the switch. AttachSignals runs once, before the object serves.
class RpcGamingMode final : public Detail::SignalsEmiterImpl<RpcGamingModeImplData>,
                            public RpcGamingModeImplData,
                            public boost::enable_shared_from_this<RpcGamingMode> {
  public:
    RpcGamingMode();
    ~RpcGamingMode();

    // Connects the module's Enabled to the callback, replacing an earlier connection; nothing without the module.
    void AttachSignals();

    bool Initialized();
    // The switch's setter and getter, made from the module's table (CorvaneGamingMode/Settings.h) over ReadSetting and
    // WriteSetting. Gaming mode holds back every user's notifications, threat warnings included: only an
    // administrator switches it on (the row).
    CORVANE_GAMINGMODE_SETTINGS(CORVANE_SETTING_BODIES, _)

  private:
    boost::intrusive_ptr<CorvaneGamingMode::IDirector> GamingMode() const;
    // The module's options; empty without the module.
    boost::intrusive_ptr<CorvaneGamingMode::IOptions> Options() const;
    // The switch's read through the module's options, and its change, or "feature not available" (39) without them.
    CORVANE_SETTINGS_THROUGH(Options(), "gaming mode")

    // One a setting of the table: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(GamingMode)
