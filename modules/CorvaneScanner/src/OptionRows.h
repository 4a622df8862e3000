#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IOptions.h"
#include "CorvaneScanner/Settings.h"

#include <string>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// The option's value in the fixed set of `scanType` (quick, full or context menu).
template <class Row>
constexpr bool FixedValue(CorvaneCommon::ScanType::Enum scanType) {
    constexpr OptionColumns columns = ColumnsOf<Row>();
    return scanType == CorvaneCommon::ScanType::Quick  ? columns.quick
           : scanType == CorvaneCommon::ScanType::Full ? columns.full
                                                       : columns.contextMenu;
}

// The options table's columns, in row order.
inline std::vector<std::string> OptionColumnNames() {
    std::vector<std::string> names;
    CorvaneCommon::Settings::ForEach(Setting::All(),
                                     [&names](auto row) { names.push_back(ColumnsOf<decltype(row)>().column); });
    return names;
}

// Whether the set has an option on that scans the machine itself: such a scan has something to scan without a path.
inline bool ScansWholeMachine(IOptions& options) {
    bool on = false;
    CorvaneCommon::Settings::ForEach(Setting::All(), [&](auto row) {
        using Row = decltype(row);
        if (ColumnsOf<Row>().wholeMachine && !on) on = Row::Read(options);
    });
    return on;
}

}  // namespace Detail
}  // namespace CorvaneScanner
