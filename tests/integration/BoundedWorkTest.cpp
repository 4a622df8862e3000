// Every remote method whose row takes a long list, called at its bound on the real service run as root: by a program
// of `nobody` where the row lets every user call it, and by root (an administrator) always. Each call answers within
// 2 s, and the work it leaves behind the PIN lock lets a change of root's asked for right after it run within a few
// seconds. The service runs from a copy of the install tree, in a mount and network namespace of the test's own.
// The times each case took are written out (the figures of bench/README.md come from a run of this test).
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "RemoteMethodCall.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceWalk.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace IntegrationTests;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace Methods = IntegrationTests::RemoteMethods;
namespace Rules = CorvaneServiceKernel::MethodRules;
using ScanType = CorvaneCommon::ScanType;

// The path of the program comes from the build as a macro. The same constant decides whether the
// test can run at all (NobodyMayRun) and is the first word of the command line AsNobody builds.
const char* const Client = REMOTE_METHOD_CLIENT;

// What a call may take at most: its answer, and the work it queued behind the PIN lock (what a change asked for right
// after it waits for).
constexpr std::chrono::milliseconds AnswerBound{2000};
// Measured from the moment the answer is in hand until Walk::Settle returns, so the answer's own
// time is not part of it. The quarantine deletion below holds its separate worker to the same
// figure.
constexpr std::chrono::milliseconds QueuedBound{5000};

using Methods::MethodOf;

// One call at a bound.
struct Case {
    // The table below fills these fields by position, so a new field belongs at the end with a
    // default. A row that wants a check after success passes an empty refusal to reach the last
    // field.
    std::string name;
    std::pair<std::string, int> method;
    // Already encoded when the table is built, before the first case runs. Ids a case names must
    // therefore be known by then and cannot come from what an earlier row added.
    std::string arguments;
    bool byNobody;
    // What the answer must be: empty for success, else a text the error holds (a refusal the row declares).
    std::string refusal = {};
    // What must hold once the queued work ran: the call did what it was asked.
    std::function<void()> done = {};
};

// An answer of another kind than Answered gives a value-initialised T, which is 0 for the counts
// read here, instead of decoding a reply that is not there.
template <class T>
T Decoded(const Methods::Answer& answer) {
    T value{};
    if (answer.kind != Methods::Answer::Kind::Answered) return value;
    SF::Archive in(answer.reply.data(), answer.reply.size());
    in& value;
    return value;
}

// The count is the total, with the ids of `first` included and kept in front. Ids(5, 1000000, {7,
// 9}) gives 7, 9, 1000000, 1000001, 1000002. If `first` already holds that many or more, it comes
// back unchanged.
std::vector<std::uint64_t> Ids(std::size_t count, std::uint64_t from, std::vector<std::uint64_t> first = {}) {
    std::vector<std::uint64_t> ids = std::move(first);
    for (std::uint64_t id = from; ids.size() < count; ++id) ids.push_back(id);
    return ids;
}

// The length is set in characters, which equals bytes in UTF-8 only because prefix, digits and
// filler are ASCII. Padded(L"ext", 7, 64) is "ext7-" followed by 59 times x. Since resize also
// cuts, the length must leave room for prefix and index, or texts of different indexes could
// become equal.
std::wstring Padded(const std::wstring& prefix, std::size_t index, std::size_t bytes) {
    std::wstring text = prefix + std::to_wstring(index) + L"-";
    text.resize(bytes, L'x');
    return text;
}

// The index inside each text keeps the entries distinct, so a list that drops duplicates would
// still end up with the full count the cases expect.
std::vector<std::wstring> Texts(std::size_t count, const std::wstring& prefix, std::size_t bytes) {
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < count; ++i) texts.push_back(Padded(prefix, i, bytes));
    return texts;
}

// Record ids in the quarantine's form, none of them stored.
std::vector<std::wstring> UnknownRecordIds(std::size_t count) {
    std::vector<std::wstring> ids;
    for (std::size_t i = 0; i < count; ++i) {
        char text[64];
        // The index becomes the last group as twelve hex digits: 255 ends in 0000000000ff. The
        // text is 36 characters long, well within the buffer, and differs for each index.
        std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012zx", i);
        ids.push_back(StringHelper::ToWide(text));
    }
    return ids;
}

struct Timed {
    Methods::Answer answer;
    std::chrono::microseconds took{0};
};

// Nobody's calls, made by the walk's program from files nobody may read.
std::vector<Timed> AsNobody(const std::vector<const Case*>& cases, const fs::path& folder) {
    // The command line is the program, --timed, and then three words per case: the two halves of
    // the method and an @ with the path of a file. The arguments go through files because Linux
    // limits a single command line word to 128 KiB, and a thousand paths of 1000 characters are
    // far beyond that.
    std::vector<std::string> words = {Client, "--timed"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const fs::path file = folder / ("arguments-" + std::to_string(i));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program that reads the file starts. The files are numbered per call of
        // AsNobody, so the next call overwrites arguments-0.
        std::ofstream(file.string()) << Methods::Hex(cases[i]->arguments);
        ::chmod(file.c_str(), 0644);
        words.push_back(cases[i]->method.first);
        words.push_back(std::to_string(cases[i]->method.second));
        words.push_back("@" + file.string());
    }
    std::string output;
    EXPECT_EQ(RunProgramAsNobody(words, &output), 0);
    std::vector<Timed> answers;
    std::istringstream in(output);
    // One line per call, in the order of the cases: the microseconds, a space, then the answer in
    // the form FromLine reads. Only the first space splits, so the answer may hold more of them. A
    // line that does not begin with a number makes stoll throw.
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        Timed timed;
        timed.took = std::chrono::microseconds(std::stoll(line.substr(0, space)));
        timed.answer = Methods::FromLine(line.substr(space + 1));
        answers.push_back(timed);
    }
    EXPECT_EQ(answers.size(), cases.size());
    // Callers take front() without looking. The resize gives them an element even when the program
    // printed nothing, while the expectation above has already recorded the failure.
    answers.resize(cases.size());
    return answers;
}

// Made from the test process itself, which has to be root for the test not to be skipped. Call
// reports the duration through its last argument, as the nobody program prints its own, so neither
// figure is taken around this helper.
Timed AsRoot(const Case& call) {
    Timed timed;
    std::int64_t microseconds = 0;
    timed.answer = Methods::Call(call.method.first, call.method.second, call.arguments, &microseconds);
    timed.took = std::chrono::microseconds(microseconds);
    return timed;
}

// Three digits after the point, rounded: 1234567 microseconds read "1.235 s".
std::string Seconds(std::chrono::microseconds time) {
    std::ostringstream text;
    text.precision(3);
    text << std::fixed << time.count() / 1e6 << " s";
    return text.str();
}

// Expects the call to have been settled already, because `done` looks at what the queued work
// left. The checks are expectations and not assertions, so a call that is too slow still has its
// answer and its effect checked. Both bounds are inclusive.
void Check(const Case& call, const Timed& timed, std::chrono::microseconds queued) {
    using Kind = Methods::Answer::Kind;
    const std::string what = call.name + (call.byNobody ? " by nobody" : " by root");
    std::cout << "[ bound ] " << what << ": answered in " << Seconds(timed.took) << ", queued work done in "
              << Seconds(queued) << std::endl;
    if (call.refusal.empty()) {
        EXPECT_EQ(timed.answer.kind, Kind::Answered) << what << ": " << timed.answer.text;
    } else {
        // A refusal has to arrive as a RemoteError whose text contains the expected words; the
        // rest of the message may vary.
        EXPECT_EQ(timed.answer.kind, Kind::RemoteError) << what;
        EXPECT_NE(timed.answer.text.find(call.refusal), std::string::npos) << what << ": " << timed.answer.text;
    }
    EXPECT_LE(timed.took, AnswerBound) << what << " took " << Seconds(timed.took) << " to answer";
    EXPECT_LE(queued, QueuedBound) << what << " held the PIN lock's worker for " << Seconds(queued);
    if (call.done) call.done();
}

TEST(BoundedWork, EveryListAtItsBoundIsAnsweredWithinTwoSecondsAndLeavesThePinLockFree) {
    if (!NobodyMayRun(Client)) GTEST_SKIP() << "needs root and a user nobody who can run " << Client;
    InPrivateMount(
        [&](const fs::path& watched) {
            WatchedService service(watched, "not used", true);
            Walk::PrepareModules(watched);
            // An assertion in here leaves the lambda, not the test function. Nothing follows
            // InPrivateMount in the test, so that ends the test's work too.
            ASSERT_TRUE(service.Start());
            // RCF has to be initialised before a client is made and shut down after the last one
            // is gone. Locals are destroyed in reverse order, so this has to stay above the
            // clients declared below.
            const RCF::RcfInitDeinit framework;
            ASSERT_TRUE(MarkPinSetUpCompleted());
            ASSERT_TRUE(Walk::RootClient<Kernel::IRpcEmailProtection>().Initialized());
            ASSERT_TRUE(Walk::RootClient<Kernel::IRpcWebProtection>().ParentalControlInitialized());
            const fs::path nobodys = watched / "nb";
            fs::create_directories(nobodys);
            const struct passwd* account = ::getpwnam("nobody");
            // The && stops at a missing account, so a null entry fails the assertion and is not
            // dereferenced.
            ASSERT_TRUE(account && ::chown(nobodys.c_str(), account->pw_uid, account->pw_gid) == 0);

            using Email = Kernel::IRpcEmailProtection::Method;
            using Scanner = Kernel::IRpcScanner::Method;
            using Quarantine = Kernel::IRpcQuarantine::Method;
            using IgnoreList = Kernel::IRpcIgnoreList::Method;
            using Web = Kernel::IRpcWebProtection::Method;
            using Firewall = Kernel::IRpcNetworkProtection::Method;
            // The web protection cases all pass this id, so the addresses one row adds are the
            // ones its check counts and the next row deletes.
            const std::wstring teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
            // Lists that name entries by id are tried at IdItems, lists of new entries at
            // ListItems, both read from the service's own rules. The figures in the case names and
            // in the quota message are plain text and have to be changed by hand if a bound moves.
            const std::size_t ids = Rules::IdItems, items = Rules::ListItems;

            // The lists the deletions name: a user's scan list and the shared one full to their quota, root's
            // exclusions, and a thousand entries of every other list the service keeps.
            const std::vector<std::wstring> ownPaths = Texts(items, L"/nonexistent/nobody/", 1000);
            Kernel::Profile profile;
            profile.AdapterName = "lo";
            for (std::size_t i = 0; i < items; ++i) {
                Kernel::Zone zone;
                zone.Network.Ip = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
                profile.Zones.push_back(zone);
            }
            Kernel::Rule rule;
            rule.Action = CorvaneNetworkProtection::Action::Deny;
            rule.Process.Path = L"/nonexistent/program";
            for (std::size_t i = 0; i < items; ++i) {
                Kernel::Network network;
                network.Ip = "10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
                rule.RemoteNetworks.push_back(network);
                // Each range is a single port, i + 1 at both ends, which gives distinct entries
                // and leaves out port 0.
                rule.LocalPorts.push_back({static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 1)});
                rule.RemotePorts.push_back({static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 1)});
            }
            Kernel::CategoryMap categories;
            // Each index is a key of its own, so the map really reaches the bound; even numbers
            // are set to true and odd ones to false.
            for (std::size_t i = 0; i < ids; ++i)
                categories[static_cast<CorvaneParentalControl::Category::Enum>(i)] = i % 2 == 0;

            // Root's entries the deletions name among ids of nothing: a quarantined file with its on-access
            // record, and a sender; nobody's own sender.
            const fs::path privateFolder = watched / "root-private";
            fs::create_directories(privateFolder);
            ::chmod(privateFolder.c_str(), 0700);
            CorvaneTestSupport::WriteFile(privateFolder / "detected.com", service.Eicar());
            auto quarantine = Walk::RootClient<Kernel::IRpcQuarantine>();
            auto history = Walk::RootClient<Kernel::IRpcRealTimeProtectionHistory>();
            // With the start's own probe, two of each.
            std::vector<std::wstring> records;
            std::vector<std::int32_t> historyRecords;
            // Polled because the detection happens after the write, on the service's side. Up to
            // ten records are asked for though two are expected, so a surplus one breaks the match
            // instead of being cut off. The ids found here go into the deletions below, hence the
            // assertion.
            ASSERT_TRUE(WaitUntil([&] {
                std::vector<Kernel::QuarantineRecord> quarantined;
                quarantine.QueryRecords(0, 10, quarantined);
                std::vector<CorvaneRealTimeProtectionHistory::Record> detections;
                history.QueryRecords(0, 10, detections);
                // The predicate runs many times and both lists live outside it; without clearing,
                // the ids of earlier rounds would pile up and the count of two could be missed.
                records.clear();
                historyRecords.clear();
                for (const auto& found : quarantined) records.push_back(found.Id);
                for (const auto& found : detections) historyRecords.push_back(found.Id);
                return records.size() == 2 && historyRecords.size() == 2;
            })) << "root's file was not quarantined on access";
            auto email = Walk::RootClient<Kernel::IRpcEmailProtection>();
            // Polls until the address is listed and returns its id, or 0 if it does not appear in
            // time. The outcome of the wait is not checked here; the two assertions further down
            // catch the 0.
            const auto senderOf = [&](const std::wstring& address) {
                std::uint64_t id = 0;
                WaitUntil([&] {
                    std::vector<Kernel::WhiteListElement> elements;
                    email.QueryWhiteList(0, 100, elements);
                    for (const auto& element : elements)
                        if (element.Email == address) id = element.Id;
                    return id != 0;
                });
                return id;
            };
            Kernel::WhiteListElement sender;
            sender.Email = L"root@corp.example";
            email.AddToWhiteList(sender);
            const std::uint64_t rootsSender = senderOf(sender.Email);
            // The object is used again with another address, which is possible because the id of
            // root's sender has been looked up already. Encode takes the bytes now, for a call
            // made as nobody, so that the entry is nobody's own.
            sender.Email = L"nobody@nb.example";
            const Case addOwn{"AddToWhiteList", MethodOf<Email::AddToWhiteList>(), Methods::Encode(sender), true};
            EXPECT_EQ(AsNobody({&addOwn}, nobodys).front().answer.kind, Methods::Answer::Kind::Answered);
            const std::uint64_t nobodysSender = senderOf(sender.Email);
            ASSERT_NE(rootsSender, 0u);
            ASSERT_NE(nobodysSender, 0u);

            // Asked through nobody's program because the custom list belongs to the user who
            // calls: root asking the same would be told about root's list. The quick list is
            // shared and is counted by root directly.
            const auto nobodysCount = [&](ScanType::Enum type) {
                const Case count{"ScanPathsCount", MethodOf<Scanner::ScanPathsCount>(), Methods::Encode(type), true};
                return Decoded<std::uint64_t>(AsNobody({&count}, nobodys).front().answer);
            };
            auto scanner = Walk::RootClient<Kernel::IRpcScanner>();
            auto exclusions = Walk::RootClient<Kernel::IRpcIgnoreList>();
            auto web = Walk::RootClient<Kernel::IRpcWebProtection>();
            const auto senders = [&] {
                std::vector<std::uint64_t> listed;
                std::vector<Kernel::WhiteListElement> elements;
                email.QueryWhiteList(0, 100, elements);
                for (const auto& element : elements) listed.push_back(element.Id);
                return listed;
            };

            // The rows run in this order and build on each other: one fills a list, the next meets
            // the full quota, a later one empties it. Ids from 1 up cover the entries just added,
            // ids from 1000000 up are meant to match nothing. The refused removal has no check of
            // its own, but the row after it expects root's sender to be listed still.
            const std::vector<Case> cases = {
                {"AddScanPaths (custom, 1000 paths)", MethodOf<Scanner::AddScanPaths>(),
                 Methods::Encode(ScanType::Custom, ownPaths), true, "",
                 [&] { EXPECT_EQ(nobodysCount(ScanType::Custom), items); }},
                {"AddScanPaths (custom, one past the quota)", MethodOf<Scanner::AddScanPaths>(),
                 Methods::Encode(ScanType::Custom, std::vector<std::wstring>{L"/nonexistent/one-more"}), true,
                 "OwnScanPaths would hold more than 1000 entries"},
                {"AddScanPaths (quick, 1000 paths)", MethodOf<Scanner::AddScanPaths>(),
                 Methods::Encode(ScanType::Quick, ownPaths), false, "",
                 [&] { EXPECT_EQ(scanner.ScanPathsCount(ScanType::Quick), items); }},
                {"DeleteScanPaths (custom, 100000 ids)", MethodOf<Scanner::DeleteScanPaths>(),
                 Methods::Encode(ScanType::Custom, Ids(ids, 1)), true, "",
                 [&] { EXPECT_EQ(nobodysCount(ScanType::Custom), 0u); }},
                {"DeleteScanPaths (quick, 100000 ids)", MethodOf<Scanner::DeleteScanPaths>(),
                 Methods::Encode(ScanType::Quick, Ids(ids, 1)), false, "",
                 [&] { EXPECT_EQ(scanner.ScanPathsCount(ScanType::Quick), 0u); }},
                {"RemoveFromWhiteList (100000 ids, root's among them)", MethodOf<Email::RemoveFromWhiteList>(),
                 Methods::Encode(Ids(ids, 1000000, {nobodysSender, rootsSender})), true, "needs an administrator"},
                {"RemoveFromWhiteList (100000 ids)", MethodOf<Email::RemoveFromWhiteList>(),
                 Methods::Encode(Ids(ids, 1000000, {nobodysSender})), true, "",
                 [&] { EXPECT_EQ(senders(), std::vector<std::uint64_t>{rootsSender}); }},
                {"RemoveFromWhiteList (100000 ids)", MethodOf<Email::RemoveFromWhiteList>(),
                 Methods::Encode(Ids(ids, 1000000, {rootsSender})), false, "", [&] { EXPECT_TRUE(senders().empty()); }},
                {"DeleteRecords (quarantine, 100000 ids)", MethodOf<Quarantine::DeleteRecords>(),
                 Methods::Encode(UnknownRecordIds(ids)), true},
                {"DeleteRecords (quarantine, 100000 ids)", MethodOf<Quarantine::DeleteRecords>(), Methods::Encode([&] {
                     // Two places are kept free for the real records, so the list is exactly at
                     // the bound, and they come last, behind all the unknown ids.
                     std::vector<std::wstring> named = UnknownRecordIds(ids - records.size());
                     named.insert(named.end(), records.begin(), records.end());
                     return named;
                 }()),
                 false, "",
                 [&] {
                     // The quarantine deletes on a worker of its own: its records go within the same bound.
                     const auto start = std::chrono::steady_clock::now();
                     EXPECT_TRUE(WaitUntil([&] {
                         std::vector<Kernel::QuarantineRecord> left;
                         quarantine.QueryRecords(0, 10, left);
                         return left.empty();
                     }));
                     // This time starts after Walk::Settle has returned and is not part of the
                     // figures Check has printed.
                     EXPECT_LE(std::chrono::steady_clock::now() - start, QueuedBound);
                 }},
                {"RestoreRecords (1000 pairs)", MethodOf<Quarantine::RestoreRecords>(), Methods::Encode([&] {
                     Kernel::QuarantineRestoreRequests requests;
                     // The bound here is ListItems, as each entry is a pair and not a bare id. All
                     // pairs share one destination, which does not matter since no id is stored
                     // and the call is to be refused.
                     for (const std::wstring& id : UnknownRecordIds(items))
                         requests.emplace_back(id, StringHelper::ToWide((nobodys / "restored").string()));
                     return requests;
                 }()),
                 true, "No such quarantine record"},
                {"AddExcludePaths (1000 paths of 4096 bytes)", MethodOf<IgnoreList::AddExcludePaths>(),
                 Methods::Encode(Texts(items, L"/nonexistent/excluded/", Rules::PathBytes)), false, "",
                 [&] { EXPECT_EQ(exclusions.ExcludePathsCount(), items); }},
                {"DeleteExcludePaths (100000 ids)", MethodOf<IgnoreList::DeleteExcludePaths>(),
                 Methods::Encode(Ids(ids, 1)), false, "", [&] { EXPECT_EQ(exclusions.ExcludePathsCount(), 0u); }},
                {"AddExcludeExtensions (1000)", MethodOf<IgnoreList::AddExcludeExtensions>(),
                 Methods::Encode(Texts(items, L"ext", 64)), false, "",
                 [&] { EXPECT_EQ(exclusions.ExcludeExtensionsCount(), items); }},
                {"DeleteExcludeExtensions (100000 ids)", MethodOf<IgnoreList::DeleteExcludeExtensions>(),
                 Methods::Encode(Ids(ids, 1)), false, "", [&] { EXPECT_EQ(exclusions.ExcludeExtensionsCount(), 0u); }},
                {"DeleteRecords (on-access history, 100000 ids)",
                 MethodOf<Kernel::IRpcRealTimeProtectionHistory::Method::DeleteRecords>(), Methods::Encode([&] {
                     std::vector<std::int32_t> named = historyRecords;
                     // Like Ids, but for the 32-bit ids of this history: the real records first,
                     // then numbers from 1000000 until the bound is reached.
                     for (std::int32_t id = 1000000; named.size() < ids; ++id) named.push_back(id);
                     return named;
                 }()),
                 false, "", [&] { EXPECT_EQ(history.TotalRecordsCount(), 0u); }},
                {"DeleteReports (100000 ids)", MethodOf<Kernel::IRpcScannerHistory::Method::DeleteReports>(),
                 Methods::Encode(Ids(ids, 1)), false},
                {"UpdatePresetCategories (100000 categories)", MethodOf<Web::UpdatePresetCategories>(),
                 Methods::Encode(teen, categories), false},
                {"AddExcludeUrls (1000 addresses of 2048 bytes)", MethodOf<Web::AddExcludeUrls>(),
                 Methods::Encode(teen, Texts(items, L"http://walk.example/", Rules::AddressBytes)), false, "",
                 [&] { EXPECT_EQ(web.ExcludeUrlsCount(teen), items); }},
                {"DeleteExcludeUrls (100000 ids)", MethodOf<Web::DeleteExcludeUrls>(),
                 Methods::Encode(teen, Ids(ids, 1)), false, "", [&] { EXPECT_EQ(web.ExcludeUrlsCount(teen), 0u); }},
                {"SetProfile (1000 zones)", MethodOf<Firewall::SetProfile>(), Methods::Encode(profile), false},
                {"AddRule (1000 networks and port ranges)", MethodOf<Firewall::AddRule>(), Methods::Encode(rule),
                 false},
                {"EditRule (1000 networks and port ranges)", MethodOf<Firewall::EditRule>(),
                 Methods::Encode(std::int32_t{0}, rule), false},
            };
            for (const Case& call : cases) {
                // The checks in `done` and in AsNobody do not name the case; the trace adds it to
                // their failures.
                SCOPED_TRACE(call.name);
                const Timed timed = call.byNobody ? AsNobody({&call}, nobodys).front() : AsRoot(call);
                // Taken only once the answer is there, so the two printed times do not overlap.
                const auto start = std::chrono::steady_clock::now();
                // An assertion, because later rows rely on the state this one leaves and would
                // fail for the wrong reason if its work were still under way.
                ASSERT_TRUE(Walk::Settle()) << call.name;
                Check(call, timed,
                      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
            }
        },
        true, std::chrono::seconds(170));
}

}  // namespace
