// Every change row of every remote interface (MethodTable::AllRows(), the rows whose state is a change) on a full
// data folder: root's programs call each one with arguments that would change root's state, and each either answers
// an error or is told failed to root's programs (IRpcPinCodeSignal::ProtectedChangeFailed), the reason ending in the
// full disk; a row that stores nothing in the data folder says so below, with why. No callback announces a change
// meanwhile, and every read answers root afterwards as it did before the walk. The real service runs as root from
// a copy of the install tree, in a mount and network namespace of the test's own, where its data folder is a small
// memory file system that is filled once root's state is made; its log folder is one of its own, so the log keeps
// telling what the service did.
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "InstalledService.h"
#include "MethodTable.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "RemoteMethodCall.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"
#include "sqlitepp/sqlitepp.h"

#include "CallbackRecorded.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace IntegrationTests;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace Methods = IntegrationTests::RemoteMethods;
namespace Rules = CorvaneServiceKernel::MethodRules;
using ScanType = CorvaneCommon::ScanType;

// What every refusal of the walk ends with.
const std::string FullDisk = ": the service's data disk is full";

// One remote method, flattened out of its interface's table. The facts are copied in, so a row can
// be asked for its state without the table at hand.
struct Row {
    std::string interface;
    int id = -1;
    std::string method;
    Rules::RowFacts facts;
};

// The id, not the method's name, makes the key: overloads such as the two forms of StartScanner
// share a name and would otherwise fall on one entry. Interface IRpcScanner with id 7 gives
// "IRpcScanner::7".
std::string Key(const std::string& interface, int id) { return interface + "::" + std::to_string(id); }

// Builds the key from the method's declared type, so the tables below follow a changed id by
// themselves and stop compiling when a method is removed. An overload is picked by its signature,
// as in Of<void(bool)>.
template <class M>
std::string KeyOf() {
    using Method = typename RCF::Detail::OneMethod<M>::Type;
    return Key(Method::Interface::getInterfaceName(), Method::id);
}

// Decides which rows are walked. A row whose state is neither a change nor a read takes part in
// neither the walk nor the snapshots.
bool Changes(const Rules::RowFacts& facts) {
    return facts.state == Rules::State::ChangesPerUser || facts.state == Rules::State::ChangesMachineWide;
}

// Decides which rows Snapshot asks. The three read states differ in whose data is answered, which
// makes no difference here.
bool Reads(const Rules::RowFacts& facts) {
    return facts.state == Rules::State::ReadsCallers || facts.state == Rules::State::ReadsPerUser ||
           facts.state == Rules::State::ReadsMachineWide;
}

// Flattens the tables in their own order, which the walk then keeps except for the reset.
std::vector<Row> ReadRows() {
    std::vector<Row> rows;
    for (const MethodTable::InterfaceRows& interface : MethodTable::AllRows())
        for (const Rules::RowFacts& facts : interface.rows)
            rows.push_back(Row{interface.interface, facts.id, facts.method, facts});
    return rows;
}

// Whether the method takes one switch and nothing else: walked both ways, so that one of its cases is a change
// whatever the switch was.
template <class S>
struct OneSwitch : std::false_type {};
template <>
struct OneSwitch<RCF::Detail::Signature<void, bool>> : std::true_type {};

// Turns a name and id known at run time into a compile-time question about the signature: the
// lambda is instantiated for each interface and method, and the one that matches sets the answer.
// An unknown name or id gives false, so the row is walked without a switch.
bool TakesOneSwitch(const std::string& interface, int id) {
    bool found = false;
    Methods::ForEachInterface([&](auto tag, const char* name) {
        if (interface != name) return;
        Methods::ForEachMethodType<typename decltype(tag)::Interface>([&](auto method) {
            using Method = decltype(method);
            if (Method::id == id) found = OneSwitch<typename Method::Signature>::value;
        });
    });
    return found;
}

// The rows that store nothing in the data folder in the walk's state, with why: they answer, and nothing is told
// failed.
const std::map<std::string, std::string> StoresNothing = {
    {KeyOf<Kernel::IRpcApplication::Method::ShowPage>(), "it asks the caller's programs to show a page"},
    {KeyOf<Kernel::IRpcApplication::Method::Restore>(), "it asks the caller's programs to come to the front"},
    {KeyOf<Kernel::IRpcApplication::Method::ShowLightbox>(), "it asks the caller's programs to show a light box"},
    {KeyOf<Kernel::IRpcApplicationUpdater::Method::CheckForNewVersion>(),
     "it only asks the update service whether a newer version is out"},
    {KeyOf<Kernel::IRpcDefinitionsUpdater::Method::Start>(),
     "an update tells its own end (Failed: the walk's network has no update server), and stores only once its "
     "download is in"},
    {KeyOf<Kernel::IRpcDefinitionsUpdater::Method::Stop>(), "it stops the update Start began, before it stores"},
    {KeyOf<Kernel::IRpcEmailProtection::Method::CurrentLocale>(), "the language of the notes is kept in memory"},
    {KeyOf<Kernel::IRpcWebProtection::Method::CurrentLocale>(), "the language of the block page is kept in memory"},
    {KeyOf<Kernel::IRpcFeedback::Method::Send>(), "the form goes to the feedback service, and tells its own end"},
    {KeyOf<Kernel::IRpcFeedback::Method::Stop>(), "it stops the form being sent"},
    {KeyOf<Kernel::IRpcNotice::Method::CheckForNotice>(), "the walk's network has no notice server"},
    {KeyOf<Kernel::IRpcNotice::Method::SetCurrentNoticeDismissed>(), "there is no current notice to mark"},
    {KeyOf<Kernel::IRpcNotice::Method::SetCurrentNoticeShowed>(), "there is no current notice to mark"},
    {KeyOf<Kernel::IRpcPromo::Method::CheckForPromo>(), "the walk's network has no offer server"},
    {KeyOf<Kernel::IRpcPromo::Method::SetCurrentPromoDismissed>(), "there is no current offer to mark"},
    {KeyOf<Kernel::IRpcPromo::Method::SetCurrentPromoShowed>(), "there is no current offer to mark"},
    {KeyOf<Kernel::IRpcScanner::Method::StopScanner>(), "no scan runs"},
    {KeyOf<Kernel::IRpcScanner::Method::PauseScanner>(), "no scan runs"},
    {KeyOf<Kernel::IRpcScanner::Method::ResumeScanner>(), "no scan runs"},
    {KeyOf<Kernel::IRpcScanner::Method::StopCleaner>(), "no clean runs"},
    {KeyOf<Kernel::IRpcScanner::Method::PauseCleaner>(), "no clean runs"},
    {KeyOf<Kernel::IRpcScanner::Method::ResumeCleaner>(), "no clean runs"},
    {KeyOf<Kernel::IRpcScanner::Method::ConfirmEmailClean>(), "the answer is kept in memory for the next clean"},
    // The PIN lock's sessions, prompts and mail-out live in memory (the mail goes out only for a stored PIN).
    {KeyOf<Kernel::IRpcPinCode::Method::EnterPinCode>(), "a PIN entered is checked in memory"},
    {KeyOf<Kernel::IRpcPinCode::Method::ForcePinCode>(), "a PIN entered is checked in memory"},
    {KeyOf<Kernel::IRpcPinCode::Method::ResetEnteredPin>(), "the caller's session is kept in memory"},
    {KeyOf<Kernel::IRpcPinCode::Method::Cancel>(), "it answers the lock's prompt"},
    {KeyOf<Kernel::IRpcPinCode::Method::Reject>(), "it answers the lock's prompt"},
    {KeyOf<Kernel::IRpcPinCode::Method::SendPinCode>(), "no PIN is stored to send"},
    {KeyOf<Kernel::IRpcPinCode::Method::RequestPinCodeSetup>(), "it asks the programs to offer the set-up"},
};

// The rows the walk does not call, with why.
const std::map<std::string, std::string> NotWalked = {
    {KeyOf<Kernel::IRpcApplication::Method::StopService>(), "it ends the service the walk goes on with"},
    {KeyOf<Kernel::IRpcApplication::Method::StopServiceWithoutPin>(), "it ends the service the walk goes on with"},
};

// What root's state is, by the ids the walk's arguments name.
struct RootState {
    // The report of the custom scan. Ids here start at 0 or empty, which MakeRootState's waits
    // read as "not found yet".
    std::uint64_t report = 0;
    // The first of the report's two detections, the one left ignored. The walk asks for it to be
    // deleted instead, so a change that got through would alter a stored action.
    std::uint64_t detection = 0;
    // The quarantine's id of the file caught on access; historyRecord is the same catch in
    // real-time protection's history.
    std::wstring record;
    std::int32_t historyRecord = 0;
    std::uint64_t extension = 0;
    std::uint64_t exclusion = 0;
    std::uint64_t scanPath = 0;
    // Kept whole rather than by id, since an update sends the complete element back with one field
    // changed.
    Kernel::WhiteListElement sender;
    std::wstring preset;
    std::uint64_t excludedUrl = 0;
    // The first adapter's profile, kept whole for the same reason; its adapter name is also the
    // argument of the GetProfile read.
    Kernel::Profile profile;
    // The path the quarantined file would be restored to. The walk also derives other paths from
    // it by adding ".folder", ".path" or ".xml", so they all lie in root's own folder.
    std::wstring restored;
};

// The encoded arguments of one call. In Cases each call stands under a name that goes into the
// failure messages; the name is empty when a row has just one case. The map sorts by name, so
// "off" is walked before "on".
struct Walked {
    std::string arguments;
};
using Cases = std::map<std::string, Walked>;

// Gives the arguments for rows that need particular ones. A changing row missing from the result
// is still walked: both ways if it takes a single switch, otherwise with empty arguments. A new
// method with other parameters therefore needs an entry here.
std::map<std::string, Cases> WalkArguments(const RootState& root) {
    using Methods::Encode;
    std::map<std::string, Cases> arguments;
    // Assigns rather than inserts, so a second entry for the same key replaces the first.
    const auto set = [&](const std::string& key, Cases cases) { arguments[key] = std::move(cases); };
    // Makes the two cases of a method whose last parameter is a switch, with whatever comes first
    // passed through. For EnableWeekDay, both(key, 3) encodes (3, true) and (3, false); with
    // nothing before the switch it encodes the switch alone.
    const auto both = [&](const std::string& key, const auto&... before) {
        set(key, {{"on", {Encode(before..., true)}}, {"off", {Encode(before..., false)}}});
    };

    using Scanner = Kernel::IRpcScanner::Method;
    // The scan options' setters, as the scanner's table gives them (CorvaneScanner/Settings.h).
    CorvaneCommon::Settings::ForEach(CorvaneScanner::Setting::All(), [&both](auto row) {
        // Each row type carries the ids of its setter and getter. The setter's is used here and
        // the getter's in ReadArguments, so a new scan option is both walked and compared without
        // an edit to this test.
        both(Key(Kernel::IRpcScanner::getInterfaceName(), decltype(row)::setId), ScanType::Custom);
    });
    set(KeyOf<Scanner::AddScanPaths>(),
        {{"", {Encode(ScanType::Custom, std::vector<std::wstring>{root.restored + L".folder"})}}});
    set(KeyOf<Scanner::DeleteScanPaths>(),
        {{"", {Encode(ScanType::Custom, std::vector<std::uint64_t>{root.scanPath})}}});
    set(KeyOf<Scanner::ClearScanPaths>(), {{"", {Encode(ScanType::Custom)}}});
    // The test's own process stands as the calling program wherever a method asks for a process
    // id.
    const auto pid = static_cast<std::uint32_t>(::getpid());
    set(KeyOf<Scanner::StartScanner::Of<void(ScanType::Enum, std::uint32_t)>>(),
        {{"", {Encode(ScanType::Custom, pid)}}});
    set(KeyOf<Scanner::StartScanner::Of<void(CorvaneCommon::ScanMode::Enum, ScanType::Enum, std::uint32_t)>>(),
        {{"", {Encode(CorvaneCommon::ScanMode::Enum{}, ScanType::Custom, pid)}}});
    set(KeyOf<Scanner::StartCleaner>(), {{"", {Encode(root.report, pid)}}});

    using History = Kernel::IRpcScannerHistory::Method;
    set(KeyOf<History::DeleteReports>(), {{"", {Encode(std::vector<std::uint64_t>{root.report})}}});
    set(KeyOf<History::InfectedObjectScanAction>(),
        {{"", {Encode(root.detection, CorvaneAntiMalwareEngine::ScanAction::Delete)}}});
    set(KeyOf<History::NonProcessedInfectedObjectsScanAction>(),
        {{"", {Encode(root.report, CorvaneAntiMalwareEngine::ScanAction::Delete)}}});
    set(KeyOf<History::ExportReport>(), {{"", {Encode(root.report, root.restored + L".xml")}}});

    using Quarantine = Kernel::IRpcQuarantine::Method;
    set(KeyOf<Quarantine::RestoreRecords>(),
        {{"", {Encode(Kernel::QuarantineRestoreRequests{{root.record, root.restored}})}}});
    set(KeyOf<Quarantine::DeleteRecords>(), {{"", {Encode(std::vector<std::wstring>{root.record})}}});
    set(KeyOf<Quarantine::DeleteAllRecords>(), {{"", {Encode(pid)}}});

    using RealTime = Kernel::IRpcRealTimeProtection::Method;
    set(KeyOf<RealTime::ScanAction::Of<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>>(),
        {{"", {Encode(CorvaneAntiMalwareEngine::ScanAction::Delete)}}});
    set(KeyOf<RealTime::MaxFileSize::Of<void(std::uint64_t)>>(), {{"", {Encode(std::uint64_t{4096})}}});
    set(KeyOf<Kernel::IRpcRealTimeProtectionHistory::Method::DeleteRecords>(),
        {{"", {Encode(std::vector<std::int32_t>{root.historyRecord})}}});

    using IgnoreList = Kernel::IRpcIgnoreList::Method;
    set(KeyOf<IgnoreList::AddExcludeExtensions>(), {{"", {Encode(std::vector<std::wstring>{L"walked"})}}});
    set(KeyOf<IgnoreList::DeleteExcludeExtensions>(), {{"", {Encode(std::vector<std::uint64_t>{root.extension})}}});
    set(KeyOf<IgnoreList::AddExcludePaths>(), {{"", {Encode(std::vector<std::wstring>{root.restored + L".path"})}}});
    set(KeyOf<IgnoreList::DeleteExcludePaths>(), {{"", {Encode(std::vector<std::uint64_t>{root.exclusion})}}});

    using Email = Kernel::IRpcEmailProtection::Method;
    set(KeyOf<Email::AggresivityLevel::Of<void(CorvaneAntiSpam::ProtectionLevel::Enum)>>(),
        {{"", {Encode(CorvaneAntiSpam::ProtectionLevel::Low)}}});
    set(KeyOf<Email::CurrentLocale>(), {{"", {Encode(std::int32_t{1})}}});
    // A copy of the stored element, so it keeps the Id that tells the service which sender to
    // update; only the address differs.
    Kernel::WhiteListElement changed = root.sender;
    changed.Email = L"changed@corp.example";
    set(KeyOf<Email::UpdateWhiteListElement>(), {{"", {Encode(changed)}}});
    // Unlike the one above, this element is given no Id, as it is to be added and names no stored
    // sender.
    Kernel::WhiteListElement added;
    added.Email = L"added@corp.example";
    set(KeyOf<Email::AddToWhiteList>(), {{"", {Encode(added)}}});
    set(KeyOf<Email::RemoveFromWhiteList>(), {{"", {Encode(std::vector<std::uint64_t>{root.sender.Id})}}});

    using Firewall = Kernel::IRpcNetworkProtection::Method;
    set(KeyOf<Firewall::DefaultAction::Of<void(CorvaneNetworkProtection::Action::Enum)>>(),
        {{"", {Encode(CorvaneNetworkProtection::Action::Deny)}}});
    // Starts from the profile that was read and alters Stealth alone: a profile that has it
    // Disabled gets the enum's zero value, and one with anything else gets Disabled. The adapter's
    // name stays, so the change is aimed at a profile the service knows.
    Kernel::Profile profile = root.profile;
    profile.Stealth = profile.Stealth == CorvaneNetworkProtection::Stealth::Disabled
                          ? CorvaneNetworkProtection::Stealth::Enum{}
                          : CorvaneNetworkProtection::Stealth::Disabled;
    set(KeyOf<Firewall::SetProfile>(), {{"", {Encode(profile)}}});
    // Differs from root's own rule in both action and program, so adding it or putting it in place
    // of another would show in QueryRules. The same rule serves AddRule and EditRule.
    Kernel::Rule rule;
    rule.Action = CorvaneNetworkProtection::Action::Deny;
    rule.Process.Path = L"/usr/bin/walked";
    set(KeyOf<Firewall::AddRule>(), {{"", {Encode(rule)}}});
    set(KeyOf<Firewall::EditRule>(), {{"", {Encode(std::int32_t{0}, rule)}}});
    set(KeyOf<Firewall::RemoveRule>(), {{"", {Encode(std::int32_t{0})}}});

    using Scheduler = Kernel::IRpcScannerScheduler::Method;
    set(KeyOf<Scheduler::Period::Of<void(CorvaneScannerScheduler::Period::Enum)>>(),
        {{"", {Encode(CorvaneScannerScheduler::Period::Monthly)}}});
    set(KeyOf<Scheduler::ScanType::Of<void(ScanType::Enum)>>(), {{"", {Encode(ScanType::Full)}}});
    set(KeyOf<Scheduler::ScanTime::Of<void(const std::string&)>>(), {{"", {Encode(std::string("21991231T120000"))}}});
    // The day comes before the switch in both methods, so each is walked as (3, true) and (3,
    // false).
    both(KeyOf<Scheduler::EnableWeekDay>(), std::uint64_t{3});
    both(KeyOf<Scheduler::EnableMonthDay>(), std::uint64_t{3});
    set(KeyOf<Kernel::IRpcDefinitionsUpdaterScheduler::Method::Interval::Of<void(std::uint64_t)>>(),
        {{"", {Encode(std::uint64_t{48})}}});

    set(KeyOf<Kernel::IRpcApplication::Method::SetLocale>(), {{"", {Encode(std::uint64_t{1})}}});
    set(KeyOf<Kernel::IRpcNotificationCenter::Method::Action>(),
        {{"ignored",
          {Encode(Kernel::NotificationType::RealTimeProtectionDisabled, Kernel::NotificationAction::Ignored)}},
         {"postponed",
          {Encode(Kernel::NotificationType::RealTimeProtectionDisabled, Kernel::NotificationAction::Postponed)}}});

    using Pin = Kernel::IRpcPinCode::Method;
    set(KeyOf<Pin::RetrievalEmail::Of<void(const std::wstring&)>>(),
        {{"", {Encode(std::wstring(L"root@corp.example"))}}});
    set(KeyOf<Pin::RetrievalEmailWithoutPinRequest>(), {{"", {Encode(std::wstring(L"root@corp.example"))}}});
    set(KeyOf<Pin::CurrentPinCode::Of<void(const std::wstring&)>>(), {{"", {Encode(std::wstring(L"2468"))}}});
    set(KeyOf<Pin::SetPinWithoutPinRequest>(), {{"", {Encode(std::wstring(L"2468"))}}});
    // Nothing precedes the switch here, so the encoded argument is the boolean alone.
    both(KeyOf<Pin::PinSetupCompleted::Of<void(bool)>>());

    using Web = Kernel::IRpcWebProtection::Method;
    // Must be the same id under which MakeRootState stores root's address and ReadArguments reads
    // it back. With another id, deleting or clearing would find nothing to remove and the read
    // would not show a loss.
    const std::wstring teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
    const std::wstring adults = L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b";
    set(KeyOf<Web::CurrentLocale>(), {{"", {Encode(std::int32_t{1})}}});
    set(KeyOf<Web::CurrentPreset::Of<void(const std::wstring&)>>(), {{"", {Encode(adults)}}});
    // Carries the id of root's own preset, with a hundred '0' where MakeRootState stored a hundred
    // '1'. Both the name and every category would read differently if the update were stored.
    Kernel::ParentalControlPreset lax;
    lax.Id = root.preset;
    lax.Name = L"Walked";
    lax.Categories = std::string(100, '0');
    set(KeyOf<Web::UpdatePreset>(), {{"", {Encode(root.preset, lax)}}});
    // The same reversal given as a map: categories 0 to 99 are each set to false, matching the
    // hundred characters of the stored preset.
    Kernel::CategoryMap off;
    for (int category = 0; category < 100; ++category)
        off[static_cast<CorvaneParentalControl::Category::Enum>(category)] = false;
    set(KeyOf<Web::UpdatePresetCategories>(), {{"", {Encode(root.preset, off)}}});
    set(KeyOf<Web::UpdatePresetName>(), {{"", {Encode(root.preset, std::wstring(L"Renamed"))}}});
    // No Id is set on this one, in contrast to the update above, because the preset is a new one.
    Kernel::ParentalControlPreset another;
    another.Name = L"Another";
    another.Categories = std::string(100, '1');
    set(KeyOf<Web::AddPreset>(), {{"", {Encode(another)}}});
    set(KeyOf<Web::RemovePreset>(), {{"", {Encode(root.preset)}}});
    set(KeyOf<Web::AddExcludeUrls>(), {{"", {Encode(teen, std::vector<std::wstring>{L"http://walked.example/"})}}});
    set(KeyOf<Web::DeleteExcludeUrls>(), {{"", {Encode(teen, std::vector<std::uint64_t>{root.excludedUrl})}}});
    set(KeyOf<Web::ClearExcludeUrls>(), {{"", {Encode(teen)}}});
    return arguments;
}

// The reads' arguments, where the defaults would read nothing: a list from its start, root's ids.
std::map<std::string, std::string> ReadArguments(const RootState& root) {
    using Methods::Encode;
    // Typed as 64-bit on purpose, since the encoding follows the types of the arguments. Lists
    // that count in 32 bits spell out their own values below instead of using these.
    const std::uint64_t first = 0, limit = 100;
    std::map<std::string, std::string> arguments;
    using Scanner = Kernel::IRpcScanner::Method;
    arguments[KeyOf<Scanner::ScanPathsCount>()] = Encode(ScanType::Custom);
    arguments[KeyOf<Scanner::QueryScanPaths>()] = Encode(ScanType::Custom, first, limit);
    // The scan options' getters, as the scanner's table gives them.
    CorvaneCommon::Settings::ForEach(CorvaneScanner::Setting::All(), [&arguments](auto row) {
        // The getter that pairs with the setter walked for the same option. It asks about the
        // Custom scan type, the one the setters are aimed at, so a changed option would be seen.
        arguments[Key(Kernel::IRpcScanner::getInterfaceName(), decltype(row)::getId)] = Encode(ScanType::Custom);
    });
    using History = Kernel::IRpcScannerHistory::Method;
    // These five take a report's id and nothing else.
    for (const std::string& key :
         {KeyOf<History::TotalInfectedObjectsCount>(), KeyOf<History::NonProcessedInfectedObjectsCount>(),
          KeyOf<History::IgnoredInfectedObjectsCount>(), KeyOf<History::RebootNeeded>(), KeyOf<History::QueryReport>()})
        arguments[key] = Encode(root.report);
    // The list forms take the report's id followed by the range, so they cannot share the loop
    // above.
    for (const std::string& key :
         {KeyOf<History::QueryTotalInfectedObjects>(), KeyOf<History::QueryNonProcessedInfectedObjects>(),
          KeyOf<History::QueryIgnoredInfectedObjects>()})
        arguments[key] = Encode(root.report, first, limit);
    arguments[KeyOf<History::QueryReports>()] = Encode(first, limit);
    // This list takes unsigned 32-bit positions, and the firewall's lists below take signed ones;
    // first and limit would be encoded in the wrong width for either.
    arguments[KeyOf<Kernel::IRpcQuarantine::Method::QueryRecords>()] = Encode(std::uint32_t{0}, std::uint32_t{100});
    arguments[KeyOf<Kernel::IRpcRealTimeProtectionHistory::Method::QueryRecords>()] = Encode(first, limit);
    using IgnoreList = Kernel::IRpcIgnoreList::Method;
    arguments[KeyOf<IgnoreList::QueryExcludeExtensions>()] = Encode(first, limit);
    arguments[KeyOf<IgnoreList::QueryExcludePaths>()] = Encode(first, limit);
    using Email = Kernel::IRpcEmailProtection::Method;
    arguments[KeyOf<Email::QueryWhiteList>()] = Encode(first, limit);
    arguments[KeyOf<Email::QueryWhiteListElement>()] = Encode(root.sender.Id);
    using Firewall = Kernel::IRpcNetworkProtection::Method;
    arguments[KeyOf<Firewall::QueryRules>()] = Encode(std::int32_t{0}, std::int32_t{100});
    arguments[KeyOf<Firewall::QueryAdapters>()] = Encode(std::int32_t{0}, std::int32_t{100});
    // Asks for the adapter whose profile the walk tries to change, so a Stealth that was altered
    // would show.
    arguments[KeyOf<Firewall::GetProfile>()] = Encode(root.profile.AdapterName);
    using Web = Kernel::IRpcWebProtection::Method;
    const std::wstring teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
    arguments[KeyOf<Web::QueryPreset>()] = Encode(root.preset);
    arguments[KeyOf<Web::ExcludeUrlsCount>()] = Encode(teen);
    arguments[KeyOf<Web::QueryExcludeUrls>()] = Encode(teen, first, limit);
    return arguments;
}

// Opens a fresh client and identifies it before handing it out, so no caller can forget that step.
// It gives the test's real process id together with the desktop program's path, and the calls are
// thereby made as one of root's programs.
template <class Interface>
Kernel::RcfClient<Interface> RootClient() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

// Every callback of every interface that reaches root's programs, in the order they came, by interface and name;
// and the protected changes told failed, as "<method>: <reason>".
class Callbacks {
  public:
    // Prepares a servant, a client and a connect step for each interface, but connects nothing
    // yet: that is left to Start, once all servants are bound.
    Callbacks() : server_(RCF::Win32NamedPipeEndpoint()) {
// Uses just the Name of the four values each interface is listed with. For Scanner it expands to
// Add<Kernel::RpcScannerData>("IRpcScanner"). Interfaces that join the list are followed here
// without an edit.
#define CORVANE_WALK_CALLBACKS(Name, member, attach, creator) Add<Kernel::Rpc##Name##Data>("IRpc" #Name);
        CORVANE_REMOTE_INTERFACES(CORVANE_WALK_CALLBACKS)
#undef CORVANE_WALK_CALLBACKS
    }

    // The server has to run before the first connection is made, because each callback connection
    // is opened towards it.
    void Start() {
        server_.start();
        for (const auto& connect : connects_) connect();
    }
    // Waits interface by interface and gives up at the first whose connection was not recorded. It
    // belongs after Start and before the walk: a callback sent before the service has recorded the
    // connection would be missed, and a wrongly announced change with it.
    bool Recorded() {
        for (const auto& recorded : recorded_)
            if (!recorded()) return false;
        return true;
    }

    // The callbacks since `from`, each "IRpc<Name>Signal::<callback>".
    std::vector<std::string> Since(std::size_t from) const {
        // Callbacks arrive on the server's threads while the test reads, so each access to the two
        // lists takes this lock.
        std::lock_guard<std::mutex> lock(mutex_);
        // The start is held to the list's size, so a position at or past the end gives an empty
        // list.
        return std::vector<std::string>(lines_.begin() + std::min(from, lines_.size()), lines_.end());
    }
    // Taken before a call and handed to Since afterwards, it marks off the callbacks that came
    // during that call. The position stays right because lines are only ever appended.
    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_.size();
    }
    // The failures told from the `from`th on, once one starting with `last` came after them: those before it.
    std::vector<std::string> FailuresUntil(std::size_t& from, const std::string& last) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::vector<std::string> before;
        // Looks for a failure that begins with `last`, starting at the caller's position so an
        // earlier marker of the same method is not taken for this one. The wait is bounded at 40
        // seconds for the case where the marker's failure is never told.
        const bool came = changed_.wait_for(lock, std::chrono::seconds(40), [&] {
            for (std::size_t i = from; i < failures_.size(); ++i)
                if (failures_[i].rfind(last, 0) == 0) return true;
            return false;
        });
        // On a timeout the caller gets a text in place of the failures and its position stays put.
        // The text does not end in the full-disk reason, so the walk's checks fail on it rather
        // than taking it for a row without failures.
        if (!came) return {"(no " + last + " came)"};
        // Ends without a bounds check because the wait has just found the marker and the lock is
        // still held. With "SetLocale: x" and then "AddExcludeExtensions: y" from position 0, it
        // returns the first and stops at the second.
        for (; failures_[from].rfind(last, 0) != 0; ++from) before.push_back(failures_[from]);
        // Steps over the marker's own failure, so the next row starts behind it; in the example
        // above the position becomes 2.
        ++from;
        return before;
    }
    // The failures told from the `from`th on, for a marker the service refused before queuing it: it queues no change
    // while its data disk holds no room, so none the walk made is still on its way.
    std::vector<std::string> FailuresSoFar(std::size_t& from) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> before(failures_.begin() + std::min(from, failures_.size()), failures_.end());
        // All that was told is consumed, so none of it is counted against the next row.
        from = failures_.size();
        return before;
    }

  private:
    template <class Data>
    void Add(const std::string& interface) {
        using Signal = typename Data::Signal;
        // Shared so that servants_ can hold servants of different signal types in one list and
        // keep each alive after this method returns.
        auto servant = std::make_shared<RCF::ScriptedServant<Signal>>();
        // The walk over names gives ids with texts, and the walk over types gives the types that
        // on() needs. This map joins the two by id.
        std::map<std::int32_t, std::string> names;
        Methods::ForEachMethod<Signal>([&](int id, const char* name) { names[id] = name; });
        // A callback is recorded as it is answered: the servant's record holds the ids, this one the order.
        Methods::ForEachMethodType<Signal>([&](auto method) {
            using Method = decltype(method);
            // Gives texts such as "IRpcScannerSignal::ScanStarted", the very form NoAnnouncement
            // and RunCallbacks are written in. A change of the form here must be made there too.
            const std::string line = interface + "Signal::" + names[Method::id];
            AddLine<Signal, Method>(*servant, line);
        });
        server_.bind<Signal>(*servant);
        servants_.push_back(servant);
        auto client = std::make_shared<Kernel::RcfClient<typename Data::Interface>>(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<typename Data::Interface>()));
        // Runs later, from Start, and shares ownership of the client. The connection is made from
        // this very client, which is why it is kept in clients_ instead of being dropped once
        // connected.
        connects_.push_back([this, client] {
            client->Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
            RCF::createCallbackConnection(*client, server_);
        });
        // Wraps the wait in a plain function, because the interface is a template argument that
        // the loop in Recorded could not name.
        recorded_.push_back([] { return WaitForCallbackRecorded<typename Data::Interface>(); });
        clients_.push_back(client);
    }

    template <class Signal, class Method>
    void AddLine(RCF::ScriptedServant<Signal>& servant, const std::string& line) {
        // Takes whatever parameters the callback has, so one handler serves every signature. The
        // line is captured by value, since the handler outlives the loop that built it.
        servant.template on<Method>([this, line](const auto&... arguments) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
            // Decided at compile time: Failure is instantiated for ProtectedChangeFailed alone, so
            // the other callbacks may have arguments that cannot be turned into text.
            if constexpr (std::is_same_v<
                              Method, RCF::MethodWithId<Kernel::IRpcPinCodeSignal,
                                                        Kernel::IRpcPinCodeSignal::Method::ProtectedChangeFailed::id>>)
                failures_.push_back(Failure(arguments...));
            // Wakes FailuresUntil for any callback; its condition looks through the failures
            // again, so one that brought no failure merely sends it back to waiting.
            changed_.notify_all();
        });
    }

    // Joins the callback's two texts as "<method>: <reason>", the form in which markers are
    // searched for. With any other number of arguments it gives an empty text, which matches no
    // marker.
    template <class... A>
    static std::string Failure(const A&... arguments) {
        std::vector<std::string> texts = {StringHelper::ToNarrow(arguments)...};
        return texts.size() == 2 ? texts[0] + ": " + texts[1] : std::string();
    }

    RCF::RcfServer server_;
    std::vector<std::shared_ptr<void>> servants_;
    std::vector<std::shared_ptr<void>> clients_;
    std::vector<std::function<void()>> connects_;
    std::vector<std::function<bool()>> recorded_;
    // Mutable so that Since and Count can lock while being const.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Every callback in order of arrival. Nothing is ever removed from this list or the next,
    // which keeps the positions held by the walk valid.
    std::vector<std::string> lines_;
    // The failures told, a second record beside their lines above. The walk's `failures` counter
    // is a position in this list.
    std::vector<std::string> failures_;
};

// The callbacks that announce no change of root's state: requests to the programs, progress, counts, the PIN
// lock's prompts and its word that a change failed.
const std::set<std::string> NoAnnouncement = {
    "IRpcPinCodeSignal::ProtectedChangeFailed",
    // The lock's word that the changes queued behind it were let through, made or not.
    "IRpcPinCodeSignal::PinCodeConfirmed",
    "IRpcPinCodeSignal::PinCodeSendFailed",
    "IRpcApplicationSignal::ShowPageRequest",
    "IRpcApplicationSignal::Restore",
    "IRpcApplicationSignal::ShowLightboxRequest",
    // A scan whose report cannot be stored is told started, then failed.
    "IRpcScannerSignal::ScanStarted",
    "IRpcScannerSignal::ScanProgressChanged",
    "IRpcScannerSignal::ScanFailed",
    // An update's own course, whatever the row that started or stopped it.
    "IRpcDefinitionsUpdaterSignal::Started",
    "IRpcDefinitionsUpdaterSignal::Busy",
    "IRpcDefinitionsUpdaterSignal::Stopped",
    "IRpcDefinitionsUpdaterSignal::Failed",
    "IRpcDefinitionsUpdaterSignal::NoUpdate",
    "IRpcFeedbackSignal::Started",
    "IRpcFeedbackSignal::Stoped",
    "IRpcFeedbackSignal::Failed",
    "IRpcNoticeSignal::NoNoticeAvailable",
    "IRpcPromoSignal::NoPromoAvailable",
};

// The callbacks of one row's own run, which its programs follow whether it ends well or not: the reset's stages
// (the programs wait for ResetFinished), and the PIN cleared where none was set, which changes nothing.
const std::map<std::string, std::set<std::string>> RunCallbacks = {
    {KeyOf<Kernel::IRpcReset::Method::Reset>(),
     {"IRpcResetSignal::ResetStarted", "IRpcResetSignal::Resetting", "IRpcResetSignal::ResetFinished",
      "IRpcPinCodeSignal::SecurityPinChanged"}},
};

// Root's state: a quarantined file with its record in real-time protection's history, a custom scan's report with
// one detection whose action was chosen and one that waits (but holds no scan back, as one of an earlier start),
// its custom scan list, an exclusion of each kind, a safe-list sender, a firewall rule, a preset of its own and an
// address parental control lets through.
RootState MakeRootState(WatchedService& service, const fs::path& watched) {
    // Checks in this function are EXPECTs, since an ASSERT cannot be used in a function that
    // returns a value. The state may thus come back incomplete, and the test looks for failures
    // before it uses it.
    RootState root;
    const fs::path files = watched / "root";
    fs::create_directories(files);
    root.restored = StringHelper::ToWide((files / "restored.com").string());

    const fs::path onAccess = files / "onaccess.com";
    // Writing the test sample into the watched folder is what sets off the on-access detection; no
    // scan is asked for.
    CorvaneTestSupport::WriteFile(onAccess, service.Eicar());
    auto quarantine = RootClient<Kernel::IRpcQuarantine>();
    auto history = RootClient<Kernel::IRpcRealTimeProtectionHistory>();
    // Quarantine and history are filled by the service in its own time, so both are asked again
    // until each shows the file. Entries are matched by path, as the ids are not known beforehand.
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<Kernel::QuarantineRecord> records;
        quarantine.QueryRecords(0, 100, records);
        std::vector<CorvaneRealTimeProtectionHistory::Record> detections;
        history.QueryRecords(0, 100, detections);
        for (const Kernel::QuarantineRecord& record : records)
            if (StringHelper::ToNarrow(record.Path) == onAccess.string()) root.record = record.Id;
        for (const auto& record : detections) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            // The history record holds only the id of its object, and the path to compare has to
            // be fetched through it.
            if (history.QueryObject(record.ObjectId, object) &&
                StringHelper::ToNarrow(object.ObjectPath) == onAccess.string())
                root.historyRecord = record.Id;
        }
        return !root.record.empty() && root.historyRecord != 0;
    })) << "root's file was not quarantined on access";

    auto realTime = RootClient<Kernel::IRpcRealTimeProtection>();
    // Protection has to be off, and seen to be off, before the next samples are written. Otherwise
    // they could be quarantined on access and the scan would find fewer than two.
    realTime.Enable(false);
    EXPECT_TRUE(WaitUntil([&] { return !realTime.Enabled(); }));
    const fs::path scanned = files / "scanned";
    fs::create_directories(scanned);
    for (const char* name : {"a.com", "b.com"}) CorvaneTestSupport::WriteFile(scanned / name, service.Eicar());
    auto scanner = RootClient<Kernel::IRpcScanner>();
    // Empties the list first, so that the folder added next is the only path and the count of 1
    // below holds.
    scanner.ClearScanPaths(ScanType::Custom);
    scanner.AddScanPaths(ScanType::Custom, {StringHelper::ToWide(scanned.string())});
    std::vector<CorvaneScanner::ScanPath> paths;
    scanner.QueryScanPaths(ScanType::Custom, 0, 10, paths);
    EXPECT_EQ(paths.size(), 1u);
    if (!paths.empty()) root.scanPath = paths.front().Id;
    scanner.StartScanner(ScanType::Custom, static_cast<std::uint32_t>(::getpid()));
    // The scan has ended and its threats await a decision; the report and its detections are read
    // only from here on.
    EXPECT_TRUE(WaitUntil([&] { return scanner.CurrentState() == CorvaneScanner::State::ThreatsPending; }));
    auto reports = RootClient<Kernel::IRpcScannerHistory>();
    EXPECT_TRUE(reports.LastReportId(root.report));
    std::vector<Kernel::ScannerHistoryInfectedObject> detections;
    reports.QueryNonProcessedInfectedObjects(root.report, 0, 10, detections);
    EXPECT_EQ(detections.size(), 2u);
    // Guards front() and back(), and keeps the store untouched when the scan did not find exactly
    // two.
    if (detections.size() == 2u) {
        root.detection = detections.front().Id;
        // Both ignored, the scanner sees no threat wait; then the second waits again, as a report of an earlier
        // start does (the scanner holds back only the scans of reports it saw end with threats).
        sqlitepp::session store((CorvaneCommon::DataFolder() / "History" / "Scanner.db").string());
        // Remembers the second detection's action as stored, so that it can be put back after both
        // rows have been set to ignored.
        std::int32_t action = 0;
        {
            // The statement lives in a block of its own, so it is closed before the same session
            // writes to the table it read.
            sqlitepp::statement read(store);
            const auto id = static_cast<std::int64_t>(detections.back().Id);
            read << "select scan_action from infected_objects where id=:id", sqlitepp::into(action), sqlitepp::use(id);
            read.exec();
        }
        store.exec(
            "update infected_objects set scan_action=" + std::to_string(CorvaneAntiMalwareEngine::ScanAction::Skip) +
            " where report_id=" + std::to_string(root.report));
        // The ignored state has to be noticed before the second row is put back. Restored too
        // early, the scanner might never leave ThreatsPending, and the walk's scan would be held
        // back by it.
        EXPECT_TRUE(WaitUntil([&] { return scanner.CurrentState() == CorvaneScanner::State::Idle; }));
        // Only the last detection gets its old action again. The first, kept as root.detection,
        // stays ignored, so the report ends with one of each kind.
        store.exec("update infected_objects set scan_action=" + std::to_string(action) +
                   " where id=" + std::to_string(detections.back().Id));
    }

    auto exclusions = RootClient<Kernel::IRpcIgnoreList>();
    exclusions.AddExcludeExtensions({L"rootext"});
    exclusions.AddExcludePaths({StringHelper::ToWide((files / "excluded").string())});
    // The additions are not relied on to be stored when the calls return, so both lists are asked
    // again until each yields an id.
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<CorvaneIgnoreList::ExcludeExtension> extensions;
        exclusions.QueryExcludeExtensions(0, 100, extensions);
        std::vector<CorvaneIgnoreList::ExcludePath> excluded;
        exclusions.QueryExcludePaths(0, 100, excluded);
        if (!extensions.empty()) root.extension = extensions.front().Id;
        if (!excluded.empty()) root.exclusion = excluded.front().Id;
        return root.extension != 0 && root.exclusion != 0;
    }));

    auto email = RootClient<Kernel::IRpcEmailProtection>();
    Kernel::WhiteListElement sender;
    sender.Email = L"root@corp.example";
    email.AddToWhiteList(sender);
    // The whole element is taken from the service's list rather than from `sender`, because the Id
    // is assigned there.
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<Kernel::WhiteListElement> elements;
        email.QueryWhiteList(0, 100, elements);
        for (const auto& element : elements)
            if (element.Email == sender.Email) root.sender = element;
        return root.sender.Id != 0;
    }));

    auto firewall = RootClient<Kernel::IRpcNetworkProtection>();
    Kernel::Rule rule;
    rule.Action = CorvaneNetworkProtection::Action::Allow;
    rule.Process.Path = L"/usr/bin/root-program";
    firewall.AddRule(rule);
    // Waits merely for a rule to be listed; none is kept in RootState, as the walk's arguments
    // name no id from here.
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<Kernel::Rule> rules;
        firewall.QueryRules(0, 100, rules);
        return !rules.empty();
    }));
    std::vector<Kernel::Adapter> adapters;
    firewall.QueryAdapters(0, 100, adapters);
    EXPECT_FALSE(adapters.empty());
    if (!adapters.empty()) firewall.GetProfile(adapters.front().Name, root.profile);

    auto web = RootClient<Kernel::IRpcWebProtection>();
    // The preset gets no id here. The service assigns one, and the wait below finds it by the
    // name.
    Kernel::ParentalControlPreset own;
    own.Name = L"Root's";
    own.Categories = std::string(100, '1');
    web.AddPreset(own);
    const std::wstring teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
    web.AddExcludeUrls(teen, {L"http://root.example/"});
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<Kernel::ParentalControlPreset> presets;
        web.QueryPresets(presets);
        for (const auto& preset : presets)
            if (preset.Name == own.Name) root.preset = preset.Id;
        std::vector<CorvaneParentalControl::ExcludeUrl> urls;
        web.QueryExcludeUrls(teen, 0, 100, urls);
        if (!urls.empty()) root.excludedUrl = urls.front().Id;
        return !root.preset.empty() && root.excludedUrl != 0;
    }));
    return root;
}

// What every read answers root, by key.
std::map<std::string, std::string> Snapshot(const std::vector<Row>& rows,
                                            const std::map<std::string, std::string>& arguments) {
    // Keyed by interface, name and id together: the name makes a failure readable, and the id
    // keeps overloads from overwriting each other. The answer is held as one line of text, so
    // answers of all types compare alike.
    std::map<std::string, std::string> answers;
    for (const Row& row : rows) {
        if (!Reads(row.facts)) continue;
        const std::string key = Key(row.interface, row.id);
        // A read without an entry is called with empty arguments.
        const auto given = arguments.find(key);
        answers[row.interface + "::" + row.method + " (" + std::to_string(row.id) + ")"] = Methods::Line(
            Methods::Call(row.interface, row.id, given == arguments.end() ? std::string() : given->second));
    }
    return answers;
}

// A change that fails on a full disk, queued behind every change asked for before it: once it is told failed, so
// has every one of those that failed.
// A change queued behind the row's, whose failure tells that the row's was tried; or, refused before it was queued
// (the disk holds no room for any write: ask answers false), that nothing the walk queued is on its way.
struct Marker {
    // Ends in ": ", as in "AddExcludePaths: ", so the search by prefix cannot stop at a method
    // whose name merely begins the same way.
    std::string method;
    std::function<bool()> ask;
};

// Whether `change` was queued; false when the service refused it now, for the full disk.
template <class Change>
bool Queued(Change change) {
    try {
        change();
        // Says no more than that the service took the request. Whether the change was made is told
        // later, through ProtectedChangeFailed.
        return true;
    } catch (const RCF::RemoteException& refused) {
        const std::string reason = refused.what();
        // A refusal for any other reason fails the test, since it would not show that the disk is
        // full and the queue therefore empty. Errors that are not the service's own answers are
        // not caught here.
        EXPECT_NE(reason.find(FullDisk), std::string::npos) << "the marker was refused: " << reason;
        return false;
    }
}

// The marker must be another method than the row's. When the row is AddExcludeExtensions itself,
// its own failure would begin like the marker's and be swallowed as the marker, so that one row
// gets AddExcludePaths.
Marker MarkerBeside(const Row& row) {
    if (row.method == "AddExcludeExtensions")
        return {"AddExcludePaths: ",
                [] { return Queued([] { RootClient<Kernel::IRpcIgnoreList>().AddExcludePaths({L"/marker"}); }); }};
    return {"AddExcludeExtensions: ",
            [] { return Queued([] { RootClient<Kernel::IRpcIgnoreList>().AddExcludeExtensions({L"marker"}); }); }};
}

// Runs in a fixed order: mounts, data files, service, root's state, callbacks, first snapshots,
// and only then the filling of the disk. Anything that has to be stored must come before the
// filling.
TEST(FullDataFolderWalk, EveryChangeAnswersAnErrorOrIsToldFailedAndNothingChanges) {
    const std::vector<Row> rows = ReadRows();
    ASSERT_FALSE(rows.empty());
    InPrivateMount(
        [&](const fs::path& watched) {
            const fs::path data = watched / "appdata" / "Tallomir" / "Corvane 11";
            fs::create_directories(data);
            // A size of 96 MB keeps the filling short while leaving room for the service's
            // databases and root's state.
            ASSERT_EQ(::mount("corvane-data", data.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=96m,mode=0755"), 0);
            // Made after the data mount, which would otherwise hide it. Being a separate mount,
            // the log folder is not affected when the data folder is filled.
            fs::create_directories(data / "Logs");
            ASSERT_EQ(
                ::mount("corvane-logs", (data / "Logs").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256m,mode=1777"),
                0);
            WatchedService service(watched, "not used", true);
            PrepareEmailProtection(watched);
            WriteWebProtectionData(watched / "install");
            {
                // Parental control is switched on in the store before the service starts and reads
                // it. The statements work whether or not the table or the option is already there,
                // and the session closes with the block.
                sqlitepp::session web((CorvaneCommon::DataFolder() / "Options" / "WebProtection.db").string());
                web.exec(
                    "CREATE TABLE IF NOT EXISTS parental_control(option_name TEXT PRIMARY KEY, option_value TEXT)");
                web.exec("INSERT OR REPLACE INTO parental_control VALUES('enabled', '1')");
            }
            ASSERT_TRUE(service.Start());
            // The framework has to be up before the first client below is made, and it stays up
            // until the lambda ends.
            const RCF::RcfInitDeinit framework;
            ASSERT_TRUE(MarkPinSetUpCompleted());
            // Start returns before these two parts are ready, and root's state needs both, so each
            // is waited for.
            ASSERT_TRUE(WaitUntil([] { return RootClient<Kernel::IRpcEmailProtection>().Initialized(); }));
            ASSERT_TRUE(WaitUntil([] { return RootClient<Kernel::IRpcWebProtection>().ParentalControlInitialized(); }));
            const RootState root = MakeRootState(service, watched);
            // Stops here when any check in MakeRootState failed: a walk with ids of 0 would be
            // refused for naming nothing rather than for the full disk.
            ASSERT_FALSE(::testing::Test::HasFailure());

            // Connected only now, so that the callbacks of making root's state are not among those
            // recorded.
            Callbacks callbacks;
            callbacks.Start();
            ASSERT_TRUE(callbacks.Recorded());

            const std::map<std::string, std::string> readArguments = ReadArguments(root);
            // The reads are taken twice with nothing asked in between. One that answers
            // differently, such as a running counter, changes by itself and is dropped, as it
            // could not tell whether the walk changed anything.
            std::map<std::string, std::string> before = Snapshot(rows, readArguments);
            const std::map<std::string, std::string> again = Snapshot(rows, readArguments);
            for (const auto& [read, answer] : again)
                if (before[read] != answer) before.erase(read);
            // Keeps the final comparison meaningful: if most reads were dropped or gone, "nothing
            // changed" would hold for want of anything to compare.
            ASSERT_GT(before.size(), 100u) << "the reads that tell whether anything changed";

            CorvaneTestSupport::SmallFileSystem::FillWholly(data / "filler", data);
            // Position of the first failure not yet assigned to a row. Both ways of collecting
            // failures move it on.
            std::size_t failures = 0;

            const std::map<std::string, Cases> arguments = WalkArguments(root);
            // Points into `rows`, which is const and outlives the walk, so the pointers stay
            // valid.
            std::vector<const Row*> order;
            for (const Row& row : rows)
                if (Changes(row.facts) && !NotWalked.count(Key(row.interface, row.id))) order.push_back(&row);
            // The reset last: it would set every other setting back.
            std::stable_partition(order.begin(), order.end(),
                                  [](const Row* row) { return row->interface != "IRpcReset"; });
            for (const Row* row : order) {
                const std::string key = Key(row->interface, row->id);
                const auto given = arguments.find(key);
                // Chosen in this order: arguments given for the row, then both values of a lone
                // switch, then a single call with empty arguments.
                Cases cases = given != arguments.end() ? given->second
                              : TakesOneSwitch(row->interface, row->id)
                                  ? Cases{{"on", {Methods::Encode(true)}}, {"off", {Methods::Encode(false)}}}
                                  : Cases{{"", {std::string()}}};
                // Counted over all cases of the row, since one of them may ask for what is already
                // set and have nothing to store.
                std::size_t refusedCases = 0;
                for (const auto& [name, walked] : cases) {
                    const std::string what =
                        row->interface + "::" + row->method + (name.empty() ? "" : " (" + name + ")");
                    // Noted before the call, so that callbacks sent while it is still being
                    // answered are counted as well.
                    const std::size_t heard = callbacks.Count();
                    const Methods::Answer answer = Methods::Call(row->interface, row->id, walked.arguments);
                    // Asked only after the row's call, so that it stands behind the row's change
                    // in the queue. Its failure then shows that the row's has been tried; asked
                    // earlier, it would show nothing.
                    const Marker marker = MarkerBeside(*row);
                    const std::vector<std::string> told = marker.ask()
                                                              ? callbacks.FailuresUntil(failures, marker.method)
                                                              : callbacks.FailuresSoFar(failures);
                    const auto own = RunCallbacks.find(key);
                    // Any callback heard since the call must be on the general list or on the
                    // row's own. For the reset, SecurityPinChanged passes, while from any other
                    // row the same callback fails the test.
                    for (const std::string& callback : callbacks.Since(heard))
                        EXPECT_TRUE(NoAnnouncement.count(callback) ||
                                    (own != RunCallbacks.end() && own->second.count(callback)))
                            << what << " was announced: " << callback;
                    std::string reason;
                    if (answer.kind == Methods::Answer::Kind::RemoteError) reason = answer.text;
                    // Joins the error answered and the failures told into one text for the check
                    // and the messages, with " | " between them: "a" and "b" give "a | b".
                    for (const std::string& failure : told) reason += (reason.empty() ? "" : " | ") + failure;
                    // These rows must show the opposite: a plain answer and no failure told. They
                    // then skip the count of refusals, which would otherwise demand at least one.
                    if (StoresNothing.count(key)) {
                        EXPECT_EQ(answer.kind, Methods::Answer::Kind::Answered) << what << ": " << answer.text;
                        EXPECT_TRUE(told.empty()) << what << ": " << reason;
                        continue;
                    }
                    const bool refused = answer.kind == Methods::Answer::Kind::RemoteError || !told.empty();
                    // A case that went through is not a failure by itself. With a switch already
                    // on, "on" may have nothing to store while "off" has to be refused; the count
                    // after the loop asks for at least one refusal.
                    if (!refused) continue;
                    ++refusedCases;
                    // A refused change is reported one way only, either as the call's error or
                    // through the callback, so that a program does not show the same failure
                    // twice.
                    EXPECT_TRUE(answer.kind == Methods::Answer::Kind::Answered || told.empty())
                        << what << " answered an error and was told failed too: " << reason;
                    // The reason must end in the full-disk text and have something before it, so
                    // the bare ending is not enough. The size is compared first, which also keeps
                    // the subtraction from going below zero.
                    EXPECT_TRUE(reason.size() > FullDisk.size() &&
                                reason.compare(reason.size() - FullDisk.size(), FullDisk.size(), FullDisk) == 0)
                        << what << ": " << reason;
                }
                if (!StoresNothing.count(key)) {
                    EXPECT_GE(refusedCases, 1u)
                        << row->interface << "::" << row->method << " neither answered an error nor was told failed";
                }
            }

            // Taken while the disk is still full, with the same arguments as the first snapshots,
            // so the ids in them must still find root's entries.
            const std::map<std::string, std::string> after = Snapshot(rows, readArguments);
            // Goes through the reads that were kept, not through all of `after`, so those that
            // vary by themselves are left out here too.
            for (const auto& [read, answer] : before)
                EXPECT_EQ(after.at(read), answer) << read << " reads differently after the walk";
        },
        true, std::chrono::seconds(170));
}

}  // namespace
