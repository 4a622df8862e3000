#pragma once

#include "CorvaneDefinitionsUpdater/IDirector.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterImplData>;

// The server object of IRpcDefinitionsUpdater: starts and stops definitions updates at once (no PIN lock) and
// reports the updater's state and download progress. Eight of the module's signals go to every recorded program;
// ComponentUpdated is the kernel's own business and has no callback.
//
// Threads: the methods run on the interface server's threads, the relay on the updater's worker (Busy on the
// thread of the refused Start). The connections change only in AttachSignals (before the object serves).
class RpcDefinitionsUpdater final : public Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterImplData>,
                                    public RpcDefinitionsUpdaterImplData,
                                    public boost::enable_shared_from_this<RpcDefinitionsUpdater> {
  public:
    RpcDefinitionsUpdater();
    ~RpcDefinitionsUpdater();

    // Connects the module's signals to the callbacks; nothing without the module.
    void AttachSignals();

    bool Initialized();
    void Start();
    void Stop();
    CorvaneDefinitionsUpdater::State::Enum State();
    void Progress(DefinitionsUpdaterProgress& progress);

  private:
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> DefinitionsUpdater() const;

    boost::signals2::scoped_connection noUpdate_;
    boost::signals2::scoped_connection started_;
    boost::signals2::scoped_connection busy_;
    boost::signals2::scoped_connection stopped_;
    boost::signals2::scoped_connection downloading_;
    boost::signals2::scoped_connection applying_;
    boost::signals2::scoped_connection failed_;
    boost::signals2::scoped_connection done_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(DefinitionsUpdater)
