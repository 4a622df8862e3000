#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IOptions.h"
#include "CorvaneScanner/Settings.h"

#include <string>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// What the module reads of each option's row (CorvaneScanner/Settings.h): its column of the options table, its value
// in each fixed set, and whether it scans the machine itself rather than the paths a scan is given.
struct OptionColumns {
    const char* column;
    bool quick;
    bool full;
    bool contextMenu;
    bool wholeMachine;
};

enum class OptionScans { Paths, WholeMachine };

template <class Row>
constexpr OptionColumns ColumnsOf();

#define CORVANE_DETAIL_SCANNER_COLUMNS(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, \
                                       lock_, kernel_, announce_, words_, module_)                                  \
    CORVANE_SETTING_CALL(CORVANE_DETAIL_SCANNER_COLUMNS_OF, getter_, CORVANE_SETTING_EXPAND module_)
#define CORVANE_DETAIL_SCANNER_COLUMNS_OF(getter_, column_, quick_, full_, contextMenu_, scans_)         \
    template <>                                                                                          \
    constexpr OptionColumns ColumnsOf<Setting::getter_>() {                                              \
        return {column_, quick_, full_, contextMenu_, OptionScans::scans_ == OptionScans::WholeMachine}; \
    }
CORVANE_SCANNER_SETTINGS(CORVANE_DETAIL_SCANNER_COLUMNS, _)
#undef CORVANE_DETAIL_SCANNER_COLUMNS_OF
#undef CORVANE_DETAIL_SCANNER_COLUMNS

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
