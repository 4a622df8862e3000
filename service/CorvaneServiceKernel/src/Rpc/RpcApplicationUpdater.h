#pragma once

#include "CorvaneApplicationUpdater/IComponents.h"
#include "CorvaneServiceKernel/IRpcApplicationUpdater.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcApplicationUpdaterImplData>;

// The server object of IRpcApplicationUpdater: starts the application updater's check, answers from what its last
// successful check stored, and sends NewVersionAvailable to every recorded program. The result stays in the
// module; neither method goes through the PIN lock.
//
// Threads: the methods run on the interface server's threads, several at once, and take no lock of their own (the
// module guards its stored result); the relay runs on the module's check thread.
class RpcApplicationUpdater final : public Detail::SignalsEmiterImpl<RpcApplicationUpdaterImplData>,
                                    public RpcApplicationUpdaterImplData,
                                    public boost::enable_shared_from_this<RpcApplicationUpdater> {
  public:
    RpcApplicationUpdater();
    ~RpcApplicationUpdater();

    // Connects the module's signal to the callback, replacing an earlier connection; nothing without the module.
    void AttachSignals();

    void CheckForNewVersion();
    // Appends the stored components to the caller's vector, with the address and the force flag; false, with
    // the components and the flag as they came, when nothing is stored or the address is empty.
    bool IsNewVersionAvailable(std::vector<InstallerComponent>& components, std::wstring& url, bool& force);

  private:
    boost::signals2::scoped_connection newVersionAvailable_;
};

// The module's components as records, in order: absent versions and notes as empty texts, missing items skipped.
void AppendInstallerComponents(const CorvaneApplicationUpdater::IComponents& components,
                               std::vector<InstallerComponent>& records);

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(ApplicationUpdater)
