#pragma once

#include "CorvaneDefinitionsUpdaterScheduler/IDirector.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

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
    void Enable(bool enable);
    bool Enabled();
    void Interval(std::uint64_t hours);
    std::uint64_t Interval();

    // The condition of its row's AdministratorIf: a longer interval than the one in force.
    bool LengthensInterval(std::uint64_t hours);

  private:
    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IOptions> Options() const;

    boost::signals2::scoped_connection enabled_;
    boost::signals2::scoped_connection intervalChanged_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(DefinitionsUpdaterScheduler)
