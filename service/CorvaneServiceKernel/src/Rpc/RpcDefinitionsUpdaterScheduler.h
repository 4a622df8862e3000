#pragma once

#include "CorvaneDefinitionsUpdaterScheduler/IDirector.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterSchedulerImplData>;

// The server object of IRpcDefinitionsUpdaterScheduler: whether definitions update automatically and how often.
// Reads go straight to the module; changes wait for the PIN lock. The module's two change signals go to every
// recorded program.
//
// Threads: the methods run on the interface server's threads, queued changes (and so the relay) on the PIN lock's
// action worker. The connections change only in AttachSignals (before the object serves).
class RpcDefinitionsUpdaterScheduler final : public Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterSchedulerImplData>,
                                             public RpcDefinitionsUpdaterSchedulerImplData,
                                             public boost::enable_shared_from_this<RpcDefinitionsUpdaterScheduler> {
  public:
    RpcDefinitionsUpdaterScheduler();
    ~RpcDefinitionsUpdaterScheduler();

    // Connects the module's signals to the callbacks; nothing without the module.
    void AttachSignals();

    bool Initialized();
    // The settings' setters and getters, made from the module's table (CorvaneDefinitionsUpdaterScheduler/Settings.h)
    // over ReadSetting and WriteSetting.
    CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS(CORVANE_SETTING_BODIES, _)

    // The condition of its row's AdministratorIf: a longer interval than the one in force.
    bool LengthensInterval(std::uint64_t hours);

  private:
    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IOptions> Options() const;
    // The settings' reads through the module's options, and their changes, or "feature not available" (39) without
    // them.
    CORVANE_SETTINGS_THROUGH(Options(), "the definitions update schedule")

    // One a setting of the table, in row order: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(DefinitionsUpdaterScheduler)
