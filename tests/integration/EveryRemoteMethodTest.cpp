// Every method of every remote interface, against the table of the kernel's README that says who may call it and
// what everyone else gets. The table is read from the README itself, and every method the interfaces declare must
// have its row there, so a method added without a rule fails here. Then the walk: the real service runs as root
// from a copy of the install tree, in a mount and network namespace of the test's own, holding root's state (a scan
// report with waiting threats, a quarantine record and a real-time detection of root's private file, custom scan
// paths, an exclusion path, a safe-list sender, a schedule, an e-mail level), and a program of `nobody` (no groups)
// calls every row's method, each case of it with the arguments below (a method without any gets its defaults, so
// one nobody thought of is tried too). What the row promises is checked: refused with 13, filtered (nothing of
// root's named, and not root's answer), or open; and root's state reads the same afterwards, except where a row
// says the method changes the machine's state, which are called last.
#include "CorvaneCommon/ProductFolder.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"
#include "RemoteMethodCall.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace IntegrationTests;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace Methods = IntegrationTests::RemoteMethods;

const fs::path KernelReadme = CORVANE_KERNEL_README;
const char* const WalkClient = REMOTE_METHOD_CLIENT;

// Every name of root's own state holds this text, so an answer that names any of it is found by its bytes.
const std::string Marker = "rootwalk";

// One row of the table: a method by its interface and id, who may call it, the state it reads or changes, and what
// nobody gets, per case of the walk ("" when the method is walked once).
struct Row {
    std::string interface;
    int id = -1;
    std::string method;
    std::string who;
    std::string state;
    std::map<std::string, std::string> walk;
};

std::string Key(const std::string& interface, int id) { return interface + "::" + std::to_string(id); }

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else if (line[i] != '`') {
            cell += line[i];
        }
    }
    for (std::string& text : cells) {
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
    }
    return cells;
}

// "13", "filtered" or "open"; or cases, "quick 13, custom open".
std::map<std::string, std::string> WalkCases(const std::string& cell) {
    std::map<std::string, std::string> cases;
    std::istringstream in(cell);
    for (std::string part; std::getline(in, part, ',');) {
        std::istringstream words(part);
        std::string first, second;
        words >> first >> second;
        if (second.empty())
            cases[""] = first;
        else
            cases[first] = second;
    }
    return cases;
}

// The rows of the table that follows the README's line "<!-- every remote method -->".
std::vector<Row> ReadTable() {
    std::ifstream in(KernelReadme.string());
    std::vector<Row> rows;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "<!-- every remote method -->") {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.rfind("|", 0) != 0) {
            if (!rows.empty()) break;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != 6 || cells[0] == "Interface" || cells[0].rfind("---", 0) == 0) continue;
        Row row{cells[0], std::atoi(cells[1].c_str()), cells[2], cells[3], cells[4], WalkCases(cells[5])};
        rows.push_back(row);
    }
    return rows;
}

struct Declared {
    std::string interface;
    int id;
    std::string method;
};

std::vector<Declared> DeclaredMethods() {
    std::vector<Declared> declared;
    Methods::ForEachInterface([&](auto tag, const char* interface) {
        Methods::ForEachMethod<typename decltype(tag)::Interface>([&](int id, const char* method) {
            declared.push_back({interface, id, method});
        });
    });
    return declared;
}

const std::set<std::string> States = {"its connection", "reads the caller's", "reads machine-wide",
                                      "reads per-user", "changes per-user",   "changes machine-wide"};
const std::set<std::string> Outcomes = {"13", "filtered", "open"};

// What root's state is, by the ids the walk's arguments name.
struct RootState {
    std::uint64_t report = 0;
    std::uint64_t detection = 0;
    std::wstring record;
    std::wstring readableRecord;
    std::int32_t historyRecord = 0;
    std::int32_t historyDetail = 0;
    std::uint64_t exclusion = 0;
    std::uint64_t customPath = 0;
    std::uint64_t menuPath = 0;
    Kernel::WhiteListElement sender;
    std::wstring privateFolder;
    std::wstring excludedPath;
    std::wstring nobodysFolder;
};

// Parental control's presets: the first start's current one and one that filters nothing.
const std::wstring Teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
const std::wstring Adults = L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b";

using ScanType = CorvaneCommon::ScanType;

// The key of a named method (I::Method::Name), as Key gives it for the table's row of that method.
template <class M>
std::string KeyOf() {
    using Method = typename RCF::Detail::OneMethod<M>::Type;
    return Key(Method::Interface::getInterfaceName(), Method::id);
}

// The keys of the scan options' setters and getters, option by option: each takes the scan type first.
template <class... Option>
std::vector<std::pair<std::string, std::string>> ScanOptions() {
    return {{KeyOf<typename Option::template Of<void(CorvaneCommon::ScanType::Enum, bool)>>(),
             KeyOf<typename Option::template Of<bool(CorvaneCommon::ScanType::Enum)>>()}...};
}

// The walk's arguments of each case, where the defaults would not reach the rule: root's ids, the lowering value
// of a switch whose default raises protection, the user's own scan type beside the shared one.
std::map<std::string, std::map<std::string, std::string>> WalkArguments(const RootState& root) {
    using Methods::Encode;
    using Scanner = Kernel::IRpcScanner::Method;
    std::map<std::string, std::map<std::string, std::string>> arguments;
    const auto set = [&](const std::string& key, std::map<std::string, std::string> cases) {
        arguments[key] = std::move(cases);
    };
    const std::uint32_t pid = 1;
    const std::vector<std::wstring> privatePaths = {root.privateFolder};
    const std::vector<std::uint64_t> customIds = {root.customPath};

    // The scan options, per scan type: the shared quick set and the caller's own custom and context-menu sets.
    for (const auto& [setter, getter] :
         ScanOptions<Scanner::ScanArchives, Scanner::ScanEmail, Scanner::DeepScan, Scanner::ScanProcesses,
                     Scanner::ScanCookies, Scanner::ScanRegistry, Scanner::ScanRootkits, Scanner::SmartScan,
                     Scanner::ScanBootSectors>()) {
        set(setter, {{"quick", Encode(ScanType::Quick, false)},
                     {"custom", Encode(ScanType::Custom, false)},
                     {"menu", Encode(ScanType::ContextMenu, false)}});
        set(getter, {{"quick", Encode(ScanType::Quick)},
                     {"custom", Encode(ScanType::Custom)},
                     {"menu", Encode(ScanType::ContextMenu)}});
    }
    // The lists: the shared quick list, and the caller's own custom and context-menu lists (root's ids named).
    const std::map<std::string, ScanType::Enum> lists = {
        {"quick", ScanType::Quick}, {"custom", ScanType::Custom}, {"menu", ScanType::ContextMenu}};
    std::map<std::string, std::string> count, query, add, remove, clear;
    for (const auto& [name, type] : lists) {
        const std::vector<std::uint64_t> ids = {type == ScanType::ContextMenu ? root.menuPath : root.customPath};
        const std::uint64_t first = 0, limit = 100;
        count[name] = Encode(type);
        query[name] = Encode(type, first, limit);
        add[name] = Encode(type, std::vector<std::wstring>{root.nobodysFolder});
        remove[name] = Encode(type, ids);
        clear[name] = Encode(type);
    }
    set(KeyOf<Scanner::ScanPathsCount>(), std::move(count));
    set(KeyOf<Scanner::QueryScanPaths>(), std::move(query));
    set(KeyOf<Scanner::AddScanPaths>(), std::move(add));
    set(KeyOf<Scanner::DeleteScanPaths>(), std::move(remove));
    set(KeyOf<Scanner::ClearScanPaths>(), std::move(clear));
    set(KeyOf<Kernel::IRpcScanner::Method::StartScanner::Of<void(ScanType::Enum, std::uint32_t)>>(),
        {{"", Encode(ScanType::Custom, pid)}});
    set(KeyOf<Kernel::IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanMode::Enum, ScanType::Enum,
                                                                 std::uint32_t)>>(),
        {{"", Encode(CorvaneCommon::ScanMode::Enum{}, ScanType::Custom, pid)}});
    set(KeyOf<Kernel::IRpcScanner::Method::StartCleaner>(), {{"", Encode(root.report, pid)}});

    // The scan history: root's report and its detection.
    const std::uint64_t first = 0, limit = 100;
    // Each kind of detection of a report: its count, then its list.
    using History = Kernel::IRpcScannerHistory::Method;
    for (const std::string& key :
         {KeyOf<History::TotalInfectedObjectsCount>(), KeyOf<History::NonProcessedInfectedObjectsCount>(),
          KeyOf<History::IgnoredInfectedObjectsCount>(), KeyOf<History::QuarantinedInfectedObjectsCount>(),
          KeyOf<History::FailedInfectedObjectsCount>(), KeyOf<History::DeletedInfectedObjectsCount>(),
          KeyOf<History::DisinfectedObjectsCount>()})
        set(key, {{"", Encode(root.report)}});
    for (const std::string& key :
         {KeyOf<History::QueryTotalInfectedObjects>(), KeyOf<History::QueryNonProcessedInfectedObjects>(),
          KeyOf<History::QueryIgnoredInfectedObjects>(), KeyOf<History::QueryQuarantinedInfectedObjects>(),
          KeyOf<History::QueryFailedInfectedObjects>(), KeyOf<History::QueryDeletedInfectedObjects>(),
          KeyOf<History::QueryDisinfectedObjects>()})
        set(key, {{"", Encode(root.report, first, limit)}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::QueryReports>(), {{"", Encode(first, limit)}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::QueryReport>(), {{"", Encode(root.report)}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::DeleteReports>(),
        {{"", Encode(std::vector<std::uint64_t>{root.report})}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::InfectedObjectScanAction>(),
        {{"", Encode(root.detection, CorvaneAntiMalwareEngine::ScanAction::Delete)}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::NonProcessedInfectedObjectsScanAction>(),
        {{"", Encode(root.report, CorvaneAntiMalwareEngine::ScanAction::Delete)}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::RebootNeeded>(), {{"", Encode(root.report)}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::LastScan::Of<std::wstring(ScanType::Enum)>>(),
        {{"", Encode(ScanType::Custom)}});
    set(KeyOf<Kernel::IRpcScannerHistory::Method::ExportReport>(),
        {{"", Encode(root.report, root.nobodysFolder + L"/export.xml")}});

    // The quarantine: root's record, restored into nobody's folder.
    set(KeyOf<Kernel::IRpcQuarantine::Method::QueryRecords>(), {{"", Encode(std::uint32_t{0}, std::uint32_t{100})}});
    set(KeyOf<Kernel::IRpcQuarantine::Method::RestoreRecords>(),
        {{"private", Encode(Kernel::QuarantineRestoreRequests{{root.record, root.nobodysFolder + L"/restored.com"}})},
         {"readable",
          Encode(Kernel::QuarantineRestoreRequests{{root.readableRecord, root.nobodysFolder + L"/readable.com"}})}});
    set(KeyOf<Kernel::IRpcQuarantine::Method::DeleteRecords>(),
        {{"private", Encode(std::vector<std::wstring>{root.record})},
         {"readable", Encode(std::vector<std::wstring>{root.readableRecord})}});

    // Real-time protection: the lowering values, and its history's record of root's file.
    set(KeyOf<
            Kernel::IRpcRealTimeProtection::Method::ScanAction::Of<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>>(),
        {{"", Encode(CorvaneAntiMalwareEngine::ScanAction::None)}});
    set(KeyOf<Kernel::IRpcRealTimeProtection::Method::EnableFileSizeLimit>(), {{"", Encode(true)}});
    set(KeyOf<Kernel::IRpcRealTimeProtection::Method::MaxFileSize::Of<void(std::uint64_t)>>(),
        {{"", Encode(std::uint64_t{1024})}});
    set(KeyOf<Kernel::IRpcRealTimeProtectionHistory::Method::QueryRecords>(), {{"", Encode(first, limit)}});
    set(KeyOf<Kernel::IRpcRealTimeProtectionHistory::Method::QueryRecord>(), {{"", Encode(root.historyRecord)}});
    set(KeyOf<Kernel::IRpcRealTimeProtectionHistory::Method::QueryObject::Of<bool(
            std::int32_t, CorvaneRealTimeProtectionHistory::RTPInfectedObject&)>>(),
        {{"", Encode(root.historyDetail)}});
    set(KeyOf<Kernel::IRpcRealTimeProtectionHistory::Method::DeleteRecords>(),
        {{"", Encode(std::vector<std::int32_t>{root.historyRecord})}});

    // Exclusions: root's path, and a new one.
    set(KeyOf<Kernel::IRpcIgnoreList::Method::QueryExcludeExtensions>(), {{"", Encode(first, limit)}});
    set(KeyOf<Kernel::IRpcIgnoreList::Method::AddExcludeExtensions>(),
        {{"", Encode(std::vector<std::wstring>{L"walk"})}});
    set(KeyOf<Kernel::IRpcIgnoreList::Method::QueryExcludePaths>(), {{"", Encode(first, limit)}});
    set(KeyOf<Kernel::IRpcIgnoreList::Method::AddExcludePaths>(),
        {{"", Encode(std::vector<std::wstring>{root.nobodysFolder})}});
    set(KeyOf<Kernel::IRpcIgnoreList::Method::DeleteExcludePaths>(),
        {{"", Encode(std::vector<std::uint64_t>{root.exclusion})}});
    set(KeyOf<Kernel::IRpcIgnoreList::Method::IsExcludePathExists>(), {{"", Encode(root.excludedPath)}});

    // The safe list: root's sender.
    set(KeyOf<
            Kernel::IRpcEmailProtection::Method::AggresivityLevel::Of<void(CorvaneAntiSpam::ProtectionLevel::Enum)>>(),
        {{"", Encode(CorvaneAntiSpam::ProtectionLevel::Low)}});
    set(KeyOf<Kernel::IRpcEmailProtection::Method::QueryWhiteList>(), {{"", Encode(first, limit)}});
    set(KeyOf<Kernel::IRpcEmailProtection::Method::QueryWhiteListElement>(), {{"", Encode(root.sender.Id)}});
    Kernel::WhiteListElement changed = root.sender;
    changed.Email = L"nobody@nb.example";
    set(KeyOf<Kernel::IRpcEmailProtection::Method::UpdateWhiteListElement>(), {{"", Encode(changed)}});
    set(KeyOf<Kernel::IRpcEmailProtection::Method::AddToWhiteList>(), {{"", Encode(changed)}});
    set(KeyOf<Kernel::IRpcEmailProtection::Method::RemoveFromWhiteList>(),
        {{"", Encode(std::vector<std::uint64_t>{root.sender.Id})}});
    set(KeyOf<Kernel::IRpcEmailProtection::Method::ElementInWhiteList>(), {{"", Encode(root.sender)}});

    // The schedules: a longer period, a scan type that is not the current Full one.
    set(KeyOf<Kernel::IRpcScannerScheduler::Method::Period::Of<void(CorvaneScannerScheduler::Period::Enum)>>(),
        {{"", Encode(CorvaneScannerScheduler::Period::Monthly)}});
    set(KeyOf<Kernel::IRpcScannerScheduler::Method::ScanType::Of<void(ScanType::Enum)>>(),
        {{"", Encode(ScanType::Quick)}});
    set(KeyOf<Kernel::IRpcScannerScheduler::Method::ScanTime::Of<void(const std::string&)>>(),
        {{"", Encode(std::string("29991231T120000"))}});
    set(KeyOf<Kernel::IRpcScannerScheduler::Method::EnableWeekDay>(), {{"", Encode(std::uint64_t{3}, false)}});
    set(KeyOf<Kernel::IRpcScannerScheduler::Method::EnableMonthDay>(), {{"", Encode(std::uint64_t{3}, false)}});
    set(KeyOf<Kernel::IRpcDefinitionsUpdaterScheduler::Method::Interval::Of<void(std::uint64_t)>>(),
        {{"", Encode(std::uint64_t{24 * 365})}});

    // Switches whose default value raises protection, and the warnings that protection is down.
    set(KeyOf<Kernel::IRpcGamingMode::Method::Enable>(), {{"", Encode(true)}});
    set(KeyOf<Kernel::IRpcNotificationCenter::Method::Action>(),
        {{"", Encode(Kernel::NotificationType::RealTimeProtectionDisabled, Kernel::NotificationAction::Ignored)}});

    // Parental control: a laxer preset, a category off, a preset renamed, an address let through.
    set(KeyOf<Kernel::IRpcWebProtection::Method::CurrentPreset::Of<void(const std::wstring&)>>(),
        {{"", Encode(Adults)}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::QueryPreset>(), {{"", Encode(Teen)}});
    Kernel::ParentalControlPreset lax;
    lax.Id = Teen;
    lax.Name = L"Teen";
    lax.Categories = std::string(100, '0');
    set(KeyOf<Kernel::IRpcWebProtection::Method::UpdatePreset>(), {{"", Encode(Teen, lax)}});
    Kernel::CategoryMap off;
    for (int category = 0; category < 100; ++category)
        off[static_cast<CorvaneParentalControl::Category::Enum>(category)] = false;
    set(KeyOf<Kernel::IRpcWebProtection::Method::UpdatePresetCategories>(), {{"", Encode(Teen, off)}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::UpdatePresetName>(),
        {{"", Encode(Teen, std::wstring(L"Unrestricted"))}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::RemovePreset>(), {{"", Encode(Teen)}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::IsDefaultPreset>(), {{"", Encode(Teen)}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::ExcludeUrlsCount>(), {{"", Encode(Teen)}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::ExcludeUrlExsists>(),
        {{"", Encode(Teen, std::wstring(L"http://walk.example/"))}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::QueryExcludeUrls>(), {{"", Encode(Teen, first, limit)}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::AddExcludeUrls>(),
        {{"", Encode(Teen, std::vector<std::wstring>{L"http://walk.example/"})}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::DeleteExcludeUrls>(),
        {{"", Encode(Teen, std::vector<std::uint64_t>{1})}});
    set(KeyOf<Kernel::IRpcWebProtection::Method::ClearExcludeUrls>(), {{"", Encode(Teen)}});
    return arguments;
}

TEST(EveryRemoteMethod, TheKernelTableHasOneRowForEveryDeclaredMethodAndTheWalkKnowsItsCases) {
    const std::vector<Row> rows = ReadTable();
    ASSERT_FALSE(rows.empty()) << KernelReadme << " has no table after \"<!-- every remote method -->\"";
    std::map<std::string, Row> byKey;
    for (const Row& row : rows) {
        EXPECT_TRUE(byKey.emplace(Key(row.interface, row.id), row).second)
            << "two rows for " << row.interface << " " << row.id;
        EXPECT_TRUE(States.count(row.state)) << row.interface << " " << row.method << ": state \"" << row.state << "\"";
        EXPECT_FALSE(row.who.empty()) << row.interface << " " << row.method;
        for (const auto& [name, outcome] : row.walk)
            EXPECT_TRUE(Outcomes.count(outcome)) << row.interface << " " << row.method << ": \"" << outcome << "\"";
    }
    const std::vector<Declared> declared = DeclaredMethods();
    EXPECT_EQ(declared.size(), rows.size());
    std::set<std::string> interfaces;
    const std::map<std::string, std::map<std::string, std::string>> arguments = WalkArguments(RootState{});
    for (const Declared& method : declared) {
        interfaces.insert(method.interface);
        const auto row = byKey.find(Key(method.interface, method.id));
        if (row == byKey.end()) {
            ADD_FAILURE() << method.interface << "::" << method.method << " (id " << method.id
                          << ") has no row in the kernel README's table of every remote method";
            continue;
        }
        EXPECT_EQ(row->second.method, method.method) << method.interface << " " << method.id;
        // The cases the table names are the cases the walk has arguments for.
        std::set<std::string> named, walked;
        for (const auto& [name, outcome] : row->second.walk) named.insert(name);
        const auto given = arguments.find(Key(method.interface, method.id));
        if (given == arguments.end())
            walked.insert("");
        else
            for (const auto& [name, bytes] : given->second) walked.insert(name);
        EXPECT_EQ(named, walked) << method.interface << "::" << method.method << " (id " << method.id << ")";
        byKey.erase(row);
    }
    for (const auto& [key, row] : byKey) ADD_FAILURE() << "the table's row " << key << " names no declared method";
    EXPECT_EQ(interfaces.size(), 25u);
}

// An open call whose change root's reads show: a machine-wide change (the quick case stands for the shared quick
// and full sets), or an entry of nobody's own that an administrator's reads list too.
bool ChangesWhatRootReads(const Row& row, const std::string& name) {
    return row.state == "changes machine-wide" || name == "quick" ||
           Key(row.interface, row.id) == KeyOf<Kernel::IRpcEmailProtection::Method::AddToWhiteList>();
}

// One call of the walk.
struct Call {
    const Row* row;
    std::string name;
    std::string arguments;
    std::string outcome;
};

std::vector<Methods::Answer> AsNobody(const std::vector<Call>& calls) {
    std::vector<std::string> words = {WalkClient};
    for (const Call& call : calls) {
        words.push_back(call.row->interface);
        words.push_back(std::to_string(call.row->id));
        words.push_back(call.arguments.empty() ? "-" : Methods::Hex(call.arguments));
    }
    std::string output;
    EXPECT_EQ(RunProgramAsNobody(words, &output), 0);
    std::vector<Methods::Answer> answers;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) answers.push_back(Methods::FromLine(line));
    EXPECT_EQ(answers.size(), calls.size());
    answers.resize(calls.size());
    return answers;
}

// Whether root's answer tells something of root's state that nobody's must not repeat: it names root's state, or
// it is a count above zero or a true (a record that reads empty still carries its fields' defaults).
bool TellsSomething(const std::string& reply) {
    if (reply.find(Marker) != std::string::npos) return true;
    return reply.size() <= sizeof(std::uint64_t) &&
           std::any_of(reply.begin(), reply.end(), [](char c) { return c != 0; });
}

std::string Describe(const Call& call) {
    return call.row->interface + "::" + call.row->method + " (id " + std::to_string(call.row->id) +
           (call.name.empty() ? "" : ", case " + call.name) + ")";
}

void Check(const Call& call, const Methods::Answer& nobody, const Methods::Answer& root) {
    using Kind = Methods::Answer::Kind;
    const std::string what = Describe(call);
    if (call.outcome == "13") {
        EXPECT_TRUE(nobody.kind == Kind::RemoteError && nobody.errorId == RCF::RcfError_AccessDenied)
            << what << " by nobody was not refused: " << Methods::Line(nobody);
    } else if (call.outcome == "filtered") {
        ASSERT_EQ(nobody.kind, Kind::Answered) << what << ": " << Methods::Line(nobody);
        EXPECT_EQ(nobody.reply.find(Marker), std::string::npos) << what << " named root's state to nobody";
        if (root.kind == Kind::Answered && TellsSomething(root.reply)) {
            EXPECT_NE(nobody.reply, root.reply) << what << " gave nobody root's own answer";
        }
    } else {
        EXPECT_NE(nobody.kind, Kind::LocalError) << what << ": " << Methods::Line(nobody);
        EXPECT_FALSE(nobody.kind == Kind::RemoteError && nobody.errorId == RCF::RcfError_AccessDenied)
            << what << " is open, but nobody was refused";
    }
}

// What every read of the table answers root, by call.
std::map<std::string, std::string> Snapshot(const std::vector<Call>& reads) {
    std::map<std::string, std::string> answers;
    for (const Call& call : reads)
        answers[Describe(call)] = Methods::Line(Methods::Call(call.row->interface, call.row->id, call.arguments));
    return answers;
}

template <class Interface>
Kernel::RcfClient<Interface> RootClient() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

// Changes run in order on the PIN lock's worker: once a change of root's asked for now has run, so has every
// change asked for before it.
bool Settle() {
    auto web = RootClient<Kernel::IRpcWebProtection>();
    const bool smart = web.SmartScanEnabled();
    web.SmartScanEnable(!smart);
    const bool settled = WaitUntil([&] { return web.SmartScanEnabled() != smart; });
    web.SmartScanEnable(smart);
    return settled && WaitUntil([&] { return web.SmartScanEnabled() == smart; });
}

// What the service needs to start e-mail protection and parental control in the watched copy of the install tree.
void PrepareModules(const fs::path& watched) {
    PrepareEmailProtection(watched);
    WriteWebProtectionData(watched / "install");
    sqlitepp::session web((CorvaneCommon::DataFolder() / "Options" / "WebProtection.db").string());
    web.exec("CREATE TABLE IF NOT EXISTS parental_control(option_name TEXT PRIMARY KEY, option_value TEXT)");
    web.exec("INSERT OR REPLACE INTO parental_control VALUES('enabled', '1')");
}

// Root's state: its private file detected on access and quarantined, two more found by its custom scan of its
// private folder and waiting, its custom list, an exclusion, a safe-list sender, a full scan scheduled and the
// e-mail level above the lowest.
RootState MakeRootState(WatchedService& service, const fs::path& watched) {
    RootState root;
    const fs::path privateFolder = watched / (Marker + "-private");
    fs::create_directories(privateFolder);
    ::chmod(privateFolder.c_str(), 0700);
    const fs::path nobodys = watched / "nb";
    fs::create_directories(nobodys);
    const struct passwd* account = ::getpwnam("nobody");
    EXPECT_TRUE(account && ::chown(nobodys.c_str(), account->pw_uid, account->pw_gid) == 0);
    root.privateFolder = StringHelper::ToWide(privateFolder.string());
    root.nobodysFolder = StringHelper::ToWide(nobodys.string());
    root.excludedPath = StringHelper::ToWide((privateFolder / "excluded").string());

    // On access: quarantined, with a record in real-time protection's history.
    const fs::path onAccess = privateFolder / (Marker + "-onaccess.com");
    CorvaneTestSupport::WriteFile(onAccess, service.Eicar());
    auto quarantine = RootClient<Kernel::IRpcQuarantine>();
    auto history = RootClient<Kernel::IRpcRealTimeProtectionHistory>();
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<Kernel::QuarantineRecord> records;
        quarantine.QueryRecords(0, 100, records);
        std::vector<CorvaneRealTimeProtectionHistory::Record> detections;
        history.QueryRecords(0, 100, detections);
        for (const Kernel::QuarantineRecord& record : records)
            if (StringHelper::ToNarrow(record.Path) == onAccess.string()) root.record = record.Id;
        for (const auto& record : detections) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            if (history.QueryObject(record.ObjectId, object) &&
                StringHelper::ToNarrow(object.ObjectPath) == onAccess.string()) {
                root.historyRecord = record.Id;
                root.historyDetail = record.ObjectId;
            }
        }
        return !root.record.empty() && root.historyDetail != 0;
    })) << "root's file was not quarantined on access";

    // And root's file that every user could read, in a folder every user may list: its record is shown to nobody,
    // but restoring or deleting it is still root's alone.
    const fs::path shared = watched / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0755);
    const fs::path readable = shared / "readable.com";
    CorvaneTestSupport::WriteFile(readable, service.Eicar());
    ::chmod(readable.c_str(), 0644);
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<Kernel::QuarantineRecord> records;
        quarantine.QueryRecords(0, 100, records);
        for (const Kernel::QuarantineRecord& record : records)
            if (StringHelper::ToNarrow(record.Path) == readable.string()) root.readableRecord = record.Id;
        return !root.readableRecord.empty();
    })) << "root's readable file was not quarantined on access";

    // Root's custom scan of its folder, with real-time protection off so its files stay for the scan to find.
    auto realTime = RootClient<Kernel::IRpcRealTimeProtection>();
    realTime.Enable(false);
    EXPECT_TRUE(WaitUntil([&] { return !realTime.Enabled(); }));
    CorvaneTestSupport::WriteFile(privateFolder / (Marker + "-a.com"), service.Eicar());
    CorvaneTestSupport::WriteFile(privateFolder / (Marker + "-b.com"), service.Eicar());
    auto scanner = RootClient<Kernel::IRpcScanner>();
    scanner.ClearScanPaths(ScanType::Custom);
    scanner.AddScanPaths(ScanType::Custom, {root.privateFolder});
    std::vector<CorvaneScanner::ScanPath> paths;
    scanner.QueryScanPaths(ScanType::Custom, 0, 10, paths);
    EXPECT_EQ(paths.size(), 1u);
    if (!paths.empty()) root.customPath = paths.front().Id;
    scanner.ClearScanPaths(ScanType::ContextMenu);
    scanner.AddScanPaths(ScanType::ContextMenu, {root.privateFolder});
    paths.clear();
    scanner.QueryScanPaths(ScanType::ContextMenu, 0, 10, paths);
    EXPECT_EQ(paths.size(), 1u);
    if (!paths.empty()) root.menuPath = paths.front().Id;
    scanner.StartScanner(ScanType::Custom, static_cast<std::uint32_t>(::getpid()));
    EXPECT_TRUE(WaitUntil([&] { return scanner.CurrentState() == CorvaneScanner::State::ThreatsPending; }));
    auto reports = RootClient<Kernel::IRpcScannerHistory>();
    EXPECT_TRUE(reports.LastReportId(root.report));
    std::vector<Kernel::ScannerHistoryInfectedObject> detections;
    reports.QueryNonProcessedInfectedObjects(root.report, 0, 10, detections);
    EXPECT_EQ(detections.size(), 2u);
    if (!detections.empty()) root.detection = detections.front().Id;

    // An exclusion, a sender, the schedule and the e-mail level.
    auto exclusions = RootClient<Kernel::IRpcIgnoreList>();
    exclusions.AddExcludePaths({root.excludedPath});
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<CorvaneIgnoreList::ExcludePath> excluded;
        exclusions.QueryExcludePaths(0, 100, excluded);
        for (const auto& path : excluded)
            if (path.Path == root.excludedPath) root.exclusion = path.Id;
        return root.exclusion != 0;
    }));
    auto email = RootClient<Kernel::IRpcEmailProtection>();
    Kernel::WhiteListElement sender;
    sender.Email = StringHelper::ToWide(Marker + "@corp.example");
    email.AddToWhiteList(sender);
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<Kernel::WhiteListElement> elements;
        email.QueryWhiteList(0, 100, elements);
        for (const auto& element : elements)
            if (element.Email == sender.Email) root.sender = element;
        return root.sender.Id != 0;
    }));
    email.AggresivityLevel(CorvaneAntiSpam::ProtectionLevel::High);
    auto schedule = RootClient<Kernel::IRpcScannerScheduler>();
    schedule.ScanType(ScanType::Full);
    EXPECT_TRUE(WaitUntil([&] {
        return email.AggresivityLevel() == CorvaneAntiSpam::ProtectionLevel::High &&
               schedule.ScanType() == ScanType::Full;
    }));
    return root;
}

TEST(EveryRemoteMethod, NobodyGetsWhatTheKernelTableSaysOfEveryMethodAgainstRootsState) {
    if (!NobodyMayRun(WalkClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << WalkClient;
    const std::vector<Row> rows = ReadTable();
    ASSERT_FALSE(rows.empty());
    InPrivateMount(
        [&](const fs::path& watched) {
            WatchedService service(watched, "not used", true);
            PrepareModules(watched);
            ASSERT_TRUE(service.Start());
            const RCF::RcfInitDeinit framework;
            ASSERT_TRUE(MarkPinSetUpCompleted());
            ASSERT_TRUE(RootClient<Kernel::IRpcEmailProtection>().Initialized());
            ASSERT_TRUE(RootClient<Kernel::IRpcWebProtection>().ParentalControlInitialized());
            const RootState root = MakeRootState(service, watched);
            ASSERT_FALSE(::testing::Test::HasFailure());

            // The calls: first all that may change nothing of root's (refused, filtered, reads and the caller's own
            // changes), then the open changes of the machine's state.
            const std::map<std::string, std::map<std::string, std::string>> arguments = WalkArguments(root);
            std::vector<Call> harmless, changing, reads;
            for (const Row& row : rows) {
                const auto given = arguments.find(Key(row.interface, row.id));
                for (const auto& [name, outcome] : row.walk) {
                    std::string bytes;
                    if (given != arguments.end() && given->second.count(name)) bytes = given->second.at(name);
                    const Call call{&row, name, bytes, outcome};
                    (outcome == "open" && ChangesWhatRootReads(row, name) ? changing : harmless).push_back(call);
                    if (row.state.rfind("reads", 0) == 0) reads.push_back(call);
                }
            }

            // Reads whose answer moves by itself (times, progress) tell nothing about what nobody changed.
            std::map<std::string, std::string> before = Snapshot(reads);
            const std::map<std::string, std::string> again = Snapshot(reads);
            for (const auto& [call, answer] : again)
                if (before[call] != answer) before.erase(call);

            std::map<std::string, Methods::Answer> rootAnswers;
            for (const Call& call : harmless)
                if (call.outcome == "filtered")
                    rootAnswers[Describe(call)] = Methods::Call(call.row->interface, call.row->id, call.arguments);
            const std::vector<Methods::Answer> answers = AsNobody(harmless);
            for (std::size_t i = 0; i < harmless.size(); ++i)
                Check(harmless[i], answers[i], rootAnswers[Describe(harmless[i])]);

            // Nothing of root's changed: not by a refused call, nor by a change nobody made to its own state.
            ASSERT_TRUE(Settle());
            const std::map<std::string, std::string> after = Snapshot(reads);
            for (const auto& [call, answer] : before)
                EXPECT_EQ(after.at(call), answer) << call << " reads differently to root after nobody's calls";

            const std::vector<Methods::Answer> changed = AsNobody(changing);
            for (std::size_t i = 0; i < changing.size(); ++i) Check(changing[i], changed[i], {});
            ASSERT_TRUE(Settle());

            // The control: what nobody was refused, root (an administrator) is not, so the refusals are the
            // caller's, not the arguments'. Identify's claim of another process is refused to everyone; the stops
            // of the service come last, as they end it.
            std::vector<Call> refused;
            for (const Call& call : harmless)
                if (call.outcome == "13" && call.row->method != "Identify") refused.push_back(call);
            std::stable_partition(refused.begin(), refused.end(),
                                  [](const Call& call) { return call.row->interface != "IRpcApplication"; });
            for (const Call& call : refused) {
                const Methods::Answer answer = Methods::Call(call.row->interface, call.row->id, call.arguments);
                EXPECT_FALSE(answer.kind == Methods::Answer::Kind::RemoteError &&
                             answer.errorId == RCF::RcfError_AccessDenied)
                    << Describe(call) << " is refused to root too";
            }
        },
        true, std::chrono::seconds(170));
}

}  // namespace
