#include "Rpc/RpcIgnoreList.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcIgnoreListImplData>;

namespace {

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
            self.EmitSignalIf([&](Client& client) { client.ExcludeExtensionsAdded(RCF::Oneway, copy); });
        }));
    extensionsDeleted_ = signals->ExcludeExtensionsDeleted(
        Detail::Relay(*this, [](RpcIgnoreList& self, const std::vector<CorvaneIgnoreList::ExcludeExtension>& entries) {
            const std::vector<std::uint64_t> ids = Ids(entries);
            self.EmitSignalIf([&](Client& client) { client.ExcludeExtensionsDeleted(RCF::Oneway, ids); });
        }));
    extensionsCleared_ = signals->ExcludeExtensionsCleared(Detail::Relay(*this, [](RpcIgnoreList& self) {
        self.EmitSignalIf([](Client& client) { client.ExcludeExtensionsCleared(RCF::Oneway); });
    }));
    pathsAdded_ = signals->ExcludePathsAdded(
        Detail::Relay(*this, [](RpcIgnoreList& self, const std::vector<CorvaneIgnoreList::ExcludePath>& entries) {
            const std::vector<CorvaneIgnoreList::ExcludePath> copy = entries;
            self.EmitSignalIf([&](Client& client) { client.ExcludePathsAdded(RCF::Oneway, copy); });
        }));
    pathsDeleted_ = signals->ExcludePathsDeleted(
        Detail::Relay(*this, [](RpcIgnoreList& self, const std::vector<CorvaneIgnoreList::ExcludePath>& entries) {
            const std::vector<std::uint64_t> ids = Ids(entries);
            self.EmitSignalIf([&](Client& client) { client.ExcludePathsDeleted(RCF::Oneway, ids); });
        }));
    pathsCleared_ = signals->ExcludePathsCleared(Detail::Relay(*this, [](RpcIgnoreList& self) {
        self.EmitSignalIf([](Client& client) { client.ExcludePathsCleared(RCF::Oneway); });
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

std::uint64_t RpcIgnoreList::ExcludePathsCount() {
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = ExcludePaths();
    return list ? list->Count() : 0;
}

void RpcIgnoreList::QueryExcludePaths(std::uint64_t first, std::uint64_t count,
                                      std::vector<CorvaneIgnoreList::ExcludePath>& entries) {
    entries.clear();
    if (const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = ExcludePaths())
        list->Query(first, count, entries);
}

bool RpcIgnoreList::IsExcludePathExists(const std::wstring& path) {
    const boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> list = ExcludePaths();
    return list && list->Exists(path);
}

void RpcIgnoreList::AddExcludeExtensions(const std::vector<std::wstring>& extensions) {
    Detail::RequireAdministrator("IRpcIgnoreList::AddExcludeExtensions");
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcIgnoreList::AddExcludeExtensions",
                                   L"AddExcludeExtensions", [extensions](RpcIgnoreList& self) {
                                       if (const auto list = self.ExcludeExtensions()) list->Add(extensions);
                                   });
}

void RpcIgnoreList::DeleteExcludeExtensions(const std::vector<std::uint64_t>& ids) {
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcIgnoreList::DeleteExcludeExtensions",
                                   L"DeleteExcludeExtensions", [ids](RpcIgnoreList& self) {
                                       if (const auto list = self.ExcludeExtensions()) list->Delete(ids);
                                   });
}

void RpcIgnoreList::ClearExcludeExtensions() {
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcIgnoreList::ClearExcludeExtensions",
                                   L"ClearExcludeExtensions", [](RpcIgnoreList& self) {
                                       if (const auto list = self.ExcludeExtensions()) list->Clear();
                                   });
}

void RpcIgnoreList::AddExcludePaths(const std::vector<std::wstring>& paths) {
    Detail::RequireAdministrator("IRpcIgnoreList::AddExcludePaths");
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcIgnoreList::AddExcludePaths", L"AddExcludePaths",
                                   [paths](RpcIgnoreList& self) {
                                       if (const auto list = self.ExcludePaths()) list->Add(paths);
                                   });
}

void RpcIgnoreList::DeleteExcludePaths(const std::vector<std::uint64_t>& ids) {
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcIgnoreList::DeleteExcludePaths",
                                   L"DeleteExcludePaths", [ids](RpcIgnoreList& self) {
                                       if (const auto list = self.ExcludePaths()) list->Delete(ids);
                                   });
}

void RpcIgnoreList::ClearExcludePaths() {
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcIgnoreList::ClearExcludePaths",
                                   L"ClearExcludePaths", [](RpcIgnoreList& self) {
                                       if (const auto list = self.ExcludePaths()) list->Clear();
                                   });
}

}  // namespace CorvaneServiceKernel
