#pragma once

#include "CorvaneRealTimeProtection/Settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace CorvaneRealTimeProtection {
namespace Detail {

// Where Options/RealTimeProtection.db keeps a setting, from its row's module column: a table and a key there, a
// column of the table's row 1, or in AdvancedOptionsTable the option's id.
struct StoredAt {
    const char* table;
    const char* key;
};

inline constexpr std::string_view AdvancedOptionsTable = "advanced_options";

template <class Row>
constexpr StoredAt StoredAtOf();

#define CORVANE_DETAIL_RTP_STORED_AT(getter_, keptIn_, resetPlace_, table_, key_) \
    template <>                                                                   \
    constexpr StoredAt StoredAtOf<Setting::getter_>() {                           \
        return {#table_, #key_};                                                  \
    }
CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_RTP_STORED_AT)
#undef CORVANE_DETAIL_RTP_STORED_AT

// Whether the row's setting is a column of its table's row 1 (and not an advanced option's row).
template <class Row>
constexpr bool StoredInColumn() {
    return std::string_view(StoredAtOf<Row>().table) != AdvancedOptionsTable;
}

// The id of an advanced option's row.
template <class Row>
constexpr std::int32_t AdvancedOptionOf() {
    static_assert(!StoredInColumn<Row>(), "not an advanced option");
    std::int32_t id = 0;
    for (const char* digit = StoredAtOf<Row>().key; *digit != '\0'; ++digit) id = id * 10 + (*digit - '0');
    return id;
}

// The column of a setting stored in a column.
template <class Row>
std::string ColumnOf() {
    static_assert(StoredInColumn<Row>(), "an advanced option has no column");
    return StoredAtOf<Row>().key;
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
