// Prints the kernel README's table of every remote method as the rows make it, or, with --write <README>, puts it in
// the README in place of the one there (tools/method-table).
#include "MethodTable.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const std::string table = MethodTable::ReadmeTable();
    if (argc == 1) {
        std::cout << table;
        return 0;
    }
    if (argc != 3 || std::string(argv[1]) != "--write") {
        std::cerr << "usage: CorvaneMethodTable [--write <README.md>]\n";
        return 2;
    }
    std::ifstream in(argv[2]);
    std::stringstream readme;
    readme << in.rdbuf();
    if (!MethodTable::TableIn(readme.str())) {
        std::cerr << argv[2]
                  << " has no lines \"<!-- every remote method -->\" and \"<!-- end of every remote "
                     "method -->\"\n";
        return 1;
    }
    std::ofstream(argv[2]) << MethodTable::WithTable(readme.str(), table);
    return 0;
}
