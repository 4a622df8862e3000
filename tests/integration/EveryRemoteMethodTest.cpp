// Every method of every remote interface against its row (CORVANE_METHOD_RULES_<Name>, the interface headers): the
// service as root holds root's state, and a program of `nobody` (no groups) calls every declared method of every
// interface of the table, each case of it with the arguments below (a method without any gets its defaults, so one
// nobody thought of is tried too). What the row makes of the case is checked: refused (13), filtered (nothing of
// root's named, and not root's answer, which must tell something for the case to see the filter), or open (not
// refused; a 38 only for a reason the row declares); root's state reads the same afterwards but for the open changes
// of machine-wide state, which run last; then root makes every call nobody was refused, and none is refused to root.
// Programs of root's and nobody's listen on every callback interface throughout: no callback names root's state to
// nobody (read once every call made had its product's delay to send what it still could), a count that answers by
// callback is filtered as a reply is, and what reaches only the caller's programs reaches none of root's.
// The real service runs as root from a copy of the install tree, in a mount and network namespace of the test's own.
#include "CorvanePinCode/IDirector.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "InstalledService.h"
#include "MethodTable.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformSoap/Soap.h"
#include "RCF/RcfInitDeinit.h"
#include "RemoteMethodCall.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceWalk.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace IntegrationTests;
using ServiceProgramsTestSupport::WaitUntil;
using Walk::PrepareModules;
using Walk::RootClient;
using Walk::Settle;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace Methods = IntegrationTests::RemoteMethods;

const char* const WalkClient = REMOTE_METHOD_CLIENT;

// Every name of root's own state holds this text, so an answer that names any of it is found by its bytes.
const std::string Marker = "rootwalk";

namespace Rules = CorvaneServiceKernel::MethodRules;

// One declared method, by its interface and id, with its row.
struct Row {
    std::string interface;
    int id = -1;
    std::string method;
    Rules::RowFacts facts;
};

std::string Key(const std::string& interface, int id) { return interface + "::" + std::to_string(id); }

std::vector<Row> ReadRows() {
    std::vector<Row> rows;
    for (const MethodTable::InterfaceRows& interface : MethodTable::AllRows())
        for (const Rules::RowFacts& facts : interface.rows)
            rows.push_back(Row{interface.interface, facts.id, facts.method, facts});
    return rows;
}

// What the walk expects of one call: "13", "filtered" or "open", and, for an open call that the method's own rule
// answers with 38, the text the answer holds.
struct Walked {
    std::string arguments;
    std::string outcome;
    std::string reason = {};
};

const std::set<std::string> Outcomes = {"13", "filtered", "open"};

// What the row makes of a call with the walk's arguments, when it decides alone: the claim of process 0 in Identify
// and an administrator's method are refused, a read of per-user state filtered, everything else open. A condition
// on the arguments decides per case: the walk states what each of its cases is.
std::string Derived(const Row& row) {
    if (row.method == "Identify") return "13";
    switch (row.facts.who) {
        case Rules::Who::Administrator:
        case Rules::Who::RootOrServiceUser:
            return "13";
        case Rules::Who::AdministratorIf:
        case Rules::Who::AdministratorOr:
            return std::string();
        case Rules::Who::Everyone:
        case Rules::Who::Harmless:
            break;
    }
    return row.facts.state == Rules::State::ReadsPerUser ? "filtered" : "open";
}

// What root's state is, by the ids the walk's arguments name.
struct RootState {
    std::uint64_t report = 0;
    std::uint64_t detection = 0;
    std::wstring record;
    std::wstring readableRecord;
    std::int32_t historyRecord = 0;
    std::int32_t historyDetail = 0;
    std::int32_t exploit = 0;
    std::int32_t infectedProcess = 0;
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

// The keys of the scan options' setters and getters, option by option, as the scanner's table gives them
// (CorvaneScanner/Settings.h): each takes the scan type first.
std::vector<std::pair<std::string, std::string>> ScanOptions() {
    std::vector<std::pair<std::string, std::string>> keys;
    CorvaneCommon::Settings::ForEach(CorvaneScanner::Setting::All(), [&keys](auto row) {
        using Row = decltype(row);
        const char* interface = Kernel::IRpcScanner::getInterfaceName();
        keys.emplace_back(Key(interface, Row::setId), Key(interface, Row::getId));
    });
    return keys;
}

// The walk's cases of each method, where the defaults would not reach the rule: root's ids, the lowering value of a
// switch whose default raises protection, the user's own scan type beside the shared one; and what each case is,
// where the row's condition decides. A method the table does not name is walked once with its defaults, as the row
// alone decides (Derived), except that a switch's default (false) switches it off, which SwitchesOff refuses.
using Cases = std::map<std::string, Walked>;
std::map<std::string, Cases> WalkArguments(const RootState& root) {
    using Methods::Encode;
    using Scanner = Kernel::IRpcScanner::Method;
    std::map<std::string, Cases> arguments;
    const auto set = [&](const std::string& key, Cases cases) { arguments[key] = std::move(cases); };
    const std::uint32_t pid = 1;
    const std::uint64_t first = 0, limit = 100;

    // The scan options, per scan type: the shared quick set is an administrator's, the custom and context-menu sets
    // are the caller's own (the module keeps the context-menu set's as they are). Reading them is open: they are
    // switches, and each user reads its own.
    for (const auto& [setter, getter] : ScanOptions()) {
        set(setter, {{"quick", {Encode(ScanType::Quick, false), "13"}},
                     {"custom", {Encode(ScanType::Custom, false), "open"}},
                     {"menu", {Encode(ScanType::ContextMenu, false), "open", "couldn't be changed"}}});
        set(getter, {{"quick", {Encode(ScanType::Quick), "open"}},
                     {"custom", {Encode(ScanType::Custom), "open"}},
                     {"menu", {Encode(ScanType::ContextMenu), "open"}}});
    }
    // The lists: the shared quick list, and the caller's own custom and context-menu lists (root's ids named).
    const std::map<std::string, ScanType::Enum> lists = {
        {"quick", ScanType::Quick}, {"custom", ScanType::Custom}, {"menu", ScanType::ContextMenu}};
    Cases count, query, add, remove, clear;
    for (const auto& [name, type] : lists) {
        const std::vector<std::uint64_t> ids = {type == ScanType::ContextMenu ? root.menuPath : root.customPath};
        const bool shared = type == ScanType::Quick;
        count[name] = {Encode(type), shared ? "open" : "filtered"};
        query[name] = {Encode(type, first, limit), shared ? "open" : "filtered"};
        add[name] = {Encode(type, std::vector<std::wstring>{root.nobodysFolder}), shared ? "13" : "open"};
        remove[name] = {Encode(type, ids), shared ? "13" : "open"};
        clear[name] = {Encode(type), shared ? "13" : "open"};
    }
    set(KeyOf<Scanner::ScanPathsCount>(), std::move(count));
    set(KeyOf<Scanner::QueryScanPaths>(), std::move(query));
    set(KeyOf<Scanner::AddScanPaths>(), std::move(add));
    set(KeyOf<Scanner::DeleteScanPaths>(), std::move(remove));
    set(KeyOf<Scanner::ClearScanPaths>(), std::move(clear));
    set(KeyOf<Kernel::IRpcScanner::Method::StartScanner::Of<void(ScanType::Enum, std::uint32_t)>>(),
        {{"", {Encode(ScanType::Custom, pid), ""}}});
    // The second start finds nobody's first scan running.
    set(KeyOf<Kernel::IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanMode::Enum, ScanType::Enum,
                                                                 std::uint32_t)>>(),
        {{"", {Encode(CorvaneCommon::ScanMode::Enum{}, ScanType::Custom, pid), "", "a scan is"}}});
    set(KeyOf<Kernel::IRpcScanner::Method::StartCleaner>(), {{"", {Encode(root.report, pid), "13"}}});
    // No run goes on: the last scan was root's, and no clean ran yet (the service's).
    for (const std::string& key :
         {KeyOf<Scanner::StopScanner>(), KeyOf<Scanner::PauseScanner>(), KeyOf<Scanner::ResumeScanner>(),
          KeyOf<Scanner::StopCleaner>(), KeyOf<Scanner::PauseCleaner>(), KeyOf<Scanner::ResumeCleaner>()})
        set(key, {{"", {std::string(), "13"}}});

    // The scan history: root's report and its detection.
    using History = Kernel::IRpcScannerHistory::Method;
    for (const std::string& key :
         {KeyOf<History::TotalInfectedObjectsCount>(), KeyOf<History::NonProcessedInfectedObjectsCount>(),
          KeyOf<History::IgnoredInfectedObjectsCount>(), KeyOf<History::QuarantinedInfectedObjectsCount>(),
          KeyOf<History::FailedInfectedObjectsCount>(), KeyOf<History::DeletedInfectedObjectsCount>(),
          KeyOf<History::DisinfectedObjectsCount>()})
        set(key, {{"", {Encode(root.report), ""}}});
    for (const std::string& key :
         {KeyOf<History::QueryTotalInfectedObjects>(), KeyOf<History::QueryNonProcessedInfectedObjects>(),
          KeyOf<History::QueryIgnoredInfectedObjects>(), KeyOf<History::QueryQuarantinedInfectedObjects>(),
          KeyOf<History::QueryFailedInfectedObjects>(), KeyOf<History::QueryDeletedInfectedObjects>(),
          KeyOf<History::QueryDisinfectedObjects>()})
        set(key, {{"", {Encode(root.report, first, limit), ""}}});
    set(KeyOf<History::QueryReports>(), {{"", {Encode(first, limit), ""}}});
    set(KeyOf<History::QueryInfectedObjectsByFate>(),
        {{"", {Encode(root.report, Kernel::ScannerHistoryFate::Every, first, limit), ""}}});
    set(KeyOf<History::QueryReport>(), {{"", {Encode(root.report), ""}}});
    set(KeyOf<History::DeleteReports>(), {{"", {Encode(std::vector<std::uint64_t>{root.report}), ""}}});
    set(KeyOf<History::InfectedObjectScanAction>(),
        {{"", {Encode(root.detection, CorvaneAntiMalwareEngine::ScanAction::Delete), "13"}}});
    set(KeyOf<History::NonProcessedInfectedObjectsScanAction>(),
        {{"", {Encode(root.report, CorvaneAntiMalwareEngine::ScanAction::Delete), "13"}}});
    set(KeyOf<History::RebootNeeded>(), {{"", {Encode(root.report), ""}}});
    set(KeyOf<History::LastScan::Of<std::wstring(ScanType::Enum)>>(), {{"", {Encode(ScanType::Custom), ""}}});
    // Open, and the export names nothing of root's (checked after the walk).
    set(KeyOf<History::ExportReport>(), {{"", {Encode(root.report, root.nobodysFolder + L"/export.xml"), ""}}});

    // The quarantine: root's records. The count goes out as a callback, which the walk reads (CallbackFilters).
    set(KeyOf<Kernel::IRpcQuarantine::Method::TotalRecordsCount>(), {{"", {std::string(), "filtered"}}});
    set(KeyOf<Kernel::IRpcQuarantine::Method::QueryRecords>(),
        {{"", {Encode(std::uint32_t{0}, std::uint32_t{100}), ""}}});
    set(KeyOf<Kernel::IRpcQuarantine::Method::RestoreRecords>(),
        {{"private",
          {Encode(Kernel::QuarantineRestoreRequests{{root.record, root.nobodysFolder + L"/restored.com"}}), "13"}},
         {"readable",
          {Encode(Kernel::QuarantineRestoreRequests{{root.readableRecord, root.nobodysFolder + L"/readable.com"}}),
           "13"}}});
    set(KeyOf<Kernel::IRpcQuarantine::Method::DeleteRecords>(),
        {{"private", {Encode(std::vector<std::wstring>{root.record}), "13"}},
         {"readable", {Encode(std::vector<std::wstring>{root.readableRecord}), "13"}}});

    // Real-time protection: the lowering values, and its history's records of root's file and of root's program.
    using RealTime = Kernel::IRpcRealTimeProtection::Method;
    set(KeyOf<RealTime::ScanAction::Of<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>>(),
        {{"", {Encode(CorvaneAntiMalwareEngine::ScanAction::None), "13"}}});
    set(KeyOf<RealTime::EnableFileSizeLimit>(), {{"", {Encode(true), "13"}}});
    set(KeyOf<RealTime::MaxFileSize::Of<void(std::uint64_t)>>(), {{"", {Encode(std::uint64_t{1024}), "13"}}});
    using RealTimeHistory = Kernel::IRpcRealTimeProtectionHistory::Method;
    set(KeyOf<RealTimeHistory::QueryRecords>(), {{"", {Encode(first, limit), ""}}});
    set(KeyOf<RealTimeHistory::QueryRecord>(), {{"", {Encode(root.historyRecord), ""}}});
    set(KeyOf<RealTimeHistory::QueryObject::Of<bool(std::int32_t,
                                                    CorvaneRealTimeProtectionHistory::RTPInfectedObject&)>>(),
        {{"", {Encode(root.historyDetail), ""}}});
    set(KeyOf<RealTimeHistory::QueryObject::Of<bool(std::int32_t,
                                                    CorvaneRealTimeProtectionHistory::AvcEngineExploit&)>>(),
        {{"", {Encode(root.exploit), ""}}});
    set(KeyOf<RealTimeHistory::QueryObject::Of<bool(std::int32_t,
                                                    CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess&)>>(),
        {{"", {Encode(root.infectedProcess), ""}}});
    set(KeyOf<RealTimeHistory::DeleteRecords>(), {{"", {Encode(std::vector<std::int32_t>{root.historyRecord}), ""}}});

    // Exclusions: root's path, and a new one.
    using IgnoreList = Kernel::IRpcIgnoreList::Method;
    set(KeyOf<IgnoreList::QueryExcludeExtensions>(), {{"", {Encode(first, limit), ""}}});
    set(KeyOf<IgnoreList::AddExcludeExtensions>(), {{"", {Encode(std::vector<std::wstring>{L"walk"}), ""}}});
    set(KeyOf<IgnoreList::QueryExcludePaths>(), {{"", {Encode(first, limit), ""}}});
    set(KeyOf<IgnoreList::AddExcludePaths>(), {{"", {Encode(std::vector<std::wstring>{root.nobodysFolder}), ""}}});
    set(KeyOf<IgnoreList::DeleteExcludePaths>(), {{"", {Encode(std::vector<std::uint64_t>{root.exclusion}), ""}}});
    set(KeyOf<IgnoreList::IsExcludePathExists>(), {{"", {Encode(root.excludedPath), ""}}});

    // The safe list: root's sender; the level below the one in force.
    using Email = Kernel::IRpcEmailProtection::Method;
    set(KeyOf<Email::AggresivityLevel::Of<void(CorvaneAntiSpam::ProtectionLevel::Enum)>>(),
        {{"", {Encode(CorvaneAntiSpam::ProtectionLevel::Low), "13"}}});
    set(KeyOf<Email::QueryWhiteList>(), {{"", {Encode(first, limit), ""}}});
    set(KeyOf<Email::QueryWhiteListElement>(), {{"", {Encode(root.sender.Id), ""}}});
    Kernel::WhiteListElement changed = root.sender;
    changed.Email = L"nobody@nb.example";
    set(KeyOf<Email::UpdateWhiteListElement>(), {{"", {Encode(changed), "13"}}});
    set(KeyOf<Email::AddToWhiteList>(), {{"", {Encode(changed), ""}}});
    set(KeyOf<Email::RemoveFromWhiteList>(), {{"", {Encode(std::vector<std::uint64_t>{root.sender.Id}), "13"}}});
    set(KeyOf<Email::ElementInWhiteList>(), {{"", {Encode(root.sender), ""}}});

    // The firewall: root's rule of its private program.
    set(KeyOf<Kernel::IRpcNetworkProtection::Method::QueryRules>(),
        {{"", {Encode(std::int32_t{0}, std::int32_t{100}), ""}}});

    // The schedules: a longer period, a scan type that is not the current Full one.
    using Scheduler = Kernel::IRpcScannerScheduler::Method;
    set(KeyOf<Scheduler::Period::Of<void(CorvaneScannerScheduler::Period::Enum)>>(),
        {{"", {Encode(CorvaneScannerScheduler::Period::Monthly), "13"}}});
    set(KeyOf<Scheduler::ScanType::Of<void(ScanType::Enum)>>(), {{"", {Encode(ScanType::Quick), "13"}}});
    set(KeyOf<Scheduler::ScanTime::Of<void(const std::string&)>>(),
        {{"", {Encode(std::string("29991231T120000")), ""}}});
    set(KeyOf<Scheduler::EnableWeekDay>(), {{"", {Encode(std::uint64_t{3}, false), "13"}}});
    set(KeyOf<Scheduler::EnableMonthDay>(), {{"", {Encode(std::uint64_t{3}, false), "13"}}});
    set(KeyOf<Kernel::IRpcDefinitionsUpdaterScheduler::Method::Interval::Of<void(std::uint64_t)>>(),
        {{"", {Encode(std::uint64_t{24 * 365}), "13"}}});

    // Switches whose default value raises protection, and the warnings that protection is down.
    set(KeyOf<Kernel::IRpcGamingMode::Method::Enable>(), {{"", {Encode(true), "13"}}});
    set(KeyOf<Kernel::IRpcNotificationCenter::Method::Action>(),
        {{"",
          {Encode(Kernel::NotificationType::RealTimeProtectionDisabled, Kernel::NotificationAction::Ignored), "13"}}});

    // The PIN lock without a PIN: setting it up is an administrator's. No form of nobody's is being sent.
    using Pin = Kernel::IRpcPinCode::Method;
    set(KeyOf<Pin::RetrievalEmail::Of<void(const std::wstring&)>>(), {{"", {std::string(), "13"}}});
    set(KeyOf<Pin::RetrievalEmailWithoutPinRequest>(), {{"", {std::string(), "13"}}});
    set(KeyOf<Pin::CurrentPinCode::Of<void(const std::wstring&)>>(), {{"", {std::string(), "13"}}});
    set(KeyOf<Kernel::IRpcFeedback::Method::Stop>(), {{"", {std::string(), "open"}}});

    // Parental control: a laxer preset, a category off, a preset renamed, an address let through, and the rest:
    // all an administrator's, as every change of it.
    using Web = Kernel::IRpcWebProtection::Method;
    set(KeyOf<Web::CurrentPreset::Of<void(const std::wstring&)>>(), {{"", {Encode(Adults), ""}}});
    set(KeyOf<Web::QueryPreset>(), {{"", {Encode(Teen), ""}}});
    Kernel::ParentalControlPreset lax;
    lax.Id = Teen;
    lax.Name = L"Teen";
    lax.Categories = std::string(100, '0');
    set(KeyOf<Web::UpdatePreset>(), {{"", {Encode(Teen, lax), ""}}});
    Kernel::CategoryMap off;
    for (int category = 0; category < 100; ++category)
        off[static_cast<CorvaneParentalControl::Category::Enum>(category)] = false;
    set(KeyOf<Web::UpdatePresetCategories>(), {{"", {Encode(Teen, off), ""}}});
    set(KeyOf<Web::UpdatePresetName>(), {{"", {Encode(Teen, std::wstring(L"Unrestricted")), ""}}});
    set(KeyOf<Web::RemovePreset>(), {{"", {Encode(Teen), ""}}});
    set(KeyOf<Web::IsDefaultPreset>(), {{"", {Encode(Teen), ""}}});
    set(KeyOf<Web::ExcludeUrlsCount>(), {{"", {Encode(Teen), ""}}});
    set(KeyOf<Web::ExcludeUrlExsists>(), {{"", {Encode(Teen, std::wstring(L"http://walk.example/")), ""}}});
    set(KeyOf<Web::QueryExcludeUrls>(), {{"", {Encode(Teen, first, limit), ""}}});
    set(KeyOf<Web::AddExcludeUrls>(), {{"", {Encode(Teen, std::vector<std::wstring>{L"http://walk.example/"}), ""}}});
    set(KeyOf<Web::DeleteExcludeUrls>(), {{"", {Encode(Teen, std::vector<std::uint64_t>{1}), ""}}});
    set(KeyOf<Web::ClearExcludeUrls>(), {{"", {Encode(Teen), ""}}});
    return arguments;
}

// The cases of a row: the walk's, or its defaults once; each with what it is (the walk's word, else the row's).
Cases CasesOf(const Row& row, const std::map<std::string, Cases>& arguments) {
    const auto given = arguments.find(Key(row.interface, row.id));
    Cases cases = given == arguments.end() ? Cases{{"", {std::string(), std::string()}}} : given->second;
    for (auto& [name, walked] : cases) {
        if (!walked.outcome.empty()) continue;
        walked.outcome = Derived(row);
        if (walked.outcome.empty() && walked.arguments.empty() && row.facts.who == Rules::Who::AdministratorIf &&
            std::string(row.facts.predicate) == "SwitchesOff")
            walked.outcome = "13";
    }
    return cases;
}

// A filtered read that answers through a callback to every program, each worked out for its user: the callback
// interface and the callback's id. Nobody's program must be told something other than root's.
struct CallbackAnswer {
    std::string signal;
    int id;
};
template <class M>
int CallbackIdOf() {
    return RCF::Detail::OneMethod<M>::Type::id;
}
const std::map<std::string, CallbackAnswer> CallbackFilters = {
    {KeyOf<Kernel::IRpcQuarantine::Method::TotalRecordsCount>(),
     {"IRpcQuarantineSignal", CallbackIdOf<Kernel::IRpcQuarantineSignal::Method::TotalRecordsCount>()}},
};

// A filtered read whose root's answer tells nothing in the walk's state, and why its filter is seen elsewhere.
const std::map<std::string, std::string> UnseenFilters = {
    {KeyOf<Kernel::IRpcNetworkProtection::Method::GetPendingRule>(),
     "no program asks the firewall in the walk's own network; FirewallAdministratorRightsTest reads a pending "
     "question"},
};

// The methods whose callbacks may come after their call has been answered, each with the callbacks that end what it
// started (callbacks that only what it started sends; none where other calls send them too), whom those reach, and
// how long after the call the product may send them, as read from its definition: the
// set-up offer (SetupDelay), the mail-outs' answers (the connection and exchange time-outs of their web services,
// from the settings file the service reads), and a scan's or clean's run, whose end every program is told (no delay
// bounds a run in the product; the walk's runs are of a few files). The walk waits for each answered call's end, up
// to that delay, before it reads what nobody's program was told; a callback the service sent later than its
// method's delay would be a fault of the delay's definition, which this table then names.
struct Later {
    std::vector<CallbackAnswer> ends;
    bool callersOwn;
    std::chrono::milliseconds delay;
};
// What the service does around a delay (a mail-out's resolve and answer, an offer's emission) on a loaded machine.
constexpr std::chrono::seconds LaterMargin{30};
constexpr std::chrono::seconds RunBound{60};

// A mail-out's answer comes at most its web service's connection and exchange time-outs after the call, as the
// service reads them: from the settings file beside it in its copy of the install tree, or the build's defaults
// where that file is not taken (the copy links it, and a link is ignored).
std::chrono::milliseconds MailOutDelay(const fs::path& installFolder, const char* service) {
    const CorvaneTestSupport::ScopedEnvironment file("CORVANE_WEB_SERVICES",
                                                     (installFolder / "WebServices.json").string());
    const Platform::Soap::ServiceSettings settings = Platform::Soap::ReadSettings(service);
    return settings.connectTimeout + settings.exchangeTimeout;
}

std::map<std::string, Later> LaterCallbacks(const fs::path& installFolder) {
    using Pin = Kernel::IRpcPinCodeSignal::Method;
    using Feedback = Kernel::IRpcFeedbackSignal::Method;
    using Scan = Kernel::IRpcScannerSignal::Method;
    const auto pin = [](int id) { return CallbackAnswer{"IRpcPinCodeSignal", id}; };
    const auto feedback = [](int id) { return CallbackAnswer{"IRpcFeedbackSignal", id}; };
    const auto scan = [](int id) { return CallbackAnswer{"IRpcScannerSignal", id}; };
    const Later scanRun{{scan(CallbackIdOf<Scan::ScanDone>()), scan(CallbackIdOf<Scan::ScanStopped>()),
                         scan(CallbackIdOf<Scan::ScanFailed>())},
                        false,
                        RunBound};
    return {
        {KeyOf<Kernel::IRpcPinCode::Method::RequestPinCodeSetup>(),
         {{pin(CallbackIdOf<Pin::PinCodeSetupRequested>())}, true, CorvanePinCode::SetupDelay}},
        {KeyOf<Kernel::IRpcPinCode::Method::SendPinCode>(),
         {{pin(CallbackIdOf<Pin::PinCodeSendSucceeded>()), pin(CallbackIdOf<Pin::PinCodeSendFailed>())},
          true,
          MailOutDelay(installFolder, "pin_mail_out")}},
        {KeyOf<Kernel::IRpcFeedback::Method::Send>(),
         {{feedback(CallbackIdOf<Feedback::Done>()), feedback(CallbackIdOf<Feedback::Failed>()),
           feedback(CallbackIdOf<Feedback::Stoped>())},
          true,
          MailOutDelay(installFolder, "feedback")}},
        {KeyOf<Kernel::IRpcScanner::Method::StartScanner::Of<void(ScanType::Enum, std::uint32_t)>>(), scanRun},
        {KeyOf<Kernel::IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanMode::Enum, ScanType::Enum,
                                                                  std::uint32_t)>>(),
         scanRun},
        {KeyOf<Kernel::IRpcScanner::Method::StartCleaner>(),
         {{scan(CallbackIdOf<Scan::CleanDone>()), scan(CallbackIdOf<Scan::CleanStopped>()),
           scan(CallbackIdOf<Scan::CleanFailed>())},
          false,
          RunBound}},
    };
}

TEST(EveryRemoteMethod, EveryDeclaredMethodIsWalkedAndEveryCaseKnowsWhatItIs) {
    const std::vector<Row> rows = ReadRows();
    std::set<std::string> interfaces, keys;
    Methods::ForEachInterface([&](auto tag, const char* interface) {
        interfaces.insert(interface);
        Methods::ForEachMethod<typename decltype(tag)::Interface>(
            [&](int id, const char*) { keys.insert(Key(interface, id)); });
    });
    EXPECT_EQ(interfaces.size(), 25u);
    EXPECT_EQ(rows.size(), keys.size()) << "a declared method without its row, or a row of none";
    const std::map<std::string, Cases> arguments = WalkArguments(RootState{});
    for (const auto& [key, cases] : arguments) EXPECT_TRUE(keys.count(key)) << key << ": the walk names no method";
    for (const Row& row : rows) {
        EXPECT_TRUE(keys.count(Key(row.interface, row.id))) << row.interface << " " << row.id;
        const auto given = arguments.find(Key(row.interface, row.id));
        for (const auto& [name, walked] : CasesOf(row, arguments)) {
            const std::string what = row.interface + "::" + row.method + (name.empty() ? "" : " case " + name);
            EXPECT_TRUE(Outcomes.count(walked.outcome)) << what << ": the walk says not what the case is";
            const std::string stated = given == arguments.end() ? std::string() : given->second.at(name).outcome;
            const std::string derived = Derived(row);
            // A case stated by the walk agrees with what its row alone decides: an administrator's method is
            // refused in every case, an open one in none.
            if (!stated.empty() && !derived.empty() && (derived == "13") != (stated == "13"))
                ADD_FAILURE() << what << ": the walk says " << stated << ", its row " << derived;
        }
    }
}

// An open change whose change root's reads show: a change of machine-wide state, or an entry of nobody's own that
// an administrator's reads list too.
bool ChangesWhatRootReads(const Row& row) {
    return row.facts.state == Rules::State::ChangesMachineWide ||
           Key(row.interface, row.id) == KeyOf<Kernel::IRpcEmailProtection::Method::AddToWhiteList>();
}

// One call of the walk.
struct Call {
    const Row* row;
    std::string name;
    Walked walked;
};

std::vector<Methods::Answer> AsNobody(const std::vector<Call>& calls) {
    std::vector<std::string> words = {WalkClient};
    for (const Call& call : calls) {
        words.push_back(call.row->interface);
        words.push_back(std::to_string(call.row->id));
        words.push_back(call.walked.arguments.empty() ? "-" : Methods::Hex(call.walked.arguments));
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

// Whether root's answer tells something of root's state that nobody's must not repeat: it names root's state, or a
// value it answers is not its type's default (a true, a count above zero, a list with an entry).
bool TellsSomething(const Call& call, const std::string& reply) {
    return reply.find(Marker) != std::string::npos || Methods::Informative(call.row->interface, call.row->id, reply);
}

std::string Describe(const Call& call) {
    return call.row->interface + "::" + call.row->method + " (id " + std::to_string(call.row->id) +
           (call.name.empty() ? "" : ", case " + call.name) + ")";
}

// Whether a 38 is one the row declares: a bound of the argument it names, the row's quota or the reserve it keeps, the
// module's own check, or the reason the walk states for the case.
bool DeclaredRefusal(const Call& call, const std::string& text) {
    const Rules::RowFacts& facts = call.row->facts;
    const std::size_t at = text.find(": argument ");
    if (at != std::string::npos) {
        const std::string argument = text.substr(at + 2, text.find(':', at + 2) - at - 2);
        if (facts.bounds().find(argument + ":") != std::string::npos) return true;
    }
    if (*facts.quotaStore && text.find(facts.quotaStore) != std::string::npos) return true;
    // The data folder's reserve, which the row keeps free of a caller who is no administrator.
    if (facts.keepsReserve && text.rfind("the service's data disk is nearly full", 0) == 0) return true;
    // A module check's refusal starts with one of the reasons its row names.
    std::istringstream reasons(facts.moduleReasons);
    for (std::string reason; std::getline(reasons, reason, '|');)
        if (!reason.empty() && text.rfind(reason, 0) == 0) return true;
    return !call.walked.reason.empty() && text.find(call.walked.reason) != std::string::npos;
}

void Check(const Call& call, const Methods::Answer& nobody, const Methods::Answer& root) {
    using Kind = Methods::Answer::Kind;
    const std::string what = Describe(call);
    const std::string& outcome = call.walked.outcome;
    if (outcome == "13") {
        EXPECT_TRUE(nobody.kind == Kind::RemoteError && nobody.errorId == RCF::RcfError_AccessDenied)
            << what << " by nobody was not refused: " << Methods::Line(nobody);
    } else if (outcome == "filtered") {
        ASSERT_EQ(nobody.kind, Kind::Answered) << what << ": " << Methods::Line(nobody);
        EXPECT_EQ(nobody.reply.find(Marker), std::string::npos) << what << " named root's state to nobody";
        // Its answer is a callback, compared once every program was told (CheckCallbackAnswers).
        if (CallbackFilters.count(Key(call.row->interface, call.row->id))) return;
        if (UnseenFilters.count(Key(call.row->interface, call.row->id))) return;
        const bool seen = root.kind == Kind::Answered && TellsSomething(call, root.reply);
        EXPECT_TRUE(seen) << what << ": root's answer tells nothing, so the walk cannot see its filter ("
                          << Methods::Line(root) << ")";
        if (seen) {
            EXPECT_NE(nobody.reply, root.reply) << what << " gave nobody root's own answer";
        }
    } else {
        EXPECT_NE(nobody.kind, Kind::LocalError) << what << ": " << Methods::Line(nobody);
        EXPECT_FALSE(nobody.kind == Kind::RemoteError && nobody.errorId == RCF::RcfError_AccessDenied)
            << what << " is open, but nobody was refused";
        if (nobody.kind == Kind::RemoteError && nobody.errorId == RCF::RcfError_UserException) {
            EXPECT_TRUE(DeclaredRefusal(call, nobody.text))
                << what << " answered 38 for no declared reason: " << nobody.text;
        }
    }
}

// What root's and nobody's programs were told while the walk ran: a callback connection of each on every interface
// (nobody's in the walk's program, root's in this one), every callback kept as it came.
class Listeners {
  public:
    // False when a connection could not be made or the service had not recorded every one within a minute.
    bool Start(pid_t service) {
        nobody_.emplace(WalkClient, std::vector<std::string>{"--listen"});
        if (!nobody_->received.WaitFor("listening")) return false;
        try {
            root_.emplace(
                [this](const Methods::Callback& callback) { root_lines_.Add(Methods::CallbackLine(callback)); });
        } catch (const RCF::Exception& error) {
            ADD_FAILURE() << "root's callback connections: " << error.getErrorString();
            return false;
        }
        for (const std::string& signal : root_->Signals())
            if (!WaitForCallbackRecorded(service, nobody_->Pid(), signal) ||
                !WaitForCallbackRecorded(service, ::getpid(), signal))
                return false;
        return true;
    }
    std::vector<Methods::Callback> Nobodys() {
        std::vector<Methods::Callback> callbacks;
        const std::string prefix = "callback ";
        for (const std::string& line : nobody_->received.Lines())
            if (line.rfind(prefix, 0) == 0) callbacks.push_back(Methods::FromCallbackLine(line.substr(prefix.size())));
        return callbacks;
    }
    std::vector<Methods::Callback> Roots() {
        std::vector<Methods::Callback> callbacks;
        for (const std::string& line : root_lines_.Lines()) callbacks.push_back(Methods::FromCallbackLine(line));
        return callbacks;
    }
    // How many callbacks of the given ones nobody's program (or root's) has been told so far.
    std::size_t Count(const std::vector<CallbackAnswer>& which, bool roots) {
        std::size_t count = 0;
        for (const Methods::Callback& callback : roots ? Roots() : Nobodys())
            for (const CallbackAnswer& one : which)
                if (callback.interface == one.signal && callback.id == one.id) ++count;
        return count;
    }

  private:
    std::optional<NobodyProgram> nobody_;
    Received root_lines_;
    std::optional<Methods::EveryCallback> root_;
};

// The walk's calls whose callbacks may come after their answer (LaterCallbacks), each with the moment it was answered
// and how many of its ends the program they reach had been told before it was made.
class CallsMade {
  public:
    CallsMade(Listeners& listeners, std::map<std::string, Later> later)
        : listeners_(listeners), later_(std::move(later)) {}

    // What every later method's ends count before calls of root's (or nobody's) are made.
    struct Before {
        bool roots;
        std::map<std::string, std::size_t> counts;
    };
    Before Mark(bool roots) {
        Before before{roots, {}};
        for (const auto& [key, later] : later_) before.counts[key] = listeners_.Count(later.ends, Hears(later, roots));
        return before;
    }
    // The callbacks that end what a method started (LaterCallbacks), none for the others.
    std::vector<CallbackAnswer> Ends(const std::string& key) const {
        const auto later = later_.find(key);
        return later == later_.end() ? std::vector<CallbackAnswer>{} : later->second.ends;
    }
    // How long after its answer a method may still send callbacks: its delay (LaterCallbacks), none for the others.
    std::chrono::milliseconds Delay(const std::string& key) const {
        const auto later = later_.find(key);
        return later == later_.end() ? std::chrono::milliseconds(0) : later->second.delay;
    }
    // The calls made since `before`, with their answers: those answered are waited for. Each answered start of a
    // method waits for an end of its own: the second of two answered in one batch for the second end.
    void Answered(const Before& before, const std::vector<Call>& calls, const std::vector<Methods::Answer>& answers) {
        const auto now = std::chrono::steady_clock::now();
        std::map<std::string, std::size_t> started;
        for (std::size_t i = 0; i < calls.size() && i < answers.size(); ++i) {
            const std::string key = Key(calls[i].row->interface, calls[i].row->id);
            const auto later = later_.find(key);
            if (later == later_.end() || answers[i].kind != Methods::Answer::Kind::Answered) continue;
            std::string ends;
            for (const CallbackAnswer& end : later->second.ends) ends += end.signal + std::to_string(end.id) + " ";
            made_.push_back(Made{Describe(calls[i]) + (before.roots ? " by root" : " by nobody"), key, before.roots,
                                 before.counts.at(key) + started[ends]++, now});
        }
    }
    // Waits, for every call made, until its end has reached the program it is for, at most its delay after its
    // answer (a failure past that: what it started sends on, unseen), or, for a method whose callbacks others send
    // too, until its delay and the service's slack around it have passed; then until a callback root asks for now
    // has reached both programs: it goes out after whatever the service sent before it.
    void Wait() {
        for (const Made& made : made_) {
            const Later& later = later_.at(made.key);
            const auto deadline = made.answered + later.delay + LaterMargin;
            if (later.ends.empty()) {
                std::this_thread::sleep_until(deadline);  // nothing tells this method's last callback from others'
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()));
            const auto since = [&made] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                             made.answered)
                    .count();
            };
            const auto looked = since();
            const bool ended = WaitUntil(
                [&] { return listeners_.Count(later.ends, Hears(later, made.roots)) > made.endsBefore; }, left);
            const auto seen = since();
            EXPECT_TRUE(ended) << made.what << ": what it started sent no end within "
                               << std::chrono::duration_cast<std::chrono::seconds>(later.delay).count()
                               << " s of its answer, its delay";
            std::cout << "walk: " << made.what << ": looked for its end " << looked << " ms after its answer, seen "
                      << seen << " ms after it" << std::endl;
        }
        const std::vector<CallbackAnswer> count = {
            {"IRpcQuarantineSignal", CallbackIdOf<Kernel::IRpcQuarantineSignal::Method::TotalRecordsCount>()}};
        const std::size_t nobodys = listeners_.Count(count, false), roots = listeners_.Count(count, true);
        RootClient<Kernel::IRpcQuarantine>().TotalRecordsCount();
        EXPECT_TRUE(WaitUntil([&] {
            return listeners_.Count(count, false) > nobodys && listeners_.Count(count, true) > roots;
        })) << "root's count of the quarantine, answered by callback, did not reach both programs";
    }

  private:
    struct Made {
        std::string what;
        std::string key;
        bool roots;
        std::size_t endsBefore;
        std::chrono::steady_clock::time_point answered;
    };
    // Root's program hears the ends of root's calls that reach the caller's programs alone; nobody's program hears
    // every other end.
    static bool Hears(const Later& later, bool roots) { return later.callersOwn && roots; }

    Listeners& listeners_;
    const std::map<std::string, Later> later_;
    std::vector<Made> made_;
};

std::size_t CountOn(const std::vector<Methods::Callback>& callbacks, const std::string& signal) {
    return static_cast<std::size_t>(std::count_if(callbacks.begin(), callbacks.end(),
                                                  [&](const Methods::Callback& c) { return c.interface == signal; }));
}

// The filtered reads that answer through a callback (CallbackFilters): once nobody's call has told both programs,
// nobody's program was told something, root's something else that tells of root's state.
void CheckCallbackAnswers(Listeners& listeners, const std::vector<Call>& calls) {
    for (const Call& call : calls) {
        const auto filter = CallbackFilters.find(Key(call.row->interface, call.row->id));
        if (filter == CallbackFilters.end()) continue;
        const auto find = [&](const std::vector<Methods::Callback>& callbacks) -> std::optional<std::string> {
            for (const Methods::Callback& callback : callbacks)
                if (callback.interface == filter->second.signal && callback.id == filter->second.id)
                    return callback.arguments;
            return std::nullopt;
        };
        std::optional<std::string> nobodys, roots;
        EXPECT_TRUE(WaitUntil([&] {
            nobodys = find(listeners.Nobodys());
            roots = find(listeners.Roots());
            return nobodys && roots;
        })) << Describe(call)
            << ": its callback did not reach both programs";
        if (!nobodys || !roots) continue;
        EXPECT_NE(roots->find_first_not_of('\0'), std::string::npos)
            << Describe(call) << ": root's callback tells nothing, so the walk cannot see its filter";
        EXPECT_NE(*nobodys, *roots) << Describe(call) << " told nobody root's own answer";
        EXPECT_EQ(nobodys->find(Marker), std::string::npos) << Describe(call) << " named root's state to nobody";
    }
}

// A call whose row says it reaches only the caller's own programs tells nobody's program, and not root's.
void CheckOwnProgramsOnly(Listeners& listeners, CallsMade& made, const std::vector<Row>& rows,
                          const std::map<std::string, Cases>& arguments) {
    const std::string words = "reaches only the caller's own programs";
    for (const Row& row : rows) {
        if (std::string(row.facts.words).find(words) == std::string::npos) continue;
        const std::string signal = row.interface + "Signal";
        const Cases cases = CasesOf(row, arguments);
        const Call call{&row, cases.begin()->first, cases.begin()->second};
        // The callbacks that end this method's work where it has them (the set-up offer), else any of its signal:
        // nobody's earlier calls still send everyone's callbacks of the same signal (a PIN entry cancelled), which
        // reach root's program as they should, whenever a loaded service gets to them.
        const std::vector<CallbackAnswer> ends = made.Ends(Key(row.interface, row.id));
        const auto count = [&](bool roots) {
            return ends.empty() ? CountOn(roots ? listeners.Roots() : listeners.Nobodys(), signal)
                                : listeners.Count(ends, roots);
        };
        const std::size_t nobodyBefore = count(false);
        const std::size_t rootBefore = count(true);
        const CallsMade::Before before = made.Mark(false);
        made.Answered(before, {call}, AsNobody({call}));
        EXPECT_TRUE(WaitUntil([&] { return count(false) > nobodyBefore; },
                              made.Delay(Key(row.interface, row.id)) + LaterMargin))
            << Describe(call) << " did not reach nobody's own program";
        // Nothing more happens within a while: what went to nobody's program had as long to reach root's.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(count(true), rootBefore) << Describe(call) << " by nobody reached root's program";
    }
}

// What every read of the table answers root, by call.
std::map<std::string, std::string> Snapshot(const std::vector<Call>& reads) {
    std::map<std::string, std::string> answers;
    for (const Call& call : reads)
        answers[Describe(call)] =
            Methods::Line(Methods::Call(call.row->interface, call.row->id, call.walked.arguments));
    return answers;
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
    // Seven detections: two wait, and the other five are given one kind each below, so every kind's count and list
    // have something of root's to hide.
    for (const char* name : {"-a.com", "-b.com", "-c.com", "-d.com", "-e.com", "-f.com", "-g.com"})
        CorvaneTestSupport::WriteFile(privateFolder / (Marker + name), service.Eicar());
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
    EXPECT_EQ(detections.size(), 7u);
    if (!detections.empty()) root.detection = detections.front().Id;
    // The kinds a clean would give, written as the history stores them (the engine here never disinfects, and a
    // clean would take away the files the walk reads): quarantined, failed, deleted, disinfected, ignored.
    if (detections.size() == 7u) {
        sqlitepp::session history((CorvaneCommon::DataFolder() / "History" / "Scanner.db").string());
        using Status = CorvaneAntiMalwareEngine::ObjectStatus;
        const char* const status = "update infected_objects set object_status=:value where id=:id";
        const std::pair<const char*, std::int32_t> kinds[] = {
            {status, Status::Moved},
            {status, Status::ScanFailed},
            {status, Status::Deleted},
            {status, Status::Disinfected},
            {"update infected_objects set scan_action=:value where id=:id", CorvaneAntiMalwareEngine::ScanAction::Skip},
        };
        for (std::size_t i = 0; i < 5; ++i) {
            sqlitepp::statement statement(history);
            const std::int64_t id = static_cast<std::int64_t>(detections[i + 2].Id);
            statement << kinds[i].first, sqlitepp::use(kinds[i].second), sqlitepp::use(id);
            statement.exec();
        }
    }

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

    // The behaviour engine's two kinds of records of root's private program, as its history stores them.
    {
        const std::string program = (privateFolder / (Marker + "-program")).string();
        sqlitepp::session store((CorvaneCommon::DataFolder() / "History" / "RealTimeProtectionHistory.db").string());
        const auto insert = [&](const char* text) {
            sqlitepp::statement statement(store);
            statement << text, sqlitepp::use(program);
            statement.exec();
            std::int64_t id = 0;
            sqlitepp::statement last(store);
            last << "select last_insert_rowid()", sqlitepp::into(id);
            last.exec();
            return static_cast<std::int32_t>(id);
        };
        root.exploit = insert(
            "insert into avc_exploit(pid, image_path, exploit_name, exploited_module, blamed_module, action, "
            "is_exploited, is_vulnerable) values(7, :path, 'rootwalk-exploit', 'rootwalk.so', 'rootwalk.so', 0, 1, "
            "0)");
        root.infectedProcess = insert(
            "insert into avc_infected_process(pid, image_path, points, proc_start_time, action_flags, action) "
            "values(8, :path, 90, 1, 0, 0)");
        const std::pair<std::int32_t, std::int32_t> records[] = {{0, root.exploit}, {1, root.infectedProcess}};
        for (const auto& [type, object] : records) {
            sqlitepp::statement statement(store);
            statement << "insert into all_detected_objects(time, type, object_id) values('20261228T120000', :type, "
                         ":object)",
                sqlitepp::use(type), sqlitepp::use(object);
            statement.exec();
        }
    }

    // A firewall rule for root's private program: its path is root's to see.
    auto firewall = RootClient<Kernel::IRpcNetworkProtection>();
    Kernel::Rule rule;
    rule.Action = CorvaneNetworkProtection::Action::Deny;
    rule.Process.Path = StringHelper::ToWide((privateFolder / (Marker + "-program")).string());
    try {
        firewall.AddRule(rule);
        EXPECT_TRUE(WaitUntil([&] {
            std::vector<Kernel::Rule> rules;
            firewall.QueryRules(0, 100, rules);
            return std::any_of(rules.begin(), rules.end(),
                               [&](const Kernel::Rule& listed) { return listed.Process.Path == rule.Process.Path; });
        })) << "root's rule was not added";
    } catch (const RCF::RemoteException& error) {
        ADD_FAILURE() << "root's rule: " << error.getErrorString();
    }

    EXPECT_TRUE(WaitUntil([&] {
        return email.AggresivityLevel() == CorvaneAntiSpam::ProtectionLevel::High &&
               schedule.ScanType() == ScanType::Full;
    }));
    return root;
}

TEST(EveryRemoteMethod, NobodyGetsWhatTheKernelTableSaysOfEveryMethodAgainstRootsState) {
    if (!NobodyMayRun(WalkClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << WalkClient;
    const std::vector<Row> rows = ReadRows();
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
            // From here on, every callback of every interface to a program of root's and of nobody's is kept: root's
            // own scan and detections first.
            Listeners listeners;
            ASSERT_TRUE(listeners.Start(service.Pid()));
            const RootState root = MakeRootState(service, watched);
            ASSERT_FALSE(::testing::Test::HasFailure());

            // The calls: first all that may change nothing of root's (refused, filtered, reads and the caller's own
            // changes), then the open changes of the machine's state.
            const std::map<std::string, Cases> arguments = WalkArguments(root);
            std::vector<Call> harmless, changing, reads;
            for (const Row& row : rows) {
                const bool read = row.facts.state == Rules::State::ReadsCallers ||
                                  row.facts.state == Rules::State::ReadsPerUser ||
                                  row.facts.state == Rules::State::ReadsMachineWide;
                for (const auto& [name, walked] : CasesOf(row, arguments)) {
                    const Call call{&row, name, walked};
                    (walked.outcome == "open" && ChangesWhatRootReads(row) ? changing : harmless).push_back(call);
                    if (read) reads.push_back(call);
                }
            }

            // Reads whose answer moves by itself (times, progress) tell nothing about what nobody changed.
            std::map<std::string, std::string> before = Snapshot(reads);
            const std::map<std::string, std::string> again = Snapshot(reads);
            for (const auto& [call, answer] : again)
                if (before[call] != answer) before.erase(call);

            std::map<std::string, Methods::Answer> rootAnswers;
            for (const Call& call : harmless)
                if (call.walked.outcome == "filtered")
                    rootAnswers[Describe(call)] =
                        Methods::Call(call.row->interface, call.row->id, call.walked.arguments);
            CallsMade made(listeners, LaterCallbacks(service.InstallFolder()));
            const CallsMade::Before beforeHarmless = made.Mark(false);
            const std::vector<Methods::Answer> answers = AsNobody(harmless);
            made.Answered(beforeHarmless, harmless, answers);
            for (std::size_t i = 0; i < harmless.size(); ++i)
                Check(harmless[i], answers[i], rootAnswers[Describe(harmless[i])]);
            CheckCallbackAnswers(listeners, harmless);

            // Nothing of root's changed: not by a refused call, nor by a change nobody made to its own state.
            ASSERT_TRUE(Settle());
            const std::map<std::string, std::string> after = Snapshot(reads);
            for (const auto& [call, answer] : before)
                EXPECT_EQ(after.at(call), answer) << call << " reads differently to root after nobody's calls";

            const CallsMade::Before beforeChanging = made.Mark(false);
            const std::vector<Methods::Answer> changed = AsNobody(changing);
            made.Answered(beforeChanging, changing, changed);
            for (std::size_t i = 0; i < changing.size(); ++i) Check(changing[i], changed[i], {});
            ASSERT_TRUE(Settle());
            // After the open changes, once their queued runs are done: the set-up offer those asked for is on its way
            // and the own-programs calls' offer joins it, so one delay covers both.
            CheckOwnProgramsOnly(listeners, made, rows, arguments);

            // Nobody's export of root's report names nothing of root's and counts what it leaves out.
            {
                std::ifstream in((fs::path(StringHelper::ToNarrow(root.nobodysFolder)) / "export.xml").string());
                std::stringstream exported;
                exported << in.rdbuf();
                EXPECT_EQ(exported.str().find(Marker), std::string::npos) << exported.str();
                EXPECT_NE(exported.str().find("NotShown=\"7\""), std::string::npos) << exported.str();
            }

            // The control: what nobody was refused, root (an administrator) is not, so the refusals are the
            // caller's, not the arguments'. Identify's claim of another process is refused to everyone; the stops
            // of the service come last, once the callbacks have been read, as they end it.
            std::vector<Call> refused, stops;
            for (const Call& call : harmless)
                if (call.walked.outcome == "13" && call.row->method != "Identify")
                    (call.row->interface == "IRpcApplication" ? stops : refused).push_back(call);
            const auto asRoot = [&](const std::vector<Call>& calls) {
                const CallsMade::Before before = made.Mark(true);
                std::vector<Methods::Answer> answers;
                for (const Call& call : calls) {
                    answers.push_back(Methods::Call(call.row->interface, call.row->id, call.walked.arguments));
                    const Methods::Answer& answer = answers.back();
                    EXPECT_FALSE(answer.kind == Methods::Answer::Kind::RemoteError &&
                                 answer.errorId == RCF::RcfError_AccessDenied)
                        << Describe(call) << " is refused to root too";
                }
                made.Answered(before, calls, answers);
            };
            asRoot(refused);

            // Of all that root's state, its scan and detections, and root's and nobody's calls set off (root's clean
            // of its report among them), no callback named root's state to nobody's program: read once every call
            // made had its delay to send what it still could.
            made.Wait();
            for (const Methods::Callback& callback : listeners.Nobodys())
                EXPECT_EQ(callback.arguments.find(Marker), std::string::npos)
                    << callback.interface << " callback " << callback.id << " told nobody of root's state";
            asRoot(stops);
        },
        true, std::chrono::seconds(170));
}

}  // namespace
