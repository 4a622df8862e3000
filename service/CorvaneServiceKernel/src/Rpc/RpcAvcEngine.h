#pragma once

#include "CorvaneAvcEngine/IDirector.h"
#include "CorvaneServiceKernel/IRpcAvcEngine.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcAvcEngineImplData>;

// The server object of IRpcAvcEngine: whether behaviour monitoring is installed and running, its switch, and the
// exploits and infected processes it stopped. Reads go to the module on every call; the switch waits for the PIN
// lock, and switching it off is refused to a caller outside the administrators first. The module's three signals
// go to every recorded program.
//
// Threads: the methods run on the interface server's threads, the queued switch on the PIN lock's action worker,
// the relays on whichever module thread raised the signal, EmitInitialized on the kernel's thread that created the
// module late. The connections change only in AttachSignals (before the object serves, and again on that thread).
class RpcAvcEngine final : public Detail::SignalsEmiterImpl<RpcAvcEngineImplData>,
                           public RpcAvcEngineImplData,
                           public boost::enable_shared_from_this<RpcAvcEngine> {
  public:
    RpcAvcEngine();
    ~RpcAvcEngine();

    // Connects the module's signals to the callbacks, each replacing its earlier connection; nothing without the
    // module.
    void AttachSignals();
    // Tells every recorded program whether the module exists, worked out at each program's send. Only the kernel's
    // late creation of the module sends it: at the start programs ask.
    void EmitInitialized();

    bool Initialized();
    bool Installed();
    // The switch's setter and getter, made from the module's table (CorvaneAvcEngine/Settings.h) over ReadSetting and
    // WriteSetting.
    CORVANE_AVCENGINE_SETTINGS(CORVANE_SETTING_BODIES, _)

  private:
    boost::intrusive_ptr<CorvaneAvcEngine::IDirector> Director() const;
    // The module's options; empty without the module.
    boost::intrusive_ptr<CorvaneAvcEngine::IOptions> Options() const;
    // The switch's read through the module's options, and its change, or "feature not available" (39) without them.
    CORVANE_SETTINGS_THROUGH(Options(), "behaviour monitoring")

    // One a setting of the table: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
    boost::signals2::scoped_connection exploitAlert_;
    boost::signals2::scoped_connection infectedProcessKilled_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(AvcEngine)
