// Prints the kernel README's table of every remote method as the rows make it and its table of what each user may make
// the service keep as the one table of the stores makes it, or, with --write <README>, puts them in the README in place
// of the ones there, and each module's table of settings in the module's README (tools/method-table).
#include "MethodTable.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const std::string methods = MethodTable::ReadmeTable();
    const std::string stores = MethodTable::UserStoresTable();
    if (argc == 1) {
        std::cout << methods << "\n" << stores;
        return 0;
    }
    if (argc != 3 || std::string(argv[1]) != "--write") {
        std::cerr << "usage: CorvaneMethodTable [--write <README.md>]\n";
        return 2;
    }
    std::ifstream in(argv[2]);
    std::stringstream readme;
    readme << in.rdbuf();
    for (const MethodTable::Markers* markers :
         {&MethodTable::MethodsTable, &MethodTable::UserStoresTableMarkers, &MethodTable::CallbacksTableMarkers})
        if (!MethodTable::TableIn(readme.str(), *markers)) {
            std::cerr << argv[2] << " has no lines \"" << markers->start << "\" and \"" << markers->end << "\"\n";
            return 1;
        }
    const std::string written =
        MethodTable::WithTable(MethodTable::WithTable(MethodTable::WithTable(readme.str(), methods), stores,
                                                      MethodTable::UserStoresTableMarkers),
                               MethodTable::CallbacksTable(), MethodTable::CallbacksTableMarkers);
    std::ofstream(argv[2]) << written;
    // Each module's table of settings, in the module's README.
    for (const MethodTable::SettingsTable& table : MethodTable::AllSettingsTables()) {
        const std::string path = std::string(CORVANE_SOURCE_ROOT) + "/" + table.readme;
        std::ifstream moduleIn(path);
        std::stringstream module;
        module << moduleIn.rdbuf();
        if (!MethodTable::TableIn(module.str(), MethodTable::SettingsTableMarkers)) {
            std::cerr << path << " has no lines \"" << MethodTable::SettingsTableMarkers.start << "\" and \""
                      << MethodTable::SettingsTableMarkers.end << "\"\n";
            return 1;
        }
        const std::string made = MethodTable::WithTable(module.str(), MethodTable::SettingsReadmeTable(table),
                                                        MethodTable::SettingsTableMarkers);
        std::ofstream(path) << made;
    }
    return 0;
}
