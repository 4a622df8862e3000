/*
 * Passes the time module's day-change signal on to the recorded programs as a one-way callback,
 * through the emitter template instantiated here.
 */
#include "Rpc/RpcTime.h"

#include "Modules.h"
#include "Rpc/ProtectedChange.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcTimeImplData>;

RpcTime::RpcTime() = default;

RpcTime::~RpcTime() = default;

void RpcTime::AttachSignals() {
    const boost::intrusive_ptr<CorvaneTime::IDirector> clock = modules ? modules->Time() : nullptr;
    // Leaving here or at the next check keeps an earlier connection, since only the assignment to
    // newDay_ drops it.
    if (!clock) return;
    const boost::intrusive_ptr<CorvaneTime::ISignals> signals = clock->Signals();
    if (!signals) return;
    newDay_ = signals->NewDay(Detail::Relay(*this, [](RpcTime& self) {
        self.Emit<IRpcTimeSignal::Method::NewDay>(
            [](RcfClient<IRpcTimeSignal>& client) { client.NewDay(RCF::Oneway); });
    }));
}

}  // namespace CorvaneServiceKernel
