/*
 * Stands between the application updater module and the connected programs: their calls go down to
 * the module's director, and the module's signal comes back up as a callback to them. Each call
 * fetches the director anew through modules, and without one it does nothing or answers false.
 * Both directions turn the module's component list into plain records with the same helper, so a
 * signal and a query describe a component alike. modules has to be set before AttachSignals, which
 * otherwise connects nothing.
 */
#include "Rpc/RpcApplicationUpdater.h"

#include "Modules.h"
#include "MsiHelper/Version.h"
#include "Rpc/ProtectedChange.h"

namespace CorvaneServiceKernel {

// The header declares this instantiation extern, so files that include it rely on this one for the
// code.
template class Detail::SignalsEmiterImpl<RpcApplicationUpdaterImplData>;

void AppendInstallerComponents(const CorvaneApplicationUpdater::IComponents& components,
                               std::vector<InstallerComponent>& records) {
    const std::uint64_t count = components.Count();
    for (std::uint64_t index = 0; index < count; ++index) {
        const boost::intrusive_ptr<CorvaneApplicationUpdater::IComponent> item = components.Get(index);
        if (!item) continue;
        InstallerComponent record;
        record.Id = item->Id();
        if (const auto installed = item->InstalledVersion())
            record.InstalledVersion = MsiHelper::Version::ToString(*installed);
        if (const auto available = item->AvailableVersion())
            record.AvailableVersion = MsiHelper::Version::ToString(*available);
        if (const auto notes = item->Notes()) record.Notes = *notes;
        records.push_back(std::move(record));
    }
}

RpcApplicationUpdater::RpcApplicationUpdater() = default;

RpcApplicationUpdater::~RpcApplicationUpdater() = default;

void RpcApplicationUpdater::AttachSignals() {
    const boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> director =
        modules ? modules->ApplicationUpdater() : nullptr;
    if (!director) return;
    const boost::intrusive_ptr<CorvaneApplicationUpdater::ISignals> signals = director->Signals();
    if (!signals) return;
    newVersionAvailable_ = signals->NewVersionAvailable(Detail::Relay(
        *this, [](RpcApplicationUpdater& self, const boost::intrusive_ptr<CorvaneApplicationUpdater::IComponents>& list,
                  const std::wstring& url, bool force) {
            // The module always signals with a list; without one there is nothing to tell.
            if (!list) return;
            std::vector<InstallerComponent> records;
            AppendInstallerComponents(*list, records);
            // The callback captures records, url and force by reference, so it must not be kept
            // beyond this handler.
            self.Emit<IRpcApplicationUpdaterSignal::Method::NewVersionAvailable>(
                [&](RcfClient<IRpcApplicationUpdaterSignal>& client) {
                    client.NewVersionAvailable(RCF::Oneway, records, url, force);
                });
        }));
}

void RpcApplicationUpdater::CheckForNewVersion() {
    if (const auto director = modules ? modules->ApplicationUpdater() : nullptr) director->CheckForNewVersion();
}

bool RpcApplicationUpdater::IsNewVersionAvailable(std::vector<InstallerComponent>& components, std::wstring& url,
                                                  bool& force) {
    const auto director = modules ? modules->ApplicationUpdater() : nullptr;
    if (!director) return false;
    boost::intrusive_ptr<CorvaneApplicationUpdater::IComponents> stored;
    // The address goes straight into the caller's variable, so it may have changed even when the
    // answer is false.
    director->UpdateInfo(stored, url);
    // Tested before anything is appended, which is what leaves the components and the flag
    // untouched on false.
    if (!stored || url.empty()) return false;
    AppendInstallerComponents(*stored, components);
    force = director->ForceUpdate();
    return true;
}

}  // namespace CorvaneServiceKernel
