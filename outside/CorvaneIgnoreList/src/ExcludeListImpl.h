#pragma once

#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "CorvaneIgnoreList/IExcludeExtensions.h"
#include "CorvaneIgnoreList/IExcludePaths.h"
#include "Database.h"
#include "SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/optional/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneIgnoreList {
namespace Detail {

// What differs between the two lists: their table, their entry type and how a text is stored and compared.
struct ExtensionList {
    typedef IExcludeExtensions Interface;
    typedef ExcludeExtension Entry;
    static const char* const Name;
    static const char* const Count;
    static const char* const Query;
    static const char* const Exists;
    static const char* const Insert;
    static const char* const Delete;
    static const char* const Clear;
    static std::wstring& Text(Entry& entry) { return entry.Extension; }
    // The stored form: without its one leading dot; none for text that names no extension.
    static boost::optional<std::wstring> Stored(const std::wstring& text);
};

struct PathList {
    typedef IExcludePaths Interface;
    typedef ExcludePath Entry;
    static const char* const Name;
    static const char* const Count;
    static const char* const Query;
    static const char* const Exists;
    static const char* const Insert;
    static const char* const Delete;
    static const char* const Clear;
    static std::wstring& Text(Entry& entry) { return entry.Path; }
    static boost::optional<std::wstring> Stored(const std::wstring& text);
};

// One list of exclusions, in its table of the list's database. A database failure is logged (4000) and gives
// the empty answer; a failed change changes nothing and raises nothing. The signals are raised after the
// database lock is released.
template <class List>
class ExcludeListImpl : public List::Interface {
  public:
    typedef typename List::Entry Entry;

    ExcludeListImpl(std::shared_ptr<Database> database, boost::intrusive_ptr<SignalsImpl> signals);

    std::uint64_t Count() override;
    void Clear() override;
    void Query(std::uint64_t first, std::uint64_t count, std::vector<Entry>& entries) override;
    void Add(const std::vector<std::wstring>& texts) override;
    void Delete(const std::vector<std::uint64_t>& ids) override;
    bool Exists(const std::wstring& text) override;

  protected:
    const std::shared_ptr<Database>& Store() const { return database_; }

  private:
    bool ExistsLocked(const std::wstring& stored);
    void RaiseAdded(const std::vector<Entry>& entries);
    void RaiseDeleted(const std::vector<Entry>& entries);
    void RaiseCleared();

    const std::shared_ptr<Database> database_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
};

extern template class ExcludeListImpl<ExtensionList>;
extern template class ExcludeListImpl<PathList>;

// The excluded paths, each with the identity of what it named when it was added.
class ExcludePathsImpl : public ExcludeListImpl<PathList> {
  public:
    using ExcludeListImpl<PathList>::ExcludeListImpl;
    bool RecordedIdentity(std::uint64_t id, std::uint64_t& device, std::uint64_t& inode) override;
};

}  // namespace Detail
}  // namespace CorvaneIgnoreList
