/*
 * Maps an engine component to its definitions folders on disk and remembers, in two tables of one
 * SQLite file, which folder is in use. The four public load and save functions differ only in the
 * table and the log name they pass to the shared Load and Save. Those two share no state in
 * memory, just the database file, so their order across processes is settled by the database.
 * RelativeEngineFolder decides which component numbers are valid for the folder functions; Load
 * and Save use the number as a row id without asking it.
 */
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"

#include "FileSystemHelper/Folder.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

#include <cstdint>

namespace CorvaneDefinitionsUpdater {
namespace DefinitionsLocations {

__attribute__((weak)) const wchar_t* LogComponent() { return L"CorvaneDefinitionsUpdater"; }

namespace {

using CorvaneCommon::DefinitionsLocationType;

// The two tables share their form; only the name differs.
struct Table {
    // Run by Save before each insert. Load does not run it, because its session is read only.
    const char* create;
    // The component number is the primary key, so saving again replaces the row and a component
    // has at most one. Save binds the component number first and the location second, in the order
    // of the values.
    const char* insert;
    const char* select;
};

const Table UpdaterTable = {"create table if not exists location(id integer primary key, idx integer not null)",
                            "insert or replace into location(id, idx) values(:type, :index)",
                            "select idx from location where id=:id"};
const Table EngineTable = {"create table if not exists am_location(id integer primary key, idx integer not null)",
                           "insert or replace into am_location(id, idx) values(:type, :index)",
                           "select idx from am_location where id=:id"};

// The version is part of the folder name, so an engine installed under another version is not
// found until its entry here changes. A null result marks an unknown number and must be tested
// before it is joined to a path.
const char* RelativeEngineFolder(ComponentType::Enum component) {
    switch (component) {
        case ComponentType::AntiMalware:
            return "Antimalware Engine/3.0.129.0";
        case ComponentType::AntiSpam:
            return "Antispam Engine/2.4.4263.0";
        case ComponentType::AntiPhishing:
            return "Online Threats Engine/3.0.1.23";
        case ComponentType::Avc:
            return "AVC Engine/3.11.12293.0";
    }
    return nullptr;
}

// Writes to location only on the path that returns true, so callers can set a default first and
// ignore the result.
bool Load(const Table& table, const char* function, ComponentType::Enum component,
          DefinitionsLocationType::Enum& location) {
    try {
        sqlitepp::session session(DatabasePath().string(), sqlitepp::open_flags::read_only);
        // Being unsigned, the index needs only an upper bound: 0, 1 and 2 are accepted, while a
        // stored 3 is refused and the caller's value stands.
        std::uint64_t index = 0;
        const std::int64_t id = component;
        sqlitepp::statement select(session);
        select << table.select, sqlitepp::into(index), sqlitepp::use(id);
        if (select.exec() && index < 3) {
            location = static_cast<DefinitionsLocationType::Enum>(index);
            return true;
        }
    } catch (const boost::exception&) {
        // Caught before std::exception, because a type that derives from both would otherwise lose
        // its diagnostic details.
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    } catch (const std::exception& error) {
        // Info here but error in Save: a load that finds nothing leaves the caller its default,
        // while a failed save loses the record.
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelInfo, StringHelper::ToWide(error.what()));
    }
    return false;
}

bool Save(const Table& table, const char* function, ComponentType::Enum component,
          DefinitionsLocationType::Enum location) {
    try {
        const boost::filesystem::path database = DatabasePath();
        // Made through held descriptors with the data tree's mode; a failure shows as the open's error below.
        FileSystemHelper::Folder::Create(database.parent_path(), 0755);
        sqlitepp::session session(database.string());
        // Nothing remembers whether the table exists, so each save makes sure of it; on an
        // existing table this changes nothing.
        session.exec(table.create);
        const std::int64_t id = component;
        const std::int64_t index = location;
        sqlitepp::statement insert(session);
        insert << table.insert, sqlitepp::use(id), sqlitepp::use(index);
        insert.exec();
        return true;
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    return false;
}

}  // namespace

// The engines lie two levels above the program's folder: for a program /a/b/c/prog the Avc folder
// is /a/b/c/../../AVC Engine/3.11.12293.0, which is /a/AVC Engine/3.11.12293.0 when no links are
// involved.
boost::filesystem::path EngineFolder(ComponentType::Enum component) {
    const char* relative = RelativeEngineFolder(component);
    if (!relative) return {};
    // Made absolute but deliberately not normalised: the ".." steps are resolved by the file system, against the
    // folders the program really lies in.
    return boost::filesystem::system_complete(ProcessHelper::Process::ExecutablePath().parent_path() / ".." / ".." /
                                              relative);
}

Locations Get(ComponentType::Enum component) {
    Locations locations;
    try {
        // Tested before the join below: an empty engine folder joined with "definitions" would be
        // a relative path, resolved against the working directory.
        if (!RelativeEngineFolder(component)) {
            CORVANE_LOG_FUNCTION(LogComponent(), "CorvaneDefinitionsUpdater::DefinitionsLocations::Get",
                                 Logger::LevelError,
                                 L"unknown component. component=" << static_cast<std::int32_t>(component));
            return locations;
        }
        const boost::filesystem::path definitions = EngineFolder(component) / "definitions";
        for (const auto location :
             {DefinitionsLocationType::loc1, DefinitionsLocationType::loc2, DefinitionsLocationType::loc3})
            locations[location] = definitions / StringHelper::ToNarrow(DefinitionsLocationType::ToString(location));
    } catch (const boost::exception&) {
        // The map is filled one entry at a time, so an error may leave fewer than three folders; a
        // caller has to look a location up and not assume it is there.
        CORVANE_LOG_FUNCTION(LogComponent(), "CorvaneDefinitionsUpdater::DefinitionsLocations::Get", Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    return locations;
}

bool LoadDefsUpdaterDefsLocation(ComponentType::Enum component, DefinitionsLocationType::Enum& location) {
    return Load(UpdaterTable, "CorvaneDefinitionsUpdater::DefinitionsLocations::LoadDefsUpdaterDefsLocation", component,
                location);
}

bool SaveDefsUpdaterDefsLocation(ComponentType::Enum component, DefinitionsLocationType::Enum location) {
    return Save(UpdaterTable, "CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation", component,
                location);
}

// The updater asks this too, so that it neither downloads into nor removes the folder an engine
// has loaded.
bool LoadBdEngineDefsLocation(ComponentType::Enum component, DefinitionsLocationType::Enum& location) {
    return Load(EngineTable, "CorvaneDefinitionsUpdater::DefinitionsLocations::LoadBdEngineDefsLocation", component,
                location);
}

bool SaveBdEngineDefsLocation(ComponentType::Enum component, DefinitionsLocationType::Enum location) {
    return Save(EngineTable, "CorvaneDefinitionsUpdater::DefinitionsLocations::SaveBdEngineDefsLocation", component,
                location);
}

boost::filesystem::path DatabasePath() { return CorvaneCommon::DataFolder() / "Options" / "DefinitionsUpdater.db"; }

}  // namespace DefinitionsLocations
}  // namespace CorvaneDefinitionsUpdater
