#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/SettingMethods.h"

#include <optional>
#include <string>
#include <vector>

// The rows of every interface of the table (CorvaneServiceKernel/RemoteInterfaces.h), as the walk of every method and
// the kernel README's table read them.
namespace MethodTable {

struct InterfaceRows {
    std::string interface;
    std::vector<CorvaneServiceKernel::MethodRules::RowFacts> rows;
    // The ids and names the interface declares, in id order.
    std::vector<std::pair<int, std::string>> declared;
};

// In the interface table's order.
std::vector<InterfaceRows> AllRows();

// The kernel README's table of every remote method, made from the rows: a header, then one line a row, the
// interfaces by name and each one's rows by id.
std::string ReadmeTable();

// The kernel README's table of what each user may make the service keep, made from the one table of the stores
// (PlatformHelpers/CorvaneCommon/UserStores.h): a header, then one line a store, in the table's order.
std::string UserStoresTable();

// Each module's table of settings (PlatformHelpers/CorvaneCommon/SettingsTable.h): its rows as the kernel reads
// them, the interface whose methods they make, and the module's README, which holds the table made from them.
struct SettingsTable {
    std::string module;
    std::string interface;
    // The README's path from the source root.
    std::string readme;
    std::vector<CorvaneServiceKernel::MethodRules::SettingFacts> rows;
};

// Every table, in the interface table's order.
std::vector<SettingsTable> AllSettingsTables();

// The callbacks of every callback interface, with who receives each (CallBackList.h), in the interface table's order.
struct CallbackRows {
    std::string interface;
    std::vector<CorvaneServiceKernel::MethodRules::CallbackFacts> rows;
    // The ids and names the callback interface declares, in id order.
    std::vector<std::pair<int, std::string>> declared;
};
std::vector<CallbackRows> AllCallbackRows();

// The kernel README's table of who each callback reaches, made from the rows: a header, then one line a callback, the
// interfaces by name and each one's callbacks by id.
std::string CallbacksTable();

// The module README's table of its settings, made from the rows: a header, then one line a row, in row order.
std::string SettingsReadmeTable(const SettingsTable& table);

// Where a table made from the rows stands in the README: between its two marker lines.
struct Markers {
    const char* start;
    const char* end;
};
// "<!-- every remote method -->" and "<!-- end of every remote method -->".
extern const Markers MethodsTable;
// "<!-- what each user may keep -->" and "<!-- end of what each user may keep -->".
extern const Markers UserStoresTableMarkers;
// "<!-- settings -->" and "<!-- end of settings -->", in a module's README.
extern const Markers SettingsTableMarkers;
// "<!-- who each callback reaches -->" and "<!-- end of who each callback reaches -->".
extern const Markers CallbacksTableMarkers;

// The text of `readme` between the marker lines, the two lines left out; nothing when either is missing.
std::optional<std::string> TableIn(const std::string& readme, const Markers& markers = MethodsTable);

// `readme` with that text replaced by `table`.
std::string WithTable(const std::string& readme, const std::string& table, const Markers& markers = MethodsTable);

}  // namespace MethodTable
