#pragma once

#include "CorvaneHalvenet/IDirector.h"
#include "CorvaneServiceKernel/IRpcHalvenet.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcHalvenetImplData>;

// The server object of IRpcHalvenet: the community threat-sharing switch. The state is read from the module on
// every call; the switch waits for the PIN lock, and switching it off is refused to a caller outside the
// administrators first. The module's switch signal goes to every recorded program.
//
// Threads: the methods run on the interface server's threads, the queued switch on the PIN lock's action worker,
// the relay on whichever thread changed the switch. The connection changes only in AttachSignals (before the
// object serves).
class RpcHalvenet final : public Detail::SignalsEmiterImpl<RpcHalvenetImplData>,
                          public RpcHalvenetImplData,
                          public boost::enable_shared_from_this<RpcHalvenet> {
  public:
    RpcHalvenet();
    ~RpcHalvenet();

    // Connects the module's signal to the callback, replacing its earlier connection; nothing without the module.
    void AttachSignals();

    // The switch's setter and getter, made from the module's table (CorvaneHalvenet/Settings.h) over ReadSetting and
    // WriteSetting.
    CORVANE_HALVENET_SETTINGS(CORVANE_SETTING_BODIES, _)

  private:
    boost::intrusive_ptr<CorvaneHalvenet::IOptions> Options() const;
    // The switch's read through the module's options, and its change, or "feature not available" (39) without them.
    CORVANE_SETTINGS_THROUGH(Options(), "threat sharing")

    // One a setting of the table: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Halvenet)
