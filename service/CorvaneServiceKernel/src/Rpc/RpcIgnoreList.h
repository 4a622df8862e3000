#pragma once

#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcIgnoreListImplData>;

// The server object of IRpcIgnoreList: the scan exclusions, counted, listed and looked up at once, and changed
// only behind the PIN lock. The module's six change events go to every recorded program.
//
// Threads: the methods run on the interface server's threads, queued changes on the PIN lock's action worker,
// and the relay on whichever thread changed the list. The connections change only in AttachSignals (before the
// object serves).
class RpcIgnoreList final : public Detail::SignalsEmiterImpl<RpcIgnoreListImplData>,
                            public RpcIgnoreListImplData,
                            public boost::enable_shared_from_this<RpcIgnoreList> {
  public:
    RpcIgnoreList();
    ~RpcIgnoreList();

    // Connects the module's six signals to the callbacks; nothing without the module.
    void AttachSignals();

    bool Initialized();
    std::uint64_t ExcludeExtensionsCount();
    void QueryExcludeExtensions(std::uint64_t first, std::uint64_t count,
                                std::vector<CorvaneIgnoreList::ExcludeExtension>& entries);
    void AddExcludeExtensions(const std::vector<std::wstring>& extensions);
    void DeleteExcludeExtensions(const std::vector<std::uint64_t>& ids);
    void ClearExcludeExtensions();
    std::uint64_t ExcludePathsCount();
    void QueryExcludePaths(std::uint64_t first, std::uint64_t count,
                           std::vector<CorvaneIgnoreList::ExcludePath>& entries);
    void AddExcludePaths(const std::vector<std::wstring>& paths);
    void DeleteExcludePaths(const std::vector<std::uint64_t>& ids);
    void ClearExcludePaths();
    bool IsExcludeExtensionExists(const std::wstring& extension);
    bool IsExcludePathExists(const std::wstring& path);

  private:
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> IgnoreList() const;
    boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> ExcludeExtensions() const;
    boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> ExcludePaths() const;
    // Every excluded path the viewer may be shown, in the list's order.
    std::vector<CorvaneIgnoreList::ExcludePath> AllVisiblePaths(const Detail::Viewer& viewer) const;

    boost::signals2::scoped_connection extensionsAdded_;
    boost::signals2::scoped_connection extensionsDeleted_;
    boost::signals2::scoped_connection extensionsCleared_;
    boost::signals2::scoped_connection pathsAdded_;
    boost::signals2::scoped_connection pathsDeleted_;
    boost::signals2::scoped_connection pathsCleared_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(IgnoreList)
