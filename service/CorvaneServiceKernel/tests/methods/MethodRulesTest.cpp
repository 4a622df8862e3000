// The rows every remote method is declared with: the README's table is made from them, every declared method has
// exactly one, the open changes of machine-wide state say why they cannot harm another user, and the bounds refuse
// what they say and nothing else.
#include "CorvaneServiceKernel/MethodRules.h"
#include "MethodTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace Rules = CorvaneServiceKernel::MethodRules;

std::string ReadmeText() {
    std::ifstream in(CORVANE_KERNEL_README);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each table of the kernel README that is made from rows: the table of every remote method from the methods' rows, and
// the table of what each user may make the service keep from the one table of the stores. tools/method-table writes
// both; a README edited by hand, or rows changed without writing it, fail here.
TEST(MethodRules, TheKernelReadmeTablesAreMadeFromTheRows) {
    const struct {
        const char* what;
        const MethodTable::Markers& markers;
        std::string made;
    } tables[] = {
        {"the table of every remote method", MethodTable::MethodsTable, MethodTable::ReadmeTable()},
        {"the table of what each user may keep", MethodTable::UserStoresTableMarkers, MethodTable::UserStoresTable()},
    };
    const std::string text = ReadmeText();
    for (const auto& table : tables) {
        const std::optional<std::string> readme = MethodTable::TableIn(text, table.markers);
        ASSERT_TRUE(readme) << CORVANE_KERNEL_README << " has no markers of " << table.what;
        const std::vector<std::string> written = Lines(*readme), made = Lines(table.made);
        for (std::size_t i = 0; i < std::max(written.size(), made.size()); ++i) {
            const std::string was = i < written.size() ? written[i] : "(no line)";
            const std::string is = i < made.size() ? made[i] : "(no line)";
            if (was != is) {
                ADD_FAILURE() << "the README's " << table.what
                              << " is not the rows' (tools/method-table writes it); line " << i + 1
                              << "\n  README: " << was << "\n  rows:   " << is;
                break;
            }
        }
    }
}

// Every callback of every callback interface has one row, with who receives it (CallBackList.h); the kernel README's
// table of who each callback reaches is made from the rows (tools/method-table writes it).
TEST(MethodRules, EveryCallbackHasItsAudienceAndTheReadmesTableIsMadeFromThem) {
    std::size_t callbacks = 0;
    for (const MethodTable::CallbackRows& interface : MethodTable::AllCallbackRows()) {
        std::set<std::pair<int, std::string>> described;
        for (const Rules::CallbackFacts& row : interface.rows) {
            EXPECT_TRUE(described.emplace(row.id, row.callback).second) << interface.interface << " " << row.id;
            EXPECT_TRUE(*Rules::AudienceText(row.audience)) << interface.interface << "::" << row.callback;
        }
        const std::set<std::pair<int, std::string>> declared(interface.declared.begin(), interface.declared.end());
        EXPECT_EQ(described, declared) << interface.interface << ": a declared callback without its row's audience";
        callbacks += interface.rows.size();
    }
    EXPECT_EQ(callbacks, 144u);
    const std::optional<std::string> readme = MethodTable::TableIn(ReadmeText(), MethodTable::CallbacksTableMarkers);
    ASSERT_TRUE(readme) << CORVANE_KERNEL_README << " has no markers of who each callback reaches";
    EXPECT_EQ(*readme, MethodTable::CallbacksTable())
        << "the README's table of who each callback reaches is not the rows' (tools/method-table writes it)";
}

// Each module's table of settings in its README is made from the table's rows (tools/method-table writes it).
TEST(MethodRules, EveryModulesSettingsTableInItsReadmeIsMadeFromItsRows) {
    for (const MethodTable::SettingsTable& table : MethodTable::AllSettingsTables()) {
        const std::string path = std::string(CORVANE_SOURCE_ROOT) + "/" + table.readme;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::optional<std::string> readme = MethodTable::TableIn(text.str(), MethodTable::SettingsTableMarkers);
        ASSERT_TRUE(readme) << path << " has no markers of its table of settings";
        EXPECT_EQ(*readme, MethodTable::SettingsReadmeTable(table))
            << path << ": the table of settings is not the rows' (tools/method-table writes it)";
    }
}

// The rows of a setting's two methods are the setting's row read back: the change's who, lock and bound, the read
// everyone's, directly, each reading or changing the state of the setting's scope, under the names the table gives.
TEST(MethodRules, TheRowsOfASettingsMethodsAreItsTablesRow) {
    const auto whoWord = [](const Rules::RowFacts& row) {
        switch (row.who) {
            case Rules::Who::Everyone:
                return std::string("Everyone");
            case Rules::Who::Harmless:
                return std::string("Harmless");
            case Rules::Who::Administrator:
                return std::string("Administrator");
            case Rules::Who::RootOrServiceUser:
                return std::string("RootOrServiceUser");
            case Rules::Who::AdministratorIf:
                return "AdministratorIf(" + std::string(row.predicate) + ")";
            case Rules::Who::AdministratorOr:
                return "AdministratorOr(" + std::string(row.predicate) + ")";
        }
        return std::string();
    };
    const auto lockOf = [](const std::string& word) {
        if (word == "Direct") return Rules::Lock::Direct;
        if (word == "PinLockSetting") return Rules::Lock::PinLockSetting;
        if (word == "PinConfirmed") return Rules::Lock::PinConfirmed;
        if (word.rfind("PinLockWhen", 0) == 0) return Rules::Lock::PinLockWhen;
        return Rules::Lock::PinLock;
    };
    std::map<std::string, std::vector<Rules::RowFacts>> interfaces;
    for (const MethodTable::InterfaceRows& interface : MethodTable::AllRows())
        interfaces[interface.interface] = interface.rows;
    std::size_t settings = 0;
    for (const MethodTable::SettingsTable& table : MethodTable::AllSettingsTables()) {
        ASSERT_EQ(interfaces.count(table.interface), 1u) << table.module;
        const std::vector<Rules::RowFacts>& rows = interfaces[table.interface];
        const auto rowOf = [&rows](int id) -> const Rules::RowFacts* {
            for (const Rules::RowFacts& row : rows)
                if (row.id == id) return &row;
            return nullptr;
        };
        for (const Rules::SettingFacts& setting : table.rows) {
            SCOPED_TRACE(table.interface + "::" + setting.getter);
            ++settings;
            const bool perUser = setting.scope == CorvaneCommon::Settings::Scope::PerUser;
            const Rules::RowFacts* change = rowOf(setting.setId);
            const Rules::RowFacts* read = rowOf(setting.getId);
            ASSERT_TRUE(change && read);
            EXPECT_STREQ(change->method, setting.setter);
            EXPECT_STREQ(read->method, setting.getter);
            EXPECT_EQ(whoWord(*change), setting.who);
            EXPECT_EQ(change->lock, lockOf(setting.lock));
            EXPECT_STREQ(change->words, setting.words);
            EXPECT_EQ(change->state, perUser ? Rules::State::ChangesPerUser : Rules::State::ChangesMachineWide);
            const std::string bound = setting.bound();
            if (!bound.empty()) {
                EXPECT_NE(change->bounds().find(bound), std::string::npos) << change->bounds();
            }
            EXPECT_EQ(read->who, Rules::Who::Everyone);
            EXPECT_EQ(read->lock, Rules::Lock::Direct);
            EXPECT_EQ(read->state, perUser ? Rules::State::ReadsPerUser : Rules::State::ReadsMachineWide);
        }
    }
    EXPECT_GE(settings, 9u);
}

// The rows as they stand in the interface headers: each line fits a screen, and the words of a rule that several
// rows share are named once (a constant of the header's), not pasted into each.
TEST(MethodRules, EveryRowFitsAScreenAndARepeatedRuleIsNamedOnce) {
    std::size_t headers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_KERNEL_INTERFACES)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("IRpc", 0) != 0 || entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::vector<std::string> lines = Lines(text.str());
        // The rows' block: the macro's first line and every line that goes on from one ending in a backslash.
        std::vector<std::string> rows;
        bool inBlock = false;
        for (std::size_t number = 0; number < lines.size(); ++number) {
            const std::string& line = lines[number];
            if (line.rfind("#define CORVANE_METHOD_RULES_", 0) == 0) {
                inBlock = true;
                ++headers;
            } else if (!inBlock) {
                continue;
            }
            EXPECT_LE(line.size(), 120u) << file << ":" << number + 1 << " runs past 120 columns";
            std::string part = line;
            const bool goesOn = !part.empty() && part.back() == '\\';
            if (goesOn) part.pop_back();
            if (part.find("    R(") == 0)
                rows.push_back(part);
            else if (!rows.empty())
                rows.back() += part;
            if (!goesOn) inBlock = false;
        }
        // A row's words, when they are a literal: the adjacent literals that end it, joined.
        std::map<std::string, std::size_t> literal;
        for (std::string row : rows) {
            while (!row.empty() && (row.back() == ' ' || row.back() == ')')) row.pop_back();
            std::string words;
            while (!row.empty() && row.back() == '"') {
                const std::size_t open = row.find_last_of('"', row.size() - 2);
                if (open == std::string::npos) break;
                words.insert(0, row.substr(open + 1, row.size() - open - 2));
                row.erase(open);
                while (!row.empty() && row.back() == ' ') row.pop_back();
            }
            // "everyone" and "administrator" say it as briefly as a name would.
            if (words.size() > 24) ++literal[words];
        }
        for (const auto& [words, count] : literal)
            EXPECT_EQ(count, 1u) << file << ": \"" << words << "\" is pasted into " << count
                                 << " rows; name it once in the header";
    }
    EXPECT_EQ(headers, 25u);
}

TEST(MethodRules, EveryDeclaredMethodHasOneRowAndEveryRowADeclaredMethod) {
    const std::vector<MethodTable::InterfaceRows> all = MethodTable::AllRows();
    EXPECT_EQ(all.size(), 25u);
    std::size_t rows = 0;
    for (const MethodTable::InterfaceRows& interface : all) {
        std::set<std::pair<int, std::string>> declared(interface.declared.begin(), interface.declared.end());
        std::set<std::pair<int, std::string>> described;
        for (const Rules::RowFacts& row : interface.rows) {
            EXPECT_TRUE(described.emplace(row.id, row.method).second) << interface.interface << " " << row.id;
            EXPECT_TRUE(*row.words) << interface.interface << "::" << row.method << " says nothing of who may";
        }
        EXPECT_EQ(described, declared) << interface.interface;
        rows += interface.rows.size();
    }
    // Two rows a setting of a table (a change and a read), and the interfaces' own.
    std::size_t settingRows = 0;
    for (const MethodTable::SettingsTable& table : MethodTable::AllSettingsTables())
        settingRows += 2 * table.rows.size();
    EXPECT_EQ(rows - settingRows, 212u);
}

// An open change of what every user's protection reads is declared with the reason it cannot harm another user.
TEST(MethodRules, AnOpenChangeOfMachineWideStateSaysWhyItCannotHarmAnotherUser) {
    for (const MethodTable::InterfaceRows& interface : MethodTable::AllRows())
        for (const Rules::RowFacts& row : interface.rows) {
            if (row.who != Rules::Who::Harmless) continue;
            const std::string words = row.words;
            EXPECT_EQ(words.rfind("everyone: ", 0), 0u) << interface.interface << "::" << row.method << ": " << words;
            EXPECT_GT(words.size(), std::string("everyone: ").size() + 10) << interface.interface << "::" << row.method;
            EXPECT_EQ(row.state, Rules::State::ChangesMachineWide) << interface.interface << "::" << row.method;
        }
}

TEST(MethodRules, BoundsRefuseWhatTheySayAndNothingElse) {
    EXPECT_EQ(Rules::Text<4>::Fault(std::string("abcd")), "");
    EXPECT_EQ(Rules::Text<4>::Fault(std::string("abcde")), "a text of more than 4 bytes");
    // A wide text counts as the wire carries it: UTF-8, a byte that was no UTF-8 one byte again.
    EXPECT_EQ(Rules::Text<4>::Fault(std::wstring(L"\u00e9\u00e9")), "");
    EXPECT_NE(Rules::Text<4>::Fault(std::wstring(L"\u00e9\u00e9a")), "");
    EXPECT_EQ(Rules::Text<4>::Fault(std::wstring(L"\xdcff\xdcfe\xdc80\xdc81")), "");
    EXPECT_NE(Rules::Text<5>::Fault(std::wstring(L"\U0001F600\U0001F600")), "");

    using Paths = Rules::List<2, Rules::Text<3>>;
    EXPECT_EQ(Paths::Fault(std::vector<std::string>{"abc", "de"}), "");
    EXPECT_EQ(Paths::Fault(std::vector<std::string>{"a", "b", "c"}), "a list of more than 2 items");
    EXPECT_EQ(Paths::Fault(std::vector<std::string>{"a", "abcd"}), "item 2: a text of more than 3 bytes");

    enum Kind : std::int32_t { First = 0, Last = 2 };
    using Kinds = Rules::Range<First, Last>;
    EXPECT_EQ(Kinds::Fault(static_cast<Kind>(2)), "");
    EXPECT_EQ(Kinds::Fault(static_cast<Kind>(3)), "3 is not within 0 to 2");
    EXPECT_EQ(Kinds::Fault(static_cast<Kind>(-1)), "-1 is not within 0 to 2");
    using Days = Rules::Range<std::uint64_t{0}, std::uint64_t{6}>;
    EXPECT_EQ(Days::Fault(std::uint64_t{6}), "");
    EXPECT_NE(Days::Fault(std::uint64_t{7}), "");
    EXPECT_NE(Days::Fault(~std::uint64_t{0}), "");
}

// An exclusion the on-access filter could never match is refused with the reason rather than stored and dropped.
TEST(MethodRules, AnExclusionMustBeAbleToExcludeSomething) {
    using Path = Rules::AbsolutePath<8>;
    using Ending = Rules::Extension<4>;
    const struct {
        std::wstring text;
        std::string path;
        std::string ending;
    } cases[] = {
        {L"/a/b", "", ""},
        {L"/", "", ""},
        {L"", "an empty path", "an empty extension"},
        {L".", "a relative path", "an empty extension"},
        {L"iso", "a relative path", ""},
        {L".iso", "a relative path", ""},
        {L"a/b", "a relative path", ""},
        {L"/\u00e9t\u00e9", "", "a text of more than 4 bytes"},
        {L"/a\xdc80", "a text that is not UTF-8", "a text that is not UTF-8"},
        {L"x\xdcff", "a relative path", "a text that is not UTF-8"},
        {std::wstring(L"/a\0b", 4), "a text with a NUL character", "a text with a NUL character"},
        {L"/123456789", "a text of more than 8 bytes", "a text of more than 4 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(Path::Fault(c.text), c.path);
        EXPECT_EQ(Ending::Fault(c.text), c.ending);
    }
    using Paths = Rules::List<2, Path>;
    EXPECT_EQ(Paths::Fault(std::vector<std::wstring>{L"/a", L"b"}), "item 2: a relative path");
}

TEST(MethodRules, ALanguageIsOneOfTheProgramsAndAnUnsignedNumberIsToldAsItself) {
    EXPECT_EQ(Rules::Languages::Fault(std::uint64_t{21}), "");
    EXPECT_EQ(Rules::Languages::Fault(std::int32_t{0}), "");
    EXPECT_EQ(Rules::Languages::Fault(std::uint64_t{22}), "22 is not within 0 to 21");
    EXPECT_EQ(Rules::Languages::Fault(~std::uint64_t{0}), "18446744073709551615 is not within 0 to 21");
    EXPECT_EQ(Rules::Languages::Fault(std::int32_t{-1}), "-1 is not within 0 to 21");
}

// The walk takes a module check's refusal only with a reason its row declares.
TEST(MethodRules, EveryModuleCheckDeclaresTheReasonsItRefusesWith) {
    for (const MethodTable::InterfaceRows& interface : MethodTable::AllRows())
        for (const Rules::RowFacts& row : interface.rows) {
            if (!*row.moduleCheck) {
                EXPECT_STREQ(row.moduleReasons, "") << interface.interface << "::" << row.method;
                continue;
            }
            const std::string reasons = row.moduleReasons;
            EXPECT_FALSE(reasons.empty()) << interface.interface << "::" << row.method;
            EXPECT_EQ(reasons.find("||"), std::string::npos) << interface.interface << "::" << row.method;
            EXPECT_NE(reasons.front(), '|');
            EXPECT_NE(reasons.back(), '|');
        }
}

// A time that names no real instant is refused, not carried over to another one (the calendar would read
// 20261231T246060 as the next day's 01:01:00).
TEST(MethodRules, AScanTimeMustNameARealInstant) {
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"20261231T235959", true},
        {"20240229T120000", true},
        {"20240505T213000.250000", true},
        {"19700101T000000", true},
        {"21991231T235959", true},
        {"20261231T246060", false},
        {"20261231T240000", false},
        {"20261231T236000", false},
        {"20261231T235960", false},
        {"20230229T120000", false},
        {"21000229T120000", false},
        {"20240431T120000", false},
        {"20241305T120000", false},
        {"20240005T120000", false},
        {"20240500T120000", false},
        {"19691231T235959", false},
        {"22000101T000000", false},
        {"2024-05-05 12:00:00", false},
        {"", false},
        {"not-a-date-time", false},
        {"20240505T120000.", false},
        {"20240505T120000.1234567", false},
        {"20240505T12000", false},
        {"20240505X120000", false},
        {"2024050aT120000", false},
    };
    for (const auto& entry : cases) EXPECT_EQ(Rules::IsoTime::Fault(entry.text).empty(), entry.taken) << entry.text;
}

}  // namespace
