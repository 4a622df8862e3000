#include "Rpc/RpcDefinitionsUpdaterScheduler.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterSchedulerImplData>;

namespace {
typedef RcfClient<IRpcDefinitionsUpdaterSchedulerSignal> Client;
}

RpcDefinitionsUpdaterScheduler::RpcDefinitionsUpdaterScheduler() = default;

RpcDefinitionsUpdaterScheduler::~RpcDefinitionsUpdaterScheduler() = default;

boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IOptions> RpcDefinitionsUpdaterScheduler::Options() const {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> scheduler =
        modules ? modules->DefinitionsUpdaterScheduler() : nullptr;
    return scheduler ? scheduler->Options() : nullptr;
}

void RpcDefinitionsUpdaterScheduler::AttachSignals() {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> scheduler =
        modules ? modules->DefinitionsUpdaterScheduler() : nullptr;
    if (!scheduler) return;
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::ISignals> signals = scheduler->Signals();
    if (!signals) return;
    enabled_ = signals->Enabled(Detail::Relay(*this, [](RpcDefinitionsUpdaterScheduler& self, bool enabled) {
        self.Emit<IRpcDefinitionsUpdaterSchedulerSignal::Method::Enabled>(
            [enabled](Client& client) { client.Enabled(RCF::Oneway, enabled); });
    }));
    intervalChanged_ =
        signals->IntervalChanged(Detail::Relay(*this, [](RpcDefinitionsUpdaterScheduler& self, std::uint64_t hours) {
            self.Emit<IRpcDefinitionsUpdaterSchedulerSignal::Method::IntervalChanged>(
                [hours](Client& client) { client.IntervalChanged(RCF::Oneway, hours); });
        }));
}

bool RpcDefinitionsUpdaterScheduler::Initialized() { return modules && modules->DefinitionsUpdaterScheduler(); }

bool RpcDefinitionsUpdaterScheduler::Enabled() {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IOptions> options = Options();
    return options && options->Enabled();
}

std::uint64_t RpcDefinitionsUpdaterScheduler::Interval() {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IOptions> options = Options();
    return options ? options->Interval() : 1;
}

void RpcDefinitionsUpdaterScheduler::Enable(bool enable) {
    Detail::Required(Options(), "the definitions update schedule")->Enable(enable);
}

// A longer interval updates less often.
bool RpcDefinitionsUpdaterScheduler::LengthensInterval(std::uint64_t hours) { return hours > Interval(); }

void RpcDefinitionsUpdaterScheduler::Interval(std::uint64_t hours) {
    Detail::Required(Options(), "the definitions update schedule")->Interval(hours);
}

}  // namespace CorvaneServiceKernel
