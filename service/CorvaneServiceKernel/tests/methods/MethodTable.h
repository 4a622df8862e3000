#pragma once

#include "CorvaneServiceKernel/MethodRules.h"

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

// The text of `readme` between the lines "<!-- every remote method -->" and "<!-- end of every remote method -->",
// the two lines left out; nothing when either is missing.
std::optional<std::string> TableIn(const std::string& readme);

// `readme` with that text replaced by `table`.
std::string WithTable(const std::string& readme, const std::string& table);

}  // namespace MethodTable
