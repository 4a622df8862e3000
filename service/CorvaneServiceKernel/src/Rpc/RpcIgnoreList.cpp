#include "Rpc/RpcIgnoreList.h"

#include "Modules.h"
#include "PathHelper/PlainPath.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <limits>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcIgnoreListImplData>;

namespace {

// Exclusions are an administrator's: no other user made one.
constexpr std::uint32_t NoUsersEntry = 0xFFFFFFFEu;

// The excluded paths a user who is no administrator is shown: an exclusion names a place of another user's (root's
// work, a user's project folder) as well as a detection does, so it is shown by what it recorded, the file or
// folder its path named when it was added, while the path still names that and the user could read it.
std::vector<CorvaneIgnoreList::ExcludePath> VisiblePaths(const Detail::Viewer& viewer,
                                                         CorvaneIgnoreList::IExcludePaths& list,
                                                         const std::vector<CorvaneIgnoreList::ExcludePath>& entries) {
    std::vector<CorvaneIgnoreList::ExcludePath> visible;
    for (const CorvaneIgnoreList::ExcludePath& entry : entries) {
        std::uint64_t device = 0, inode = 0;
        if (list.RecordedIdentity(entry.Id, device, inode) &&
            viewer.MaySeeRecorded(NoUsersEntry, StringHelper::ToNarrow(entry.Path), device, inode))
            visible.push_back(entry);
    }
    return visible;
}

template <class Entry>
std::vector<std::uint64_t> Ids(const std::vector<Entry>& entries) {
    std::vector<std::uint64_t> ids;
    ids.reserve(entries.size());
    for (const Entry& entry : entries) ids.push_back(entry.Id);
    return ids;
}

}  // namespace

RpcIgnoreList::RpcIgnoreList() = default;

RpcIgnoreList::~RpcIgnoreList() = default;

boost::intrusive_ptr<CorvaneIgnoreList::IDirector> RpcIgnoreList::IgnoreList() const {
    return modules ? modules->IgnoreList() : nullptr;
}

boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> RpcIgnoreList::ExcludeExtensions() const {
    const boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList = IgnoreList();
    return ignoreList ? ignoreList->ExcludeExtensions() : nullptr;
}

boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> RpcIgnoreList::ExcludePaths() const {
    const boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList = IgnoreList();
    return ignoreList ? ignoreList->ExcludePaths() : nullptr;
}

void RpcIgnoreList::AttachSignals() {
    const boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList = IgnoreList();
    if (!ignoreList) return;
    const boost::intrusive_ptr<CorvaneIgnoreList::ISignals> signals = ignoreList->Signals();
    if (!signals) return;
    typedef RcfClient<IRpcIgnoreListSignal> Client;
    extensionsAdded_ = signals->ExcludeExtensionsAdded(
        Detail::Relay(*this, [](RpcIgnoreList& self, const std::vector<CorvaneIgnoreList::ExcludeExtension>& entries) {
            const std::vector<CorvaneIgnoreList::ExcludeExtension> copy = entries;
            self.Emit<IRpcIgnoreListSignal::Method::ExcludeExtensionsAdded>(
                [&](Client& client) { client.ExcludeExtensionsAdded(RCF::Oneway, copy); });
        }));
    extensionsDeleted_ = signals->ExcludeExtensionsDeleted(
        Detail::Relay(*this, [](RpcIgnoreList& self, const std::vector<CorvaneIgnoreList::ExcludeExtension>& entries) {
            const std::vector<std::uint64_t> ids = Ids(entries);
            self.Emit<IRpcIgnoreListSignal::Method::ExcludeExtensionsDeleted>(
                [&](Client& client) { client.ExcludeExtensionsDeleted(RCF::Oneway, ids); });
        }));
    extensionsCleared_ = signals->ExcludeExtensionsCleared(Detail::Relay(*this, [](RpcIgnoreList& self) {
        self.Emit<IRpcIgnoreListSignal::Method::ExcludeExtensionsCleared>(
            [](Client& client) { client.ExcludeExtensionsCleared(RCF::Oneway); });
    }));
    pathsAdded_ = signals->ExcludePathsAdded(
        Detail::Relay(*this, [](RpcIgnoreList& self, const std::vector<CorvaneIgnoreList::ExcludePath>& entries) {
            const std::vector<CorvaneIgnoreList::ExcludePath> copy = entries;
            const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = self.ExcludePaths();
            self.EmitFor<IRpcIgnoreListSignal::Method::ExcludePathsAdded>(
                [&](const Detail::Viewer& viewer, Client& client) {
                    if (viewer.SeesEverything()) {
                        client.ExcludePathsAdded(RCF::Oneway, copy);
                        return;
                    }
                    if (!list) return;
                    const std::vector<CorvaneIgnoreList::ExcludePath> shown = VisiblePaths(viewer, *list, copy);
                    if (!shown.empty()) client.ExcludePathsAdded(RCF::Oneway, shown);
                });
        }));
    pathsDeleted_ = signals->ExcludePathsDeleted(
        Detail::Relay(*this, [](RpcIgnoreList& self, const std::vector<CorvaneIgnoreList::ExcludePath>& entries) {
            const std::vector<std::uint64_t> ids = Ids(entries);
            self.Emit<IRpcIgnoreListSignal::Method::ExcludePathsDeleted>(
                [&](Client& client) { client.ExcludePathsDeleted(RCF::Oneway, ids); });
        }));
    pathsCleared_ = signals->ExcludePathsCleared(Detail::Relay(*this, [](RpcIgnoreList& self) {
        self.Emit<IRpcIgnoreListSignal::Method::ExcludePathsCleared>(
            [](Client& client) { client.ExcludePathsCleared(RCF::Oneway); });
    }));
}

bool RpcIgnoreList::Initialized() { return !!IgnoreList(); }

std::uint64_t RpcIgnoreList::ExcludeExtensionsCount() {
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> list = ExcludeExtensions();
    return list ? list->Count() : 0;
}

void RpcIgnoreList::QueryExcludeExtensions(std::uint64_t first, std::uint64_t count,
                                           std::vector<CorvaneIgnoreList::ExcludeExtension>& entries) {
    // The list is the reply only: whatever the program sent in it does not come back.
    entries.clear();
    if (const boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> list = ExcludeExtensions())
        list->Query(first, count, entries);
}

bool RpcIgnoreList::IsExcludeExtensionExists(const std::wstring& extension) {
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> list = ExcludeExtensions();
    return list && list->Exists(extension);
}

std::vector<CorvaneIgnoreList::ExcludePath> RpcIgnoreList::AllVisiblePaths(const Detail::Viewer& viewer) const {
    std::vector<CorvaneIgnoreList::ExcludePath> all;
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = ExcludePaths();
    if (!list) return all;
    list->Query(0, std::numeric_limits<std::uint64_t>::max(), all);
    return VisiblePaths(viewer, *list, all);
}

std::uint64_t RpcIgnoreList::ExcludePathsCount() {
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = ExcludePaths();
    if (!list) return 0;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    return viewer.SeesEverything() ? list->Count() : AllVisiblePaths(viewer).size();
}

void RpcIgnoreList::QueryExcludePaths(std::uint64_t first, std::uint64_t count,
                                      std::vector<CorvaneIgnoreList::ExcludePath>& entries) {
    entries.clear();
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = ExcludePaths();
    if (!list) return;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything()) {
        list->Query(first, count, entries);
        return;
    }
    // A page of what the caller may see, so its pages neither skip nor repeat.
    const std::vector<CorvaneIgnoreList::ExcludePath> visible = AllVisiblePaths(viewer);
    for (std::uint64_t index = first; index < visible.size() && index - first < count; ++index)
        entries.push_back(visible[index]);
}

// Whether the path is excluded tells whether another user excluded it: a caller who could not see the path
// is told no, as if it were not excluded.
bool RpcIgnoreList::IsExcludePathExists(const std::wstring& path) {
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = ExcludePaths();
    if (!list || !list->Exists(path)) return false;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything()) return true;
    const std::vector<CorvaneIgnoreList::ExcludePath> visible = AllVisiblePaths(viewer);
    // Compared as the list compares it: the path without its detours.
    const std::wstring plain = PathHelper::PlainPath(path);
    return std::any_of(visible.begin(), visible.end(),
                       [&plain](const CorvaneIgnoreList::ExcludePath& entry) { return entry.Path == plain; });
}

void RpcIgnoreList::AddExcludeExtensions(const std::vector<std::wstring>& extensions) {
    Detail::Required(ExcludeExtensions(), "the exclusion list")->Add(extensions);
}

void RpcIgnoreList::DeleteExcludeExtensions(const std::vector<std::uint64_t>& ids) {
    Detail::Required(ExcludeExtensions(), "the exclusion list")->Delete(ids);
}

void RpcIgnoreList::ClearExcludeExtensions() { Detail::Required(ExcludeExtensions(), "the exclusion list")->Clear(); }

void RpcIgnoreList::AddExcludePaths(const std::vector<std::wstring>& paths) {
    Detail::Required(ExcludePaths(), "the exclusion list")->Add(paths);
}

void RpcIgnoreList::DeleteExcludePaths(const std::vector<std::uint64_t>& ids) {
    Detail::Required(ExcludePaths(), "the exclusion list")->Delete(ids);
}

void RpcIgnoreList::ClearExcludePaths() { Detail::Required(ExcludePaths(), "the exclusion list")->Clear(); }

}  // namespace CorvaneServiceKernel
