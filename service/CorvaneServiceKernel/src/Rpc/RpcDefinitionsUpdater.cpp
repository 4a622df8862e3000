#include "Rpc/RpcDefinitionsUpdater.h"

#include "Modules.h"
#include "RCF/Exception.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"

#include <cmath>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterImplData>;

namespace {

typedef RcfClient<IRpcDefinitionsUpdaterSignal> Client;

// The record of a progress object, read in its field order. The position is kept within 0 to 100 whatever the
// module computed, since programs draw it as a bar.
void Fill(CorvaneDefinitionsUpdater::IProgress& progress, DefinitionsUpdaterProgress& record) {
    const double position = progress.Position();
    record.Position = std::isfinite(position) ? std::fmin(std::fmax(position, 0.0), 100.0) : 0.0;
    record.FileName = progress.FileName();
    record.Downloaded = progress.Downloaded();
    record.Total = progress.Total();
}

// A callback without arguments to every recorded program.
template <class Callback, class Send>
auto Notify(RpcDefinitionsUpdater& object, Send send) {
    return Detail::Relay(object, [send](RpcDefinitionsUpdater& self, const auto&...) { self.Emit<Callback>(send); });
}

}  // namespace

RpcDefinitionsUpdater::RpcDefinitionsUpdater() = default;

RpcDefinitionsUpdater::~RpcDefinitionsUpdater() = default;

boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> RpcDefinitionsUpdater::DefinitionsUpdater() const {
    return modules ? modules->DefinitionsUpdater() : nullptr;
}

void RpcDefinitionsUpdater::AttachSignals() {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> updater = DefinitionsUpdater();
    if (!updater) return;
    const boost::intrusive_ptr<CorvaneDefinitionsUpdater::ISignals> signals = updater->Signals();
    if (!signals) return;
    // The component and the location of NoUpdate are the kernel's concern; the programs only learn that there
    // was nothing new.
    noUpdate_ = signals->NoUpdate(
        Notify<Signal::Method::NoUpdate>(*this, [](Client& client) { client.NoUpdate(RCF::Oneway); }));
    started_ = signals->Started(
        Detail::Relay(*this, [](RpcDefinitionsUpdater& self, CorvaneDefinitionsUpdater::Mode::Enum mode) {
            self.Emit<IRpcDefinitionsUpdaterSignal::Method::Started>(
                [mode](Client& client) { client.Started(RCF::Oneway, mode); });
        }));
    busy_ = signals->Busy(Notify<Signal::Method::Busy>(*this, [](Client& client) { client.Busy(RCF::Oneway); }));
    stopped_ =
        signals->Stopped(Notify<Signal::Method::Stopped>(*this, [](Client& client) { client.Stopped(RCF::Oneway); }));
    downloading_ = signals->Downloading(Detail::Relay(
        *this,
        [](RpcDefinitionsUpdater& self, const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IProgress>& progress) {
            // A signal without its progress object has nothing to show: the programs would only see a bar
            // drop to nothing.
            if (!progress) return;
            DefinitionsUpdaterProgress record;
            Fill(*progress, record);
            self.Emit<IRpcDefinitionsUpdaterSignal::Method::Downloading>(
                [&record](Client& client) { client.Downloading(RCF::Oneway, record); });
        }));
    applying_ = signals->Applying(
        Notify<Signal::Method::Applying>(*this, [](Client& client) { client.Applying(RCF::Oneway); }));
    failed_ =
        signals->Failed(Notify<Signal::Method::Failed>(*this, [](Client& client) { client.Failed(RCF::Oneway); }));
    done_ = signals->Done(Notify<Signal::Method::Done>(*this, [](Client& client) { client.Done(RCF::Oneway); }));
}

bool RpcDefinitionsUpdater::Initialized() { return !!DefinitionsUpdater(); }

void RpcDefinitionsUpdater::Start() {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> updater = DefinitionsUpdater();
    // A program that asked for an update must not take it for started when there is no updater to start.
    if (!updater)
        throw RCF::Exception(RCF::RcfError_FeatureNotAvailable,
                             "the definitions updater is not available in this build");
    updater->Start(CorvaneDefinitionsUpdater::Mode::Manual);
}

// Stopping every run keeps the machine on old definitions: as lowering protection, it is an administrator's.
void RpcDefinitionsUpdater::Stop() {
    if (const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> updater = DefinitionsUpdater())
        updater->Stop();
}

CorvaneDefinitionsUpdater::State::Enum RpcDefinitionsUpdater::State() {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> updater = DefinitionsUpdater();
    return updater ? updater->State() : CorvaneDefinitionsUpdater::State::Checking;
}

void RpcDefinitionsUpdater::Progress(DefinitionsUpdaterProgress& progress) {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> updater = DefinitionsUpdater();
    if (!updater) return;
    if (const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IProgress> object = updater->Progress())
        Fill(*object, progress);
}

}  // namespace CorvaneServiceKernel
