#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneDefinitionsUpdater/ComponentType.h"

#include <boost/filesystem/path.hpp>

#include <map>

// Each engine component's three definitions folders and DefinitionsUpdater.db, whose table `location` names the
// folder the updater completed last (written by the updater only) and whose table `am_location` names the folder
// the component's engine has loaded (written by the engine modules only). One archive for every library that
// reads or writes them: the updater, the engine modules, the kernel and the demo client.
//
// Nothing is kept between calls: every database access opens its own session (which waits for another writer's
// lock rather than failing at once) and closes it. Failures are logged and swallowed; the log lines carry the
// component name of the library the archive is linked into (LogComponent); a save answers whether it was stored,
// so a caller that goes on to act on the new location can refuse to.
namespace CorvaneDefinitionsUpdater {
namespace DefinitionsLocations {

typedef std::map<CorvaneCommon::DefinitionsLocationType::Enum, boost::filesystem::path> Locations;

// The component's engine folder: the running program's folder joined with the component's relative folder, made
// absolute. Empty for a number that names no component.
boost::filesystem::path EngineFolder(ComponentType::Enum component);

// loc1, loc2 and loc3 below the engine folder's "definitions". A number that names no component is logged and
// gives no folder at all, so a caller that removes the folders it gets cannot reach outside an engine folder.
Locations Get(ComponentType::Enum component);

// The location the updater recorded for the component. False (the caller's default stands) when there is no
// usable row: no database, no table, no row, or a number that names no folder. Opened read only: asking must not
// leave an empty database behind.
bool LoadDefsUpdaterDefsLocation(ComponentType::Enum component, CorvaneCommon::DefinitionsLocationType::Enum& location);
bool SaveDefsUpdaterDefsLocation(ComponentType::Enum component, CorvaneCommon::DefinitionsLocationType::Enum location);

// The same for the location an engine module last started its engine from.
bool LoadBdEngineDefsLocation(ComponentType::Enum component, CorvaneCommon::DefinitionsLocationType::Enum& location);
bool SaveBdEngineDefsLocation(ComponentType::Enum component, CorvaneCommon::DefinitionsLocationType::Enum location);

// <data folder>/Options/DefinitionsUpdater.db.
boost::filesystem::path DatabasePath();

// The component name of the log lines. The archive's own definition is weak and gives
// "CorvaneDefinitionsUpdater"; a library that logs under another name defines this function in one of its own
// source files.
const wchar_t* LogComponent();

}  // namespace DefinitionsLocations
}  // namespace CorvaneDefinitionsUpdater
