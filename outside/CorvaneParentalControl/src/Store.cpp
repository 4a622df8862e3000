/*
 * Keeps the presets, their excluded addresses and the current preset in one SQLite file. The
 * constructor opens the file and fills an empty one from Defaults(). A changing method checks its
 * input under the lock, writes inside Stored and leaves the inner block before it raises a signal,
 * so a throw on the way also skips the signal. Methods call one another with the lock held, which
 * is why the mutex has to be recursive.
 */
#include "Store.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/thread/lock_guard.hpp>

#include <algorithm>
#include <cstdint>
#include <set>

namespace CorvaneParentalControl {
namespace Detail {

namespace {

typedef boost::lock_guard<boost::recursive_mutex> Lock;

const char* const CurrentPresetName = "current_preset";

// Both ends are included, and the ranges add up through the last argument: Range(39, 44, Range(0,
// 13)) sets 0 to 13 and 39 to 44, twenty categories.
Categories Range(int first, int last, Categories categories = {}) {
    for (int category = first; category <= last; ++category) categories.set(static_cast<std::size_t>(category));
    return categories;
}

// Character n stands for category n, counted from the left, so a set with only category 0 starts
// with '1'. FromText relies on the same order, and so do the rows already stored.
std::string Text(const Categories& categories) {
    std::string text(categories.size(), '0');
    for (std::size_t position = 0; position < categories.size(); ++position)
        if (categories.test(position)) text[position] = '1';
    return text;
}

Categories FromText(const std::string& text) {
    Categories categories;
    // Stops at the shorter of the two: a short text leaves the remaining categories off, a long
    // one has its tail ignored, and an empty one gives no categories. Characters other than '1'
    // count as off.
    for (std::size_t position = 0; position < text.size() && position < categories.size(); ++position)
        categories.set(position, text[position] == '1');
    return categories;
}

void Throw(const std::string& message) { BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(message)); }

// Runs the statements of one change; a failure of the database (a full disk above all) changes nothing, its
// transaction rolled back, and is told in the words the user reads, never as done.
template <class Write>
void Stored(Write write) {
    // Only database exceptions are translated here; anything else thrown by the statements passes
    // through unchanged.
    try {
        write();
    } catch (const sqlitepp::exception& error) {
        throw CorvaneCommon::StoreWriteFailed("the parental control settings could not be stored", error);
    }
}

}  // namespace

// The order matters twice: InsertDefaults stores the presets in it, which fixes how PresetIds
// lists them, and DefaultCurrentPreset picks one by its index.
const std::vector<Store::DefaultPreset>& Store::Defaults() {
    // The stricter the preset, the more categories it filters; the adults' preset filters none.
    static const std::vector<DefaultPreset> defaults = {
        {L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b", L"Adults (21 and over)", Categories()},
        {L"d235b586-cff1-442f-b929-6d7b093a8c4e", L"Young Adults (under 21)", Range(0, 0)},
        {L"49aa38d3-9291-4a96-9335-c990d7a64800", L"Teen (under 18)", Range(0, 10)},
        {L"d3633ebf-81e8-464b-9ba9-afe69b820ed0", L"Children Permissive (under 12)", Range(39, 44, Range(0, 13))},
        {L"9fab67eb-6f55-4ccc-b66b-673a5c3d811a", L"Children Restrictive (under 12)", Range(99, 99, Range(0, 67))},
    };
    return defaults;
}

bool Store::IsDefault(const std::wstring& id) {
    // The comparison is exact, so the same id in upper case does not count as a default.
    for (const DefaultPreset& preset : Defaults())
        if (id == preset.id) return true;
    return false;
}

// Index 2 is the teen preset; an entry inserted before it would change the preset used at the
// first start, after a reset and after the current preset is removed.
const wchar_t* Store::DefaultCurrentPreset() { return Defaults()[2].id; }

boost::filesystem::path Store::DatabasePath() { return CorvaneCommon::DataFolder() / "Options" / "ParentalControl.db"; }

Store::Store(const boost::intrusive_ptr<SignalsImpl>& signals) : signals_(signals) {
    const boost::filesystem::path path = DatabasePath();
    // Whatever fails in the steps below, from the folder to the tables, reaches the caller as one
    // exception type that names the path.
    try {
        FileSystemHelper::Folder::Create(path.parent_path(), 0755);
        // Excluded addresses: the service's user alone reads them.
        session_ = std::make_unique<sqlitepp::session>();
        session_->open_private(path.string());
        // An administrator's change is stored on a data disk others filled.
        session_->hold_room(CorvaneCommon::StoreRoomOn(path.parent_path()));
        CreateTables();
    } catch (const std::exception& error) {
        Throw("Couldn't open the parental control settings " + path.string() + ": " + error.what());
    }
}

// Defined here because the header only forward-declares sqlitepp::session, and the unique_ptr
// needs the complete type to delete it.
Store::~Store() = default;

void Store::CreateTables() {
    // The PIN module reads a table of its own name in this file; these names never meet it.
    session_->exec(
        "CREATE TABLE IF NOT EXISTS presets(position INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT "
        "NULL, name TEXT NOT NULL, categories TEXT NOT NULL)");
    // The UNIQUE pair lets ExcludeAdd skip duplicates within one preset while two presets may list
    // the same address. AUTOINCREMENT never gives a deleted id out again, so an old id cannot hit
    // a newer address.
    session_->exec(
        "CREATE TABLE IF NOT EXISTS exclude_urls(id INTEGER PRIMARY KEY AUTOINCREMENT, preset_id TEXT NOT "
        "NULL, url TEXT NOT NULL, UNIQUE(preset_id, url))");
    session_->exec("CREATE TABLE IF NOT EXISTS settings(name TEXT PRIMARY KEY, value TEXT)");
    std::int64_t presets = 0;
    sqlitepp::statement count(*session_);
    count << "SELECT count(*) FROM presets", sqlitepp::into(presets);
    count.exec();
    // The default presets cannot be removed and Reset puts them back in the same transaction, so
    // an empty table means a first start. Renamed defaults and the chosen current preset therefore
    // survive later starts.
    if (presets == 0) StoreDefaults();
}

void Store::StoreDefaults() {
    // All defaults or none: if only some rows were kept, the next start would find the table not
    // empty and never add the others.
    sqlitepp::transaction transaction(*session_);
    InsertDefaults();
    transaction.commit();
}

void Store::InsertDefaults() {
    for (const DefaultPreset& preset : Defaults()) {
        sqlitepp::statement insert(*session_);
        insert << "INSERT INTO presets(id, name, categories) VALUES(:id, :name, :categories)", sqlitepp::use(preset.id),
            sqlitepp::use(preset.name), sqlitepp::use(Text(preset.categories));
        insert.exec();
    }
    // The current preset belongs to the defaults, so a first start and a reset both leave a row
    // for it.
    sqlitepp::statement current(*session_);
    current << "INSERT OR REPLACE INTO settings(name, value) VALUES(:name, :value)", sqlitepp::use(CurrentPresetName),
        sqlitepp::use(DefaultCurrentPreset());
    current.exec();
}

void Store::RequirePreset(const std::wstring& id) {
    // Callers hold the lock already; without it the preset could be removed between this check and
    // their write.
    if (!Exists(id)) Throw("No parental control preset " + StringHelper::ToNarrow(id));
}

std::wstring Store::CurrentPreset() {
    Lock lock(mutex_);
    std::wstring id;
    sqlitepp::statement st(*session_);
    st << "SELECT value FROM settings WHERE name = :name", sqlitepp::into(id), sqlitepp::use(CurrentPresetName);
    // No row for the setting means that no choice is stored, and the default stands in for it.
    if (!st.exec()) return DefaultCurrentPreset();
    return id;
}

void Store::CurrentPreset(const std::wstring& id) {
    {
        // The inner block ends the lock before the signal, so other threads can use the store
        // while slots run. The signal is raised even when the id was current already.
        Lock lock(mutex_);
        RequirePreset(id);
        Stored([&] {
            sqlitepp::statement st(*session_);
            st << "INSERT OR REPLACE INTO settings(name, value) VALUES(:name, :value)",
                sqlitepp::use(CurrentPresetName), sqlitepp::use(id);
            st.exec();
        });
    }
    signals_->currentPresetChanged(id);
}

std::vector<std::wstring> Store::PresetIds() {
    Lock lock(mutex_);
    std::vector<std::wstring> ids;
    std::wstring id;
    sqlitepp::statement st(*session_);
    // Positions grow with each insert, so the defaults come first and added presets follow in the
    // order they were added.
    st << "SELECT id FROM presets ORDER BY position", sqlitepp::into(id);
    while (st.exec()) ids.push_back(id);
    return ids;
}

bool Store::Exists(const std::wstring& id) {
    Lock lock(mutex_);
    std::int64_t found = 0;
    sqlitepp::statement st(*session_);
    st << "SELECT 1 FROM presets WHERE id = :id", sqlitepp::into(found), sqlitepp::use(id);
    // The result of exec tells whether a row came back; the selected 1 is only there to have a
    // column to read.
    return st.exec();
}

void Store::AddPreset(const std::wstring& id, const std::wstring& name, const Categories& categories) {
    {
        Lock lock(mutex_);
        // Checked before the insert so that a duplicate gets its own message; left to the UNIQUE
        // column, it would be reported as settings that could not be stored.
        if (Exists(id)) Throw("The parental control preset " + StringHelper::ToNarrow(id) + " exists already");
        Stored([&] {
            sqlitepp::statement st(*session_);
            st << "INSERT INTO presets(id, name, categories) VALUES(:id, :name, :categories)", sqlitepp::use(id),
                sqlitepp::use(name), sqlitepp::use(Text(categories));
            st.exec();
        });
    }
    signals_->presetAdded(id);
}

void Store::RemovePreset(const std::wstring& id) {
    bool wasCurrent = false;
    {
        Lock lock(mutex_);
        if (IsDefault(id)) Throw("A default parental control preset cannot be removed");
        // Removing an unknown or already removed preset is no error and raises nothing.
        if (!Exists(id)) return;
        // The desktop can only ever name the current preset for removal: the first-start preset takes its place,
        // in the same transaction, so that no moment has a current preset that is gone.
        wasCurrent = CurrentPreset() == id;
        Stored([&] {
            sqlitepp::transaction transaction(*session_);
            if (wasCurrent) {
                sqlitepp::statement current(*session_);
                current << "INSERT OR REPLACE INTO settings(name, value) VALUES(:name, :value)",
                    sqlitepp::use(CurrentPresetName), sqlitepp::use(DefaultCurrentPreset());
                current.exec();
            }
            // No foreign key ties the two tables together, so the addresses have to be deleted
            // explicitly or they would stay behind without a preset.
            sqlitepp::statement urls(*session_);
            urls << "DELETE FROM exclude_urls WHERE preset_id = :id", sqlitepp::use(id);
            urls.exec();
            sqlitepp::statement preset(*session_);
            preset << "DELETE FROM presets WHERE id = :id", sqlitepp::use(id);
            preset.exec();
            // Comes last: an exception in a statement above leaves the transaction uncommitted,
            // and the current preset, the addresses and the preset all stay.
            transaction.commit();
        });
    }
    // Subscribers hear of the new current preset before they hear that the old one is gone.
    // Removing a preset that is not current raises only the second signal.
    if (wasCurrent) signals_->currentPresetChanged(DefaultCurrentPreset());
    signals_->presetRemoved(id);
}

std::wstring Store::Name(const std::wstring& id) {
    Lock lock(mutex_);
    std::wstring name;
    sqlitepp::statement st(*session_);
    st << "SELECT name FROM presets WHERE id = :id", sqlitepp::into(name), sqlitepp::use(id);
    // The result is not checked: an unknown id gives an empty name instead of an exception.
    st.exec();
    return name;
}

void Store::Name(const std::wstring& id, const std::wstring& name) {
    {
        Lock lock(mutex_);
        RequirePreset(id);
        Stored([&] {
            sqlitepp::statement st(*session_);
            st << "UPDATE presets SET name = :name WHERE id = :id", sqlitepp::use(name), sqlitepp::use(id);
            st.exec();
        });
    }
    signals_->presetUpdated(id);
}

Categories Store::CategoriesOf(const std::wstring& id) {
    Lock lock(mutex_);
    std::string text;
    sqlitepp::statement st(*session_);
    st << "SELECT categories FROM presets WHERE id = :id", sqlitepp::into(text), sqlitepp::use(id);
    st.exec();
    // An unknown id leaves the text empty, which reads as a preset without categories; callers
    // that need to tell the two apart check Exists first.
    return FromText(text);
}

void Store::ChangeCategories(const std::wstring& id, const std::function<void(Categories&)>& change) {
    {
        Lock lock(mutex_);
        RequirePreset(id);
        Categories categories = CategoriesOf(id);
        // Runs with the lock held, so two threads that switch different categories of one preset
        // cannot overwrite each other's result. If the callback throws, nothing has been written
        // yet and no signal follows.
        change(categories);
        Stored([&] {
            sqlitepp::statement st(*session_);
            st << "UPDATE presets SET categories = :categories WHERE id = :id", sqlitepp::use(Text(categories)),
                sqlitepp::use(id);
            st.exec();
        });
    }
    signals_->presetUpdated(id);
}

std::uint64_t Store::ExcludeCount(const std::wstring& id) {
    Lock lock(mutex_);
    std::uint64_t count = 0;
    sqlitepp::statement st(*session_);
    st << "SELECT count(*) FROM exclude_urls WHERE preset_id = :id", sqlitepp::into(count), sqlitepp::use(id);
    st.exec();
    return count;
}

void Store::ExcludeQuery(const std::wstring& id, std::uint64_t offset, std::uint64_t count,
                         std::vector<ExcludeUrl>& urls) {
    Lock lock(mutex_);
    // SQLite's limits are signed 64 bits: larger values mean "all" and "past the end".
    const auto clamp = [](std::uint64_t value) {
        // A plain cast would turn UINT64_MAX into -1, which SQLite takes as no limit for LIMIT but
        // as 0 for OFFSET, so an offset far past the end would return the first rows.
        return static_cast<std::int64_t>(std::min<std::uint64_t>(value, INT64_MAX));
    };
    // The one buffer is refilled for each row and copied into the vector, behind whatever the
    // caller had there.
    ExcludeUrl url;
    sqlitepp::statement st(*session_);
    st << "SELECT id, url FROM exclude_urls WHERE preset_id = :id ORDER BY id LIMIT :count OFFSET :offset",
        sqlitepp::into(url.Id), sqlitepp::into(url.Url), sqlitepp::use(id), sqlitepp::use(clamp(count)),
        sqlitepp::use(clamp(offset));
    while (st.exec()) urls.push_back(url);
}

void Store::ExcludeAdd(const std::wstring& id, const std::vector<std::wstring>& urls) {
    std::vector<ExcludeUrl> added;
    {
        Lock lock(mutex_);
        RequirePreset(id);
        // The whole list is checked before the first insert, so one empty address refuses the call
        // and none of the others is stored.
        for (const std::wstring& url : urls)
            if (url.empty()) Throw("An excluded address cannot be empty");
        Stored([&] {
            sqlitepp::transaction transaction(*session_);
            for (const std::wstring& url : urls) {
                sqlitepp::statement st(*session_);
                st << "INSERT OR IGNORE INTO exclude_urls(preset_id, url) VALUES(:id, :url)", sqlitepp::use(id),
                    sqlitepp::use(url);
                st.exec();
                // An ignored duplicate changes no row, and last_insert_rowid would still give the
                // id of an earlier insert. For a, b, a, c the third insert is skipped and three
                // entries are announced.
                if (st.changes() == 1)
                    added.push_back(ExcludeUrl{static_cast<std::uint64_t>(session_->last_insert_rowid()), url});
            }
            transaction.commit();
        });
    }
    // A call that brought nothing new stays silent.
    if (!added.empty()) signals_->excludeUrlsAdded(id, added);
}

void Store::ExcludeDelete(const std::wstring& id, const std::vector<std::uint64_t>& ids) {
    std::vector<std::uint64_t> deleted;
    {
        Lock lock(mutex_);
        Stored([&] {
            // One statement over the whole list, however long.
            std::uint64_t url = 0;
            sqlitepp::statement st(*session_);
            // The preset is part of the condition, so an id from another preset's list is left
            // alone. RETURNING gives the ids that existed, in no promised order, hence the sorting
            // out below.
            st << "DELETE FROM exclude_urls WHERE preset_id = :preset AND id IN (SELECT value FROM json_each(:ids)) "
                  "RETURNING id",
                sqlitepp::into(url), sqlitepp::use(id), sqlitepp::use_set(ids);
            while (st.exec()) deleted.push_back(url);
        });
    }
    if (deleted.empty()) return;
    // Announced in the order asked, each once.
    std::set<std::uint64_t> found(deleted.begin(), deleted.end());
    deleted.clear();
    // Erasing from the set makes each id count once. For the request 7, 12345, 5, 7 with rows 5
    // and 7 deleted, the result is 7, 5: 12345 was not found and the second 7 is already used up.
    for (const std::uint64_t url : ids)
        if (found.erase(url) == 1) deleted.push_back(url);
    signals_->excludeUrlsDeleted(id, deleted);
}

bool Store::ExcludeExists(const std::wstring& id, const std::wstring& url) {
    Lock lock(mutex_);
    std::int64_t found = 0;
    sqlitepp::statement st(*session_);
    // The address is compared as stored text; nothing is normalised here.
    st << "SELECT 1 FROM exclude_urls WHERE preset_id = :id AND url = :url", sqlitepp::into(found), sqlitepp::use(id),
        sqlitepp::use(url);
    return st.exec();
}

void Store::ExcludeClear(const std::wstring& id) {
    {
        Lock lock(mutex_);
        Stored([&] {
            sqlitepp::statement st(*session_);
            st << "DELETE FROM exclude_urls WHERE preset_id = :id", sqlitepp::use(id);
            st.exec();
        });
    }
    // Raised even when the list was empty, since the number of deleted rows is not looked at.
    signals_->excludeUrlsCleared(id);
}

void Store::Reset() {
    {
        Lock lock(mutex_);
        // One transaction: a reset that cannot be stored leaves the presets as they were, never none.
        Stored([&] {
            sqlitepp::transaction transaction(*session_);
            session_->exec("DELETE FROM exclude_urls");
            session_->exec("DELETE FROM presets");
            session_->exec("DELETE FROM settings");
            // InsertDefaults rather than StoreDefaults, because the latter begins a transaction of
            // its own and SQLite does not nest them.
            InsertDefaults();
            transaction.commit();
        });
    }
    // The one signal of a reset: the removed and restored presets are not announced singly, so a
    // subscriber that keeps a list has to read it again here.
    signals_->currentPresetChanged(DefaultCurrentPreset());
}

}  // namespace Detail
}  // namespace CorvaneParentalControl
