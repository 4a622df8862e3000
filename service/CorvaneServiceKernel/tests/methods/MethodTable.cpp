/*
 * Turns the rule tables of the remote interfaces, their callbacks, the modules' settings and the
 * user stores into Markdown, and finds or replaces such a table in a README's text. The row lists
 * are X macros: a pass defines a macro for one row, expands the list with it and undefines it. The
 * collecting functions return fresh vectors in list order, and the rendering functions sort their
 * own copy where the table needs another order. Nothing here opens a file: the README goes in and
 * out as a string, so the caller reads and writes it.
 */
#include "MethodTable.h"

#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "RCF/Interface.h"

#include <algorithm>
#include <sstream>
#include <utility>

// Only `Name` is used; the other three parameters are there because the interface list hands four
// arguments to each row.
#define CORVANE_METHOD_TABLE_FACTS(Name, member, attach, creator) CORVANE_METHOD_RULE_FACTS_OF(Name)
CORVANE_REMOTE_INTERFACES(CORVANE_METHOD_TABLE_FACTS)
#undef CORVANE_METHOD_TABLE_FACTS

// Every module's table of settings, one row a table: X(Name, table, module), `Name` the interface IRpc<Name> whose
// methods the table makes, `module` the module's folder.
// clang-format off
#define CORVANE_SETTINGS_TABLES(X) \
    X(Scanner, CORVANE_SCANNER_SETTINGS, "modules/CorvaneScanner") \
    X(RealTimeProtection, CORVANE_REALTIMEPROTECTION_SETTINGS, "modules/CorvaneRealTimeProtection") \
    X(NetworkProtection, CORVANE_NETWORKPROTECTION_SETTINGS, "modules/CorvaneNetworkProtection") \
    X(ScannerScheduler, CORVANE_SCANNERSCHEDULER_SETTINGS, "outside/CorvaneScannerScheduler") \
    X(EmailProtection, CORVANE_EMAILPROTECTION_SETTINGS, "modules/CorvaneEmailProtection") \
    X(WebProtection, CORVANE_WEBPROTECTION_SETTINGS, "modules/CorvaneWebProtection") \
    X(DefinitionsUpdaterScheduler, CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS, \
      "modules/CorvaneDefinitionsUpdaterScheduler") \
    X(PinCode, CORVANE_PINCODE_SETTINGS, "modules/CorvanePinCode") \
    X(GamingMode, CORVANE_GAMINGMODE_SETTINGS, "outside/CorvaneGamingMode") \
    X(Halvenet, CORVANE_HALVENET_SETTINGS, "outside/CorvaneHalvenet") \
    X(AvcEngine, CORVANE_AVCENGINE_SETTINGS, "outside/CorvaneAvcEngine")
// clang-format on

namespace MethodTable {
namespace {
// An empty type for each settings table, so that a template can pick the table by type: the
// Scanner row gives `ScannerSettings`, which AllSettingsTables passes to SettingFactsOf.
#define CORVANE_METHOD_TABLE_SETTINGS_TAG(Name, table, module) \
    struct Name##Settings {};
CORVANE_SETTINGS_TABLES(CORVANE_METHOD_TABLE_SETTINGS_TAG)
#undef CORVANE_METHOD_TABLE_SETTINGS_TAG
}  // namespace
}  // namespace MethodTable
// Expanded at global scope, after MethodTable is closed, so the tag is named in full from `::`.
// The tags above must be declared before this expansion.
#define CORVANE_METHOD_TABLE_SETTINGS_FACTS(Name, table, module) \
    CORVANE_SETTING_FACTS_OF(::MethodTable::Name##Settings, table)
CORVANE_SETTINGS_TABLES(CORVANE_METHOD_TABLE_SETTINGS_FACTS)
#undef CORVANE_METHOD_TABLE_SETTINGS_FACTS

namespace MethodTable {

namespace {

namespace Rules = CorvaneServiceKernel::MethodRules;

// Walks the ids from 0 to MaxMethodId at compile time, one instantiation an id, and appends those
// the interface declares. The result is in id order with gaps left out: declared ids 0, 1 and 3
// give three pairs.
template <class I, int Id = 0>
void Declared(std::vector<std::pair<int, std::string>>& methods) {
    using Client = typename I::RcfClientT;
    // Ends the recursion: at MaxMethodId + 1 the body is discarded, so no further Declared is
    // instantiated. A plain `if` would still instantiate the next one.
    if constexpr (Id <= RCF::Detail::MaxMethodId) {
        // The name is asked for only where the id is declared; for other ids the call is discarded
        // at compile time.
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>()))
            methods.emplace_back(Id, Client::rcfMethodName(RCF::Detail::MethodId<Id>()));
        Declared<I, Id + 1>(methods);
    }
}

// The rows of interface `I` as the walks read them: its facts and the ids and names it declares.
template <class I, class Rows, class Facts>
Rows RowsOf(const std::string& name, Facts facts) {
    // Filled by position, so each type used as `Rows` must keep its fields in the order name,
    // facts, declared methods.
    Rows rows{name, std::move(facts), {}};
    Declared<I>(rows.declared);
    return rows;
}

// The interfaces by name, as the README's tables list them.
template <class Rows>
std::vector<Rows> SortedByName(std::vector<Rows> all) {
    // `all` is a copy, so the caller's vector keeps its order. Names compare as std::string does,
    // capitals before small letters.
    std::sort(all.begin(), all.end(), [](const Rows& a, const Rows& b) { return a.interface < b.interface; });
    return all;
}

std::string WhoText(const Rules::RowFacts& row) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when Who grows. `predicate` is read only for the two kinds that print it.
    switch (row.who) {
        case Rules::Who::Everyone:
            return "everyone";
        case Rules::Who::Harmless:
            return "everyone (harmless)";
        case Rules::Who::Administrator:
            return "administrator";
        case Rules::Who::RootOrServiceUser:
            return "root, the service's user";
        case Rules::Who::AdministratorIf:
            return std::string("administrator if ") + row.predicate;
        case Rules::Who::AdministratorOr:
            return std::string("administrator or ") + row.predicate;
    }
    // Reached only by a value outside the cases above, which leaves the cell empty.
    return std::string();
}

std::string LockText(Rules::Lock lock) {
    switch (lock) {
        case Rules::Lock::Direct:
            return "-";
        case Rules::Lock::PinLock:
            return "PIN lock";
        case Rules::Lock::PinLockSetting:
            return "PIN lock, its own setting";
        case Rules::Lock::PinLockWhen:
            return "PIN lock for some values";
        case Rules::Lock::PinConfirmed:
            return "who confirmed the PIN";
    }
    return std::string();
}

// Joins up to three parts with "; ", each separator written only when something stands before it.
// With empty bounds, a quota of 10 entries and 4096 bytes, and the reserve kept, the cell reads
// "quota ... : 10 entries, 4096 bytes a user; the data folder's reserve".
std::string BoundsText(const Rules::RowFacts& row) {
    std::string text = row.bounds();
    // Tests the first character: an empty name means no quota, and the pointer itself must not be
    // null.
    if (*row.quotaStore)
        text += std::string(text.empty() ? "" : "; ") + "quota " + row.quotaStore + " of " + row.userStore + ": " +
                std::to_string(row.quotaCount) + " entries, " + std::to_string(row.quotaBytes) + " bytes a user";
    if (row.keepsReserve) text += std::string(text.empty() ? "" : "; ") + "the data folder's reserve";
    return text.empty() ? "-" : text;
}

// A size as the README writes it: in GiB or MiB when it is a whole number of them.
std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t MiB = CorvaneCommon::MiB;
    // Zero is a multiple of everything, so it is kept out of both tests and prints as "0 bytes".
    // GiB comes first because a whole number of GiB is also a whole number of MiB: 2048 MiB prints
    // "2 GiB", 1536 MiB stays "1536 MiB".
    if (bytes != 0 && bytes % (1024 * MiB) == 0) return std::to_string(bytes / (1024 * MiB)) + " GiB";
    if (bytes != 0 && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string StoreRecordsText(const CorvaneCommon::UserStoreBound& row) {
    // Without a bound on records the whole cell is "-", whatever `detections` and `lists` hold.
    // Otherwise 500 records, 100 detections and 2 lists read "500 ... and 100 detections in each
    // of 2 lists"; a single list is not mentioned.
    if (row.records == 0) return "-";
    std::string text = std::to_string(row.records) + " " + row.recordsAre;
    if (row.detections != 0) text += " and " + std::to_string(row.detections) + " detections";
    if (row.lists > 1) text += " in each of " + std::to_string(row.lists) + " lists";
    return text;
}

std::string StoreBytesText(const CorvaneCommon::UserStoreBound& row) {
    if (row.bytes == 0) return "-";
    return SizeText(row.bytes) + (*row.bytesAre ? std::string(" ") + row.bytesAre : std::string()) +
           (row.onDataDisk ? "" : " (not on the data disk)");
}

// A size on a data disk, in MiB with what fraction of one it takes (two places at most).
std::string DiskSizeText(std::uint64_t bytes) {
    constexpr std::uint64_t MiB = CorvaneCommon::MiB;
    std::string text = std::to_string(bytes / MiB);
    // Multiplied before the division, as the remainder divided by MiB first would be 0. The result
    // is cut, not rounded, and lies from 0 to 99, so a single byte shows as "0 MiB".
    const std::uint64_t hundredths = (bytes % MiB) * 100 / MiB;
    // Drops a trailing zero and keeps a leading one: 50 gives ".5", 5 gives ".05", 25 gives ".25",
    // and 0 writes no point at all.
    if (hundredths != 0)
        text += "." + (hundredths % 10 == 0 ? std::to_string(hundredths / 10)
                                            : std::string(hundredths < 10 ? "0" : "") + std::to_string(hundredths));
    return text + " MiB";
}

// Both bounds of a store on the data disk of the README's example: one user's, and all users' together.
constexpr std::uint64_t ExampleDataDisk = 300 * CorvaneCommon::MiB;

std::string StoreUserText(const CorvaneCommon::UserStoreBound& row) {
    // The share is worked out from the size of the data disk, so a store kept elsewhere, or one
    // without a bound on bytes, has none to show.
    if (!row.onDataDisk || row.bytes == 0) return "-";
    return DiskSizeText(CorvaneCommon::UserBytesOf(row.store, ExampleDataDisk)) + (row.lists > 1 ? " a list" : "");
}

std::string StoreUsersText(const CorvaneCommon::UserStoreBound& row) {
    if (!row.onDataDisk || row.bytes == 0) return "-";
    return DiskSizeText(CorvaneCommon::UsersBytesOf(row.store, ExampleDataDisk));
}

std::string StorePageText(const CorvaneCommon::UserStoreBound& row) {
    // The row count decides: a bound on bytes alone would not be shown.
    if (row.pageRows == 0) return "-";
    std::string text = std::to_string(row.pageRows) + " rows";
    if (row.pageBytes != 0) text += " and " + SizeText(row.pageBytes);
    return text + " a call";
}

}  // namespace

// The header's extern declarations give these constants external linkage; without them a const at
// namespace scope would be local to this file. No start marker occurs inside its end marker, since
// "end of" follows the "<!-- ", so a search for one can't hit the other.
const Markers MethodsTable{"<!-- every remote method -->", "<!-- end of every remote method -->"};
const Markers UserStoresTableMarkers{"<!-- what each user may keep -->", "<!-- end of what each user may keep -->"};
const Markers SettingsTableMarkers{"<!-- settings -->", "<!-- end of settings -->"};
const Markers CallbacksTableMarkers{"<!-- who each callback reaches -->", "<!-- end of who each callback reaches -->"};

std::vector<CallbackRows> AllCallbackRows() {
    std::vector<CallbackRows> all;
// Needs an `IRpc<Name>Signal` for each interface of the list; `#Name` makes the printed name from
// the same token as the type.
#define CORVANE_METHOD_TABLE_CALLBACKS(Name, member, attach, creator)             \
    all.push_back(RowsOf<CorvaneServiceKernel::IRpc##Name##Signal, CallbackRows>( \
        "IRpc" #Name "Signal", Rules::AudiencesOf<CorvaneServiceKernel::IRpc##Name##Signal>::Rows()));
    CORVANE_REMOTE_INTERFACES(CORVANE_METHOD_TABLE_CALLBACKS)
#undef CORVANE_METHOD_TABLE_CALLBACKS
    return all;
}

std::string CallbacksTable() {
    std::vector<CallbackRows> all = SortedByName(AllCallbackRows());
    std::ostringstream text;
    text << "| Callback interface | Id | Callback | Audience | Who gets it |\n"
         << "|---|---|---|---|---|\n";
    // Gives the enumerator as the code spells it, beside the plain words of AudienceText. The
    // return type is deduced, so every return must be a C string.
    const auto word = [](Rules::Audience audience) {
        switch (audience) {
            case Rules::Audience::Everyone:
                return "Everyone";
            case Rules::Audience::Requesters:
                return "Requesters";
            case Rules::Audience::OwnerAndAdministrators:
                return "OwnerAndAdministrators";
            case Rules::Audience::ViewersOwn:
                return "ViewersOwn";
        }
        return "";
    };
    for (CallbackRows& interface : all) {
        // Sorts in place, which is why the loop takes a non-const reference; only this function's
        // copy changes.
        std::sort(interface.rows.begin(), interface.rows.end(),
                  [](const Rules::CallbackFacts& a, const Rules::CallbackFacts& b) { return a.id < b.id; });
        for (const Rules::CallbackFacts& row : interface.rows)
            text << "| `" << interface.interface << "` | " << row.id << " | `" << row.callback << "` | "
                 << word(row.audience) << " | " << Rules::AudienceText(row.audience) << " |\n";
    }
    return text.str();
}

std::vector<SettingsTable> AllSettingsTables() {
    std::vector<SettingsTable> all;
// `module` must be a string literal, as the README's path is made by joining adjacent literals:
// "modules/CorvaneScanner" gives "modules/CorvaneScanner/README.md". The path is relative, and the
// program puts the source root before it.
#define CORVANE_METHOD_TABLE_SETTINGS(Name, table, module) \
    all.push_back(SettingsTable{module, "IRpc" #Name, module "/README.md", Rules::SettingFactsOf<Name##Settings>()});
    CORVANE_SETTINGS_TABLES(CORVANE_METHOD_TABLE_SETTINGS)
#undef CORVANE_METHOD_TABLE_SETTINGS
    return all;
}

std::string SettingsReadmeTable(const SettingsTable& table) {
    std::ostringstream text;
    // The heading, the dashes and each row below must keep the same ten columns in the same order.
    text << "| Setting | Type | Default | Whose | Bound | Who may change it | Rule | Lock | Change, read (`"
         << table.interface << "`) | Told by |\n"
         << "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Rules::SettingFacts& row : table.rows) {
        const std::string bound = row.bound();
        // `kernel` and `announce` are wrapped in std::string so that == compares their characters
        // and not addresses. "Own" adds a note after the two methods, and "Unannounced" prints "no
        // one" where another value prints in backquotes.
        text << "| `" << row.getter << "` | `" << row.type << "` | `" << row.defaultValue << "` | "
             << (row.scope == CorvaneCommon::Settings::Scope::PerUser ? "each user's" : "the machine's") << " | "
             << (bound.empty() ? "-" : bound) << " | " << row.words << " | " << row.who << " | " << row.lock << " | "
             << row.setId << " `" << row.setter << "`, " << row.getId << " `" << row.getter << "`"
             << (std::string(row.kernel) == "Own" ? " (the kernel's own bodies)" : "") << " | "
             << (std::string(row.announce) == "Unannounced" ? "no one" : "`" + std::string(row.announce) + "`")
             << " |\n";
    }
    return text.str();
}

std::string UserStoresTable() {
    std::ostringstream text;
    // The 300 MiB in this heading is plain text and must change together with ExampleDataDisk,
    // from which the two columns are computed.
    text << "| store | whose share | records | bytes | a user's share on a 300 MiB disk | all users' total on it | a "
            "page | past it |\n"
         << "|---|---|---|---|---|---|---|---|\n";
    for (const CorvaneCommon::UserStoreBound& row : CorvaneCommon::UserStores)
        text << "| " << row.name << " | " << row.whose << " | " << StoreRecordsText(row) << " | " << StoreBytesText(row)
             << " | " << StoreUserText(row) << " | " << StoreUsersText(row) << " | " << StorePageText(row) << " | "
             << row.past << " |\n";
    return text.str();
}

std::vector<InterfaceRows> AllRows() {
    std::vector<InterfaceRows> all;
#define CORVANE_METHOD_TABLE_ROWS(Name, member, attach, creator)           \
    all.push_back(RowsOf<CorvaneServiceKernel::IRpc##Name, InterfaceRows>( \
        "IRpc" #Name, Rules::FactsOf<CorvaneServiceKernel::IRpc##Name>::Rows()));
    CORVANE_REMOTE_INTERFACES(CORVANE_METHOD_TABLE_ROWS)
#undef CORVANE_METHOD_TABLE_ROWS
    return all;
}

std::string ReadmeTable() {
    std::vector<InterfaceRows> all = SortedByName(AllRows());
    std::ostringstream text;
    text << "| Interface | Id | Method | Who may call it | Rule | State | Lock | Bounds |\n"
         << "|---|---|---|---|---|---|---|---|\n";
    for (InterfaceRows& interface : all) {
        std::sort(interface.rows.begin(), interface.rows.end(),
                  [](const Rules::RowFacts& a, const Rules::RowFacts& b) { return a.id < b.id; });
        // Cells are written as they stand, so a rule's words must hold no `|` or line break.
        // `words` fills the column of who may call, and WhoText the one headed Rule.
        for (const Rules::RowFacts& row : interface.rows)
            text << "| `" << interface.interface << "` | " << row.id << " | `" << row.method << "` | " << row.words
                 << " | " << WhoText(row) << " | " << Rules::StateText(row.state) << " | " << LockText(row.lock)
                 << " | " << BoundsText(row) << " |\n";
    }
    return text.str();
}

std::optional<std::string> TableIn(const std::string& readme, const Markers& markers) {
    // The newline is part of the search, so a marker counts only where its line ends right after
    // it; one followed by a space or a carriage return is not found. The first match is taken.
    const std::size_t start = readme.find(std::string(markers.start) + "\n");
    const std::size_t end = readme.find(std::string(markers.end) + "\n");
    // An end marker before the start one counts as missing; the unsigned `end - from` below would
    // otherwise wrap round.
    if (start == std::string::npos || end == std::string::npos || end < start) return std::nullopt;
    // Steps over the marker and its newline. With markers S and E, "a\nS\nrow\nE\n" has start 2,
    // end 8 and from 4, giving "row\n": the last newline is kept, as in the tables made above.
    const std::size_t from = start + std::string(markers.start).size() + 1;
    return readme.substr(from, end - from);
}

std::string WithTable(const std::string& readme, const std::string& table, const Markers& markers) {
    const std::size_t start = readme.find(std::string(markers.start) + "\n");
    const std::size_t end = readme.find(std::string(markers.end) + "\n");
    // Hands the text back unchanged, which a caller can't tell from a replacement by the same
    // table; the program therefore asks TableIn first.
    if (start == std::string::npos || end == std::string::npos || end < start) return readme;
    const std::size_t from = start + std::string(markers.start).size() + 1;
    // Both marker lines stay, so the result can be searched again and calls can be nested, one for
    // each table. `table` must end in a newline, or the end marker would join its last row.
    return readme.substr(0, from) + table + readme.substr(end);
}

}  // namespace MethodTable
