#pragma once

#include "CorvaneParentalControl/ExcludeUrl.h"
#include "CorvaneParentalControl/IPreset.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sqlitepp {
class session;
}

namespace CorvaneParentalControl {
namespace Detail {

// The presets, their exclusions and the current preset in Options/ParentalControl.db, in tables of this module's
// own (presets, exclude_urls, settings). Every value is bound. Each change raises its signal once it is stored, after
// the lock is released, on the caller's thread; a change the database refuses (a full disk) is one transaction
// rolled back, raises nothing and throws CorvaneCommon::StoreWriteFailed with the reason.
//
// Threads: every operation takes the one recursive mutex for its statements, so any thread may call any operation.
class Store {
  public:
    struct DefaultPreset {
        const wchar_t* id;
        const wchar_t* name;
        Categories categories;
    };
    // The five default presets, in their fixed order.
    static const std::vector<DefaultPreset>& Defaults();
    static bool IsDefault(const std::wstring& id);
    // The preset current at the first start and after a reset.
    static const wchar_t* DefaultCurrentPreset();

    // Opens (creates) the database and its tables; at the first start stores the default presets. Throws
    // ExceptionHelper::Exception when the file cannot be used.
    explicit Store(const boost::intrusive_ptr<SignalsImpl>& signals);
    ~Store();

    static boost::filesystem::path DatabasePath();

    std::wstring CurrentPreset();
    void CurrentPreset(const std::wstring& id);

    std::vector<std::wstring> PresetIds();
    bool Exists(const std::wstring& id);
    void AddPreset(const std::wstring& id, const std::wstring& name, const Categories& categories);
    void RemovePreset(const std::wstring& id);
    std::wstring Name(const std::wstring& id);
    void Name(const std::wstring& id, const std::wstring& name);
    CorvaneParentalControl::Categories CategoriesOf(const std::wstring& id);
    // Reads the preset's categories, lets `change` edit them and stores the result, in one step.
    void ChangeCategories(const std::wstring& id,
                          const std::function<void(CorvaneParentalControl::Categories&)>& change);

    std::uint64_t ExcludeCount(const std::wstring& id);
    void ExcludeQuery(const std::wstring& id, std::uint64_t offset, std::uint64_t count, std::vector<ExcludeUrl>& urls);
    void ExcludeAdd(const std::wstring& id, const std::vector<std::wstring>& urls);
    void ExcludeDelete(const std::wstring& id, const std::vector<std::uint64_t>& ids);
    bool ExcludeExists(const std::wstring& id, const std::wstring& url);
    void ExcludeClear(const std::wstring& id);

    // Removes every preset and exclusion and stores the defaults and the default current preset again.
    void Reset();

  private:
    void CreateTables();
    // The default presets and current preset, in a transaction of their own; InsertDefaults inside the caller's.
    void StoreDefaults();
    void InsertDefaults();
    void RequirePreset(const std::wstring& id);

    boost::recursive_mutex mutex_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    std::unique_ptr<sqlitepp::session> session_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
