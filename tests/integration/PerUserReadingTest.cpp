// What a user outside the administrators' group is shown of other users' files and entries, through the real service
// run as root from a copy of the install tree, in a file system watched in a mount namespace of the test's own: the
// quarantine's records, real-time protection's history and its callbacks, and the e-mail safe list, read and changed
// by a program of `nobody`; the same program with nobody's group as the administrators' group sees everything. And a
// file name with a line end in it stays within one line of the service's log.
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace IntegrationTests;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace History = CorvaneRealTimeProtectionHistory;

const char* const TestClient = SCANNING_TEST_CLIENT;

std::string Text(const std::wstring& text) { return StringHelper::ToNarrow(text); }

template <class Interface>
Kernel::RcfClient<Interface> RootClient() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

// What the test client run as nobody was shown for one reading command: its lines but the last, and the count the
// last one gives.
struct Shown {
    std::vector<std::string> lines;
    std::optional<std::uint64_t> count;

    bool Names(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

Shown NobodyReads(const std::vector<std::string>& command) {
    std::vector<std::string> words = {TestClient};
    words.insert(words.end(), command.begin(), command.end());
    std::string output;
    Shown shown;
    const int status = RunProgramAsNobody(words, &output);
    EXPECT_EQ(status, 0) << command[0] << " " << command[1];
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("count ", 0) == 0)
            shown.count = std::stoull(line.substr(6));
        else
            shown.lines.push_back(line);
    }
    EXPECT_TRUE(shown.count) << output;
    return shown;
}

int NobodyRuns(std::vector<std::string> command) {
    command.insert(command.begin(), TestClient);
    return RunProgramAsNobody(command);
}

// Writes `bytes` as nobody itself, so the file is nobody's as any file of its own would be.
void WriteAsNobody(const fs::path& file, const std::string& bytes) {
    ASSERT_EQ(RunProgramAsNobody({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", bytes, file.string()}), 0)
        << file;
}

// What root's own program is shown: the paths of the quarantine's records and of the history's detections.
std::vector<std::string> QuarantinedPaths() {
    std::vector<Kernel::QuarantineRecord> records;
    RootClient<Kernel::IRpcQuarantine>().QueryRecords(0, 1000, records);
    std::vector<std::string> paths;
    for (const Kernel::QuarantineRecord& record : records) paths.push_back(Text(record.Path));
    return paths;
}

// The history's detections as root is shown them: path to detail id.
std::vector<std::pair<std::string, std::int32_t>> DetectedPaths() {
    auto history = RootClient<Kernel::IRpcRealTimeProtectionHistory>();
    std::vector<History::Record> records;
    history.QueryRecords(0, 1000, records);
    std::vector<std::pair<std::string, std::int32_t>> paths;
    for (const History::Record& record : records) {
        History::RTPInfectedObject object;
        if (record.Type == History::RecordType::RTPInfectedObject && history.QueryObject(record.ObjectId, object))
            paths.emplace_back(Text(object.ObjectPath), record.ObjectId);
    }
    return paths;
}

bool Holds(const std::vector<std::string>& paths, const fs::path& file) {
    return std::find(paths.begin(), paths.end(), file.string()) != paths.end();
}

std::optional<std::int32_t> DetailOf(const fs::path& file) {
    for (const auto& [path, id] : DetectedPaths())
        if (path == file.string()) return id;
    return std::nullopt;
}

// The safe list as root is shown it: e-mail to id.
std::vector<std::pair<std::string, std::uint64_t>> SafeList() {
    std::vector<Kernel::WhiteListElement> elements;
    RootClient<Kernel::IRpcEmailProtection>().QueryWhiteList(0, 1000, elements);
    std::vector<std::pair<std::string, std::uint64_t>> listed;
    for (const Kernel::WhiteListElement& element : elements) listed.emplace_back(Text(element.Email), element.Id);
    return listed;
}

std::optional<std::uint64_t> SafeListId(const std::string& email) {
    for (const auto& [listed, id] : SafeList())
        if (listed == email) return id;
    return std::nullopt;
}

void RootAddsToSafeList(const std::string& email) {
    Kernel::WhiteListElement element;
    element.Email = StringHelper::ToWide(email);
    RootClient<Kernel::IRpcEmailProtection>().AddToWhiteList(element);
    ASSERT_TRUE(WaitUntil([&] { return SafeListId(email).has_value(); })) << email;
}

// A folder of root's that no one else may enter, and a folder of nobody's own, in the watched file system.
struct Folders {
    explicit Folders(const fs::path& watched) : root(watched / "rootpriv"), nobody(watched / "nb") {
        fs::create_directories(root);
        ::chmod(root.c_str(), 0700);
        fs::create_directories(nobody);
        const struct passwd* account = ::getpwnam("nobody");
        EXPECT_TRUE(account && ::chown(nobody.c_str(), account->pw_uid, account->pw_gid) == 0);
        ::chmod(nobody.c_str(), 0755);
    }
    fs::path root;
    fs::path nobody;
};

TEST(PerUserReading, ReadingIsPerUserForOthersFilesAndEntriesAndWholeForAnAdministrator) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    InPrivateMount(
        [](const fs::path& watched) {
            // The scan's clean file below is logged at the debug level only.
            const CorvaneTestSupport::ScopedEnvironment debug("CORVANE_LOG_LEVEL", "Debug");
            WatchedService service(watched, "not used", true);
            const std::string& eicar = service.Eicar();
            const Folders folders(watched);
            PrepareEmailProtection(watched);
            ASSERT_TRUE(service.Start());
            const RCF::RcfInitDeinit framework;
            ASSERT_TRUE(RootClient<Kernel::IRpcEmailProtection>().Initialized());

            // nobody's program listens from before any of the detections and safe-list changes below.
            std::optional<NobodyProgram> listener(std::in_place, TestClient,
                                                  std::vector<std::string>{"reading-listen"});
            ASSERT_TRUE(listener->received.WaitFor("ready"));

            // Root's file in root's folder, then one of nobody's own: both detected on access and quarantined.
            const fs::path secret = folders.root / "root-onaccess-secret.com";
            CorvaneTestSupport::WriteFile(secret, eicar);
            const fs::path own = folders.nobody / "own.com";
            WriteAsNobody(own, eicar);
            ASSERT_TRUE(WaitUntil([&] {
                const std::vector<std::string> quarantined = QuarantinedPaths();
                return Holds(quarantined, secret) && Holds(quarantined, own) && DetailOf(secret) && DetailOf(own);
            }));
            const std::int32_t secretDetail = *DetailOf(secret);
            const std::int32_t ownDetail = *DetailOf(own);
            ASSERT_TRUE(listener->received.WaitFor("rtp ThreatQuarantined " + own.string()));
            ASSERT_TRUE(listener->received.WaitFor("history RecordAdded " + std::to_string(ownDetail)));

            // The quarantine: nobody's own record, never root's, and a count of what nobody is shown.
            const Shown quarantine = NobodyReads({"reading", "quarantine"});
            EXPECT_TRUE(quarantine.Names(own.string()));
            EXPECT_FALSE(quarantine.Names("root-onaccess-secret"));
            EXPECT_EQ(quarantine.count, quarantine.lines.size());
            // A quarantined file has left its path: root's records (the secret, and the start's probe in a folder
            // nobody may
            // list) are root's alone.
            EXPECT_EQ(quarantine.lines.size(), 1u);
            EXPECT_GT(QuarantinedPaths().size(), quarantine.lines.size());

            // The history: likewise, and root's detail asked for by its id is not there for nobody.
            const Shown history = NobodyReads({"reading", "realtime-history"});
            EXPECT_TRUE(history.Names(own.string()));
            EXPECT_FALSE(history.Names("root-onaccess-secret"));
            EXPECT_EQ(history.count, history.lines.size());
            EXPECT_EQ(RootClient<Kernel::IRpcRealTimeProtectionHistory>().TotalRecordsCount(),
                      history.lines.size() + 1);
            EXPECT_EQ(NobodyReads({"reading", "realtime-object", std::to_string(secretDetail)}).count, 0u);
            EXPECT_EQ(NobodyReads({"reading", "realtime-object", std::to_string(ownDetail)}).count, 1u);

            // The safe list: root's two senders are not shown to nobody, nor changed or removed by it; its own is.
            RootAddsToSafeList("friend@corp.example");
            RootAddsToSafeList("boss@corp.example");
            const std::uint64_t friendId = *SafeListId("friend@corp.example");
            Shown safeList = NobodyReads({"reading", "safe-list"});
            EXPECT_TRUE(safeList.lines.empty());
            EXPECT_EQ(safeList.count, 0u);
            ASSERT_EQ(NobodyRuns({"safe-list", "Add", "mine@nb.example"}), 0);
            ASSERT_TRUE(WaitUntil([] { return SafeListId("mine@nb.example").has_value(); }));
            const std::uint64_t mineId = *SafeListId("mine@nb.example");
            safeList = NobodyReads({"reading", "safe-list"});
            EXPECT_EQ(safeList.lines,
                      std::vector<std::string>{"element " + std::to_string(mineId) + "|mine@nb.example"});
            EXPECT_EQ(safeList.count, 1u);
            EXPECT_EQ(NobodyReads({"reading", "safe-list-element", std::to_string(friendId)}).count, 0u);
            EXPECT_EQ(NobodyReads({"reading", "safe-list-has", "friend@corp.example"}).count, 0u);
            EXPECT_EQ(NobodyReads({"reading", "safe-list-has", "mine@nb.example"}).count, 1u);
            EXPECT_EQ(NobodyRuns({"safe-list", "Remove", std::to_string(friendId)}), RCF::RcfError_AccessDenied);
            EXPECT_EQ(NobodyRuns({"safe-list", "Update", std::to_string(friendId), "nobody@nb.example"}),
                      RCF::RcfError_AccessDenied);
            EXPECT_EQ(NobodyRuns({"safe-list", "Update", std::to_string(mineId), "mine2@nb.example"}), 0);
            ASSERT_TRUE(WaitUntil([] { return SafeListId("mine2@nb.example").has_value(); }));
            EXPECT_EQ(SafeList().size(), 3u) << "root's senders are all there";
            EXPECT_EQ(SafeListId("friend@corp.example"), friendId);
            ASSERT_EQ(NobodyRuns({"safe-list", "Remove", std::to_string(mineId)}), 0);
            EXPECT_TRUE(WaitUntil([] { return SafeList().size() == 2; }));

            // A file name with a line end, scanned at nobody's request: one line of the log, the name escaped in it.
            const fs::path forged = folders.nobody / "a\nb.com";
            WriteAsNobody(forged, "plain text");
            EXPECT_EQ(NobodyRuns({"scan", "Custom", forged.string()}), 0);
            const auto logged = [&] {
                std::vector<std::wstring> lines;
                for (const auto& entry : ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", service.Pid()))
                    if (entry.message.find(L"b.com") != std::wstring::npos) lines.push_back(entry.message);
                return lines;
            };
            ASSERT_TRUE(WaitUntil([&] {
                const std::vector<std::wstring> lines = logged();
                return std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
                    return line.find(L"-->") != std::wstring::npos && line.find(L"/nb/a\\nb.com") != std::wstring::npos;
                });
            }));
            for (const std::wstring& line : logged()) {
                // A line of its own within an entry is read back as part of the entry before it, after a line end.
                EXPECT_EQ(line.find(L'\n'), std::wstring::npos) << Text(line);
                EXPECT_NE(line.find(L"a\\nb.com"), std::wstring::npos) << Text(line);
            }

            // None of the callbacks nobody's program got named root's file or root's entries.
            listener->End();
            for (const std::string& line : listener->received.Lines()) {
                EXPECT_EQ(line.find("root-onaccess-secret"), std::string::npos) << line;
                EXPECT_NE(line, "history RecordAdded " + std::to_string(secretDetail));
                EXPECT_NE(line, "email WhiteListElementAdded " + std::to_string(friendId));
            }
            const std::vector<std::string> heard = listener->received.Lines();
            EXPECT_NE(std::find(heard.begin(), heard.end(), "email WhiteListElementAdded " + std::to_string(mineId)),
                      heard.end());
            listener.reset();

            // The control: with nobody's own group as the administrators' group, the same program sees everything.
            service.Stop();
            const std::string nogroup = NobodysGroupName();
            ASSERT_FALSE(nogroup.empty());
            const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP", nogroup);
            ASSERT_TRUE(service.Start());
            listener.emplace(TestClient, std::vector<std::string>{"reading-listen"});
            ASSERT_TRUE(listener->received.WaitFor("ready"));
            const fs::path second = folders.root / "second-secret.com";
            CorvaneTestSupport::WriteFile(second, eicar);
            EXPECT_TRUE(listener->received.WaitFor("rtp ThreatQuarantined " + second.string()));
            ASSERT_TRUE(WaitUntil([&] { return DetailOf(second).has_value(); }));
            EXPECT_TRUE(listener->received.WaitFor("history RecordAdded " + std::to_string(*DetailOf(second))));
            const Shown all = NobodyReads({"reading", "quarantine"});
            EXPECT_TRUE(all.Names(secret.string()));
            EXPECT_EQ(all.count, QuarantinedPaths().size());
            const Shown allHistory = NobodyReads({"reading", "realtime-history"});
            EXPECT_TRUE(allHistory.Names(secret.string()));
            EXPECT_EQ(allHistory.count, RootClient<Kernel::IRpcRealTimeProtectionHistory>().TotalRecordsCount());
            EXPECT_EQ(NobodyReads({"reading", "realtime-object", std::to_string(secretDetail)}).count, 1u);
            safeList = NobodyReads({"reading", "safe-list"});
            EXPECT_TRUE(safeList.Names("friend@corp.example"));
            EXPECT_EQ(safeList.count, 2u);
            EXPECT_EQ(NobodyRuns({"safe-list", "Remove", std::to_string(friendId)}), 0);
            EXPECT_TRUE(WaitUntil([] { return !SafeListId("friend@corp.example"); }));
            listener->End();
        },
        false, std::chrono::seconds(170));
}

}  // namespace
