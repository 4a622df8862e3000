#pragma once

#include "CorvaneWebProtection/Settings.h"

#include <string>

namespace CorvaneWebProtection {
namespace Detail {

// The objects of the module that keep a setting: its module column's holder (CorvaneWebProtection/Settings.h).
enum class Holder { Options, ScannerOptions, ParentalOptions };

// Where the module stores a setting: the row `name` of the table `table` in WebProtection.db, and the object that
// keeps it there. Parental control's setting has no place here (null: its store is parental control's own).
struct StoredAt {
    Holder holder;
    const wchar_t* table;
    const wchar_t* name;
};

template <class Row>
constexpr StoredAt StoredAtOf();

#define CORVANE_DETAIL_WEB_WIDE(text_) L##text_
// CORVANE_SETTING_CALL's own, which cannot run inside the call that reads the module columns.
#define CORVANE_DETAIL_WEB_CALL(macro_, ...) macro_(__VA_ARGS__)
#define CORVANE_DETAIL_WEB_STORED_AT(getter_, holder_, heldSetter_, heldGetter_, stored_) \
    CORVANE_DETAIL_WEB_CALL(CORVANE_DETAIL_WEB_STORED_AT_##holder_, getter_, CORVANE_SETTING_EXPAND stored_)
#define CORVANE_DETAIL_WEB_STORED_AT_IN(holder_, getter_, table_, name_)                             \
    template <>                                                                                      \
    constexpr StoredAt StoredAtOf<Setting::getter_>() {                                              \
        return {Holder::holder_, CORVANE_DETAIL_WEB_WIDE(#table_), CORVANE_DETAIL_WEB_WIDE(#name_)}; \
    }
#define CORVANE_DETAIL_WEB_STORED_AT_Options(...) CORVANE_DETAIL_WEB_STORED_AT_IN(Options, __VA_ARGS__)
#define CORVANE_DETAIL_WEB_STORED_AT_ScannerOptions(...) CORVANE_DETAIL_WEB_STORED_AT_IN(ScannerOptions, __VA_ARGS__)
#define CORVANE_DETAIL_WEB_STORED_AT_ParentalOptions(getter_, ...) \
    template <>                                                    \
    constexpr StoredAt StoredAtOf<Setting::getter_>() {            \
        return {Holder::ParentalOptions, nullptr, nullptr};        \
    }
CORVANE_WEBPROTECTION_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_WEB_STORED_AT)
#undef CORVANE_DETAIL_WEB_STORED_AT_ParentalOptions
#undef CORVANE_DETAIL_WEB_STORED_AT_ScannerOptions
#undef CORVANE_DETAIL_WEB_STORED_AT_Options
#undef CORVANE_DETAIL_WEB_STORED_AT_IN
#undef CORVANE_DETAIL_WEB_STORED_AT
#undef CORVANE_DETAIL_WEB_CALL
#undef CORVANE_DETAIL_WEB_WIDE

// What a setting of each table is called in the words a user is told when it cannot be stored.
inline std::string SettingWordsOf(const std::wstring& table) {
    if (table == L"web_protection") return "the web protection setting";
    if (table == L"phishing_detection") return "the phishing filter setting";
    if (table == L"parental_control") return "the parental control setting";
    if (table == L"malware_scanner") return "the web scan setting";
    if (table == L"malware_urls") return "the malicious sites setting";
    return "the web protection setting";
}

// Whether the setting is kept by `holder`.
template <class Row>
constexpr bool StoredBy(Holder holder) {
    return StoredAtOf<Row>().holder == holder;
}

// The table where the scanner's options keep all their settings: one table, which the options' switch of the
// scanner shares (neither object touches the other's rows).
constexpr const wchar_t* ScannerTable() { return StoredAtOf<Setting::ScanPackedEnabled>().table; }

namespace StoredDetail {
constexpr bool Same(const wchar_t* a, const wchar_t* b) {
    for (; *a != L'\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}
template <class... Rows>
constexpr bool ScannerRowsShareOneTable(CorvaneCommon::Settings::List<Rows...>) {
    return ((!StoredBy<Rows>(Holder::ScannerOptions) || Same(StoredAtOf<Rows>().table, ScannerTable())) && ...);
}
}  // namespace StoredDetail
static_assert(StoredDetail::ScannerRowsShareOneTable(Setting::All()), "the scanner's options keep one table");

}  // namespace Detail
}  // namespace CorvaneWebProtection
