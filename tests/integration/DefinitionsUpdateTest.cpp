// The definitions update through the real service: the updater module downloads from the loopback definitions
// server in this process, the kernel creates or reloads the anti-malware engine from the new folder, and the
// scans go through it. The service is started from a copy of the install tree without any definitions.
#include "CallbackRecorded.h"
#include "ConsoleRun.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneTestSupport/Wait.h"
#include "DefinitionsServer.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "SigningAuthority.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
using CorvaneCommon::DefinitionsLocationType;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::chrono::seconds Patience(120);

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file.string(), std::ios::binary | std::ios::trunc) << bytes;
}

// The updater's callbacks as they arrived.
class UpdaterEvents {
  public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    // Waits for the end of the run the caller started and returns its callbacks; the list is then cleared. A run's
    // callbacks begin with its Started, or are a lone Busy when the start was refused: what came before them is the
    // end of an earlier run (the service's own, whose last callback reaches a connection recorded as it ended).
    std::vector<std::string> WaitForEnd() {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto begin = [this] {
            return std::find_if(events_.begin(), events_.end(), [](const std::string& event) {
                return event == "Busy" || event.rfind("Started", 0) == 0;
            });
        };
        changed_.wait_for(lock, Patience, [&] {
            const auto first = begin();
            if (first == events_.end()) return false;
            const std::string& last = events_.back();
            return *first == "Busy" || last == "Done" || last == "Failed" || last == "Stopped";
        });
        const auto first = begin();
        std::vector<std::string> events;
        if (first != events_.end() && *first == "Busy")
            events = {"Busy"};
        else
            events.assign(first, events_.end());
        events_.clear();
        return events;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }
    // Waits until the updater either began downloading or refused as busy; true for the download.
    bool WaitForDownloadOrBusy() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, Patience, [&] {
            return std::find(events_.begin(), events_.end(), "Downloading") != events_.end() ||
                   std::find(events_.begin(), events_.end(), "Busy") != events_.end();
        });
        return std::find(events_.begin(), events_.end(), "Downloading") != events_.end();
    }
    bool WaitFor(const std::string& event) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience,
                                 [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// Repeated Downloading callbacks count once, so that runs compare as sequences of phases.
std::vector<std::string> Phases(const std::vector<std::string>& events) {
    std::vector<std::string> phases;
    for (const std::string& event : events)
        if (phases.empty() || phases.back() != event) phases.push_back(event);
    return phases;
}

// The program's updater connection with its callbacks, once the service has recorded them (`recorded`): it
// records the connection after its answer, and an update started before would tell its start to no one.
struct Updater {
    explicit Updater(UpdaterEvents& events)
        : client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcDefinitionsUpdater>())),
          callbackServer(RCF::Win32NamedPipeEndpoint()) {
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::NoUpdate>([&events] { events.Add("NoUpdate"); });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::Started>(
            [&events](CorvaneDefinitionsUpdater::Mode::Enum mode) { events.Add("Started " + std::to_string(mode)); });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::Busy>([&events] { events.Add("Busy"); });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::Stopped>([&events] { events.Add("Stopped"); });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::Downloading>(
            [&events, this](const Kernel::DefinitionsUpdaterProgress& progress) {
                positions.push_back(progress.Position);
                events.Add("Downloading");
            });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::Applying>([&events] { events.Add("Applying"); });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::Failed>([&events] { events.Add("Failed"); });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSignal::Method::Done>([&events] { events.Add("Done"); });
        callbackServer.bind<Kernel::IRpcDefinitionsUpdaterSignal>(receiver);
        callbackServer.start();
        client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
        RCF::createCallbackConnection(client, callbackServer);
        recorded = WaitForCallbackRecorded<Kernel::IRpcDefinitionsUpdater>();
    }
    void Start() { client.Start(); }
    std::vector<std::string> WaitForEndOf(UpdaterEvents& events) { return events.WaitForEnd(); }

    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcDefinitionsUpdater> client;
    RCF::ScriptedServant<Kernel::IRpcDefinitionsUpdaterSignal> receiver;
    RCF::RcfServer callbackServer;
    std::vector<double> positions;
    bool recorded = false;
};

class DefinitionsUpdateTest : public ::testing::Test {
  protected:
    DefinitionsUpdateTest()
        : installRoot_(folder_.Path() / "install"),
          definitions_(installRoot_ / AntimalwareDefinitions),
          served_(folder_.Path() / "served"),
          anchor_("CORVANE_DEFINITIONS_TRUST_ANCHOR", (folder_.Path() / "anchor.pem").string()),
          products_("CORVANE_INSTALLED_PRODUCTS", (folder_.Path() / "products.json").string()),
          signer_(authority_.Issue("Tallomir")) {
        CopyInstallTree(InstallRoot, installRoot_);
        authority_.WriteAnchor(folder_.Path() / "anchor.pem");
        signer_.WriteKey(folder_.Path() / "key.pem");
        signer_.WriteCertificate(folder_.Path() / "certificate.pem");
        Write(folder_.Path() / "products.json",
              "{\"products\": [{\"ProductCode\": \"{6E3B0C52-6A2F-4D1E-9B1A-0C8D11000002}\", "
              "\"ProductName\": \"AntimalwareEngine\", \"VersionString\": \"3.0.129.0\"}]}");
        fs::create_directories(served_ / "av64bit");
        server_ = std::make_unique<CorvaneDefinitionsServer::Server>(served_);
        serverSetting_ =
            std::make_unique<CorvaneTestSupport::ScopedEnvironment>("CORVANE_DEFINITIONS_SERVER", server_->Url());
        samples_ = folder_.Path() / "samples";
        CorvaneDemoClient::WriteSamples(samples_);
        Write(samples_ / "new-pattern.txt", "a file with the CORVANE NEW PATTERN 0042 inside");
        Write(folder_.Path() / "pattern-only" / "new-pattern.txt", "a file with the CORVANE NEW PATTERN 0042 inside");
    }

    // The EICAR database, a version file and any further files, published with the sequence.
    void Publish(std::uint64_t sequence, const std::string& version, const std::map<std::string, std::string>& more,
                 const std::string& released = std::string()) {
        fs::remove_all(served_ / "av64bit");
        CorvaneDemoClient::WriteDefinitions(served_ / "av64bit");
        Write(served_ / "av64bit" / "Plugins" / "update.txt", "Version: " + version + "\n");
        for (const auto& file : more) Write(served_ / "av64bit" / file.first, file.second);
        CorvaneDefinitionsServer::Publish(served_ / "av64bit", folder_.Path() / "key.pem",
                                          folder_.Path() / "certificate.pem", version, sequence, released);
    }

    // Starts an update through the updater's interface and returns its callbacks.
    // A Start that comes while the previous run is ending (its final callback may arrive first) is refused with
    // Busy, as every caller's is; it is made again.
    std::vector<std::string> Update() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            updater_->Start();
            const std::vector<std::string> events = updater_->WaitForEndOf(events_);
            if (events != std::vector<std::string>{"Busy"}) return events;
            // A start refused as busy while the run before ends: nothing tells when it has, so the start is made
            // again a while later.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {"Busy"};
    }

    // A custom scan of a folder; the names of the files the report lists as detected. A scan that found threats
    // leaves them pending, and the scanner takes no other scan until they are dealt with.
    std::vector<std::string> Detected(const fs::path& folder) {
        const std::uint64_t before = CorvaneDemoClient::LastReportId();
        const auto scan = CorvaneCommandLineTests::RunConsoleProgram(
            installRoot_ / InstallFolderName / "CorvaneCommandLine", {"--custom", folder.string()});
        EXPECT_EQ(scan.exitCode, 0);
        const auto report = CorvaneDemoClient::WaitForReport(before, Patience);
        std::vector<std::string> detected;
        if (!report) {
            ADD_FAILURE() << "no scan report";
            return detected;
        }
        for (const auto& object : report->infectedObjects)
            detected.push_back(fs::path(StringHelper::ToNarrow(object.ObjectPath)).filename().string());
        std::sort(detected.begin(), detected.end());
        detected.erase(std::unique(detected.begin(), detected.end()), detected.end());
        return detected;
    }

    // A new updater connection of this program, once the service has recorded its callbacks.
    ::testing::AssertionResult ConnectUpdater() {
        updater_ = std::make_unique<Updater>(events_);
        if (updater_->recorded) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the service did not record the updater's callback connection";
    }

    // Waits until a run that has stored its location has ended: the updater is back in its idle state, which it
    // takes after its run's final callback went out. Its callbacks are not asked for, so none of that run's comes.
    static bool WaitForUpdaterIdle() {
        const RCF::RcfInitDeinit framework;
        Kernel::RcfClient<Kernel::IRpcDefinitionsUpdater> updater(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcDefinitionsUpdater>()));
        if (!IdentifiedOnceServed(updater)) return false;
        return CorvaneTestSupport::PollUntil(
            [&] { return updater.State() == CorvaneDefinitionsUpdater::State::Checking; }, Patience);
    }

    static std::optional<std::int32_t> Stored(bool engine) {
        auto location = DefinitionsLocationType::loc1;
        const bool found = engine ? Locations::LoadBdEngineDefsLocation(
                                        CorvaneDefinitionsUpdater::ComponentType::AntiMalware, location)
                                  : Locations::LoadDefsUpdaterDefsLocation(
                                        CorvaneDefinitionsUpdater::ComponentType::AntiMalware, location);
        return found ? std::optional<std::int32_t>(location) : std::nullopt;
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_;
    const fs::path definitions_;
    const fs::path served_;
    CorvaneTestSupport::ScopedEnvironment anchor_;
    CorvaneTestSupport::ScopedEnvironment products_;
    SigningTests::SigningAuthority authority_;
    SigningTests::SigningAuthority::Signer signer_;
    std::unique_ptr<CorvaneDefinitionsServer::Server> server_;
    std::unique_ptr<CorvaneTestSupport::ScopedEnvironment> serverSetting_;
    fs::path samples_;
    UpdaterEvents events_;
    std::unique_ptr<Updater> updater_;
};

TEST_F(DefinitionsUpdateTest, TheServiceGetsItsDefinitionsThroughTheUpdaterAndKeepsScanningWhateverArrives) {
    const RunningService service(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service.Started());
    // Missing an installed engine, the service starts an update of its own at once; with nothing published it
    // ends at the manifest, which the server lists once it answered it: what is published now is the next run's.
    // That run's last callback may still come once the updater's callbacks are asked for: Update leaves it out.
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] {
        const auto answered = server_->Answered();
        return std::find(answered.begin(), answered.end(), "/av64bit/manifest.json") != answered.end();
    }));
    Publish(1, "7.1.0", {});
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcScanner> scanner(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    // The service answers once its servers are up.
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([&] {
        try {
            scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
            return true;
        } catch (const RCF::Exception&) {
            return false;
        }
    }));
    EXPECT_FALSE(scanner.Initialized()) << "no definitions yet";
    ASSERT_TRUE(ConnectUpdater());

    // The first update: the engine is created from loc2, and the folders nothing uses are gone.
    EXPECT_EQ(Phases(Update()), (std::vector<std::string>{"Started 0", "Downloading", "Applying", "Done"}));
    ASSERT_FALSE(updater_->positions.empty());
    EXPECT_TRUE(std::is_sorted(updater_->positions.begin(), updater_->positions.end()));
    EXPECT_EQ(updater_->positions.back(), 100.0);
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    EXPECT_EQ(scanner.DefinitionsVersion(), L"7.1.0");
    CorvaneDemoClient::ScanArchivesInCustomScans(true);
    EXPECT_EQ(Stored(false), 1);
    EXPECT_EQ(Stored(true), 1);
    EXPECT_FALSE(fs::exists(definitions_ / "loc1"));
    EXPECT_FALSE(fs::exists(definitions_ / "loc3"));
    // The new pattern is not in this set yet: a scan of a file that carries it finds nothing.
    EXPECT_TRUE(Detected(folder_.Path() / "pattern-only").empty());

    // The same manifest again: nothing new, nothing changes.
    EXPECT_EQ(Update(), (std::vector<std::string>{"Started 0", "NoUpdate", "Done"}));
    EXPECT_EQ(Stored(false), 1);
    EXPECT_TRUE(fs::exists(definitions_ / "loc2" / "corvane-demo.hdb"));
    EXPECT_FALSE(fs::exists(definitions_ / "loc1"));

    // A new set with a new pattern: the engine is reloaded from loc1, and loc2 goes.
    Publish(2, "7.2.0", {{"corvane-new.ndb", "Corvane.Test.NewPattern:0:*:" + Hex("CORVANE NEW PATTERN 0042") + "\n"}});
    EXPECT_EQ(Phases(Update()), (std::vector<std::string>{"Started 0", "Downloading", "Applying", "Done"}));
    EXPECT_EQ(Stored(false), 0);
    EXPECT_EQ(Stored(true), 0);
    EXPECT_FALSE(fs::exists(definitions_ / "loc2"));
    EXPECT_EQ(scanner.DefinitionsVersion(), L"7.2.0");
    std::vector<std::string> expected = {"new-pattern.txt"};
    for (const fs::path& planted : CorvaneDemoClient::SampleLayout(samples_).planted)
        expected.push_back(planted.filename().string());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(Detected(samples_), expected);

    // A tampered file: the update fails, nothing changes, and the set in use stays.
    Publish(3, "7.3.0", {{"corvane-new.ndb", "Corvane.Test.NewPattern:0:*:" + Hex("CORVANE NEW PATTERN 0043") + "\n"}});
    Write(served_ / "av64bit" / "corvane-new.ndb", "tampered\n");
    EXPECT_EQ(Phases(Update()), (std::vector<std::string>{"Started 0", "Downloading", "Failed"}));
    EXPECT_EQ(Stored(false), 0);
    EXPECT_EQ(Stored(true), 0);
    EXPECT_TRUE(scanner.Initialized());
    EXPECT_EQ(scanner.DefinitionsVersion(), L"7.2.0");
}

TEST_F(DefinitionsUpdateTest, AServiceKilledDuringADownloadScansWithTheOldSetAndTheNextUpdateSucceeds) {
    Publish(1, "8.1.0", {});
    const fs::path installFolder = installRoot_ / InstallFolderName;
    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    // The update the service starts by itself for its missing engine brings the first set.
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([] { return Stored(true) == 1; }));

    {
        ASSERT_TRUE(ConnectUpdater());
        // A file the engine does not read, large enough for a slow download.
        Publish(2, "8.2.0", {{"large.dat", std::string(2 << 20, 'x')}});
        CorvaneDefinitionsServer::Faults slow;
        slow.bytesPerSecond = 50000;
        server_->SetFaults(slow);
        // The update the service started by itself ends after its row is stored: the modules that waited for an
        // engine are made first, and a start meanwhile is refused as busy.
        bool downloading = false;
        for (int attempt = 0; attempt < 100 && !downloading; ++attempt) {
            events_.Clear();
            updater_->Start();
            downloading = events_.WaitForDownloadOrBusy();
            // The same: a start refused as busy is made again a while later.
            if (!downloading) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(downloading);
        const pid_t pid = ProcessOf(fs::canonical(installFolder / "CorvaneService"));
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([&] { return ::kill(pid, 0) != 0; }));
        updater_.reset();
        events_.Clear();
    }
    EXPECT_EQ(Stored(false), 1) << "the row of the old set stays";
    EXPECT_TRUE(fs::exists(definitions_ / "loc1" / ".partial")) << "the interrupted download's staging";

    // Started again: the engine comes from the old set.
    server_->SetFaults(CorvaneDefinitionsServer::Faults());
    ASSERT_EQ(ServiceProgramsTestSupport::RunProgram(installFolder / "CorvaneServiceHelper", {"--service-start"}), 0);
    ASSERT_TRUE(WaitUntilServiceRuns(installFolder));
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcScanner> scanner(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    EXPECT_EQ(scanner.DefinitionsVersion(), L"8.1.0");

    // The next update succeeds, and one folder is left in use.
    ASSERT_TRUE(ConnectUpdater());
    EXPECT_EQ(Phases(Update()), (std::vector<std::string>{"Started 0", "Downloading", "Applying", "Done"}));
    EXPECT_EQ(scanner.DefinitionsVersion(), L"8.2.0");
    EXPECT_EQ(Stored(false), 0);
    EXPECT_EQ(Stored(true), 0);
    EXPECT_FALSE(fs::exists(definitions_ / "loc1" / ".partial"));
    EXPECT_FALSE(fs::exists(definitions_ / "loc2"));
    EXPECT_FALSE(fs::exists(definitions_ / "loc3"));
}

// The set in use is the one installed, whatever became of the record of where it is: the data folder that lost it
// (a reset, a restore of another machine's) gets no second install of the same set and no claim of an update, and
// the set's release time is the one it was published with, not the time it was installed.
TEST_F(DefinitionsUpdateTest, TheInstalledSetIsKeptWhenItsLocationWasLostAndIsReleasedWhenItsManifestSays) {
    const std::string released = "20240301T101112";
    Publish(1, "8.1.0", {}, released);
    const fs::path installFolder = installRoot_ / InstallFolderName;
    const auto releaseTime = [] {
        const RCF::RcfInitDeinit framework;
        Kernel::RcfClient<Kernel::IRpcScanner> scanner(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
        if (!IdentifiedOnceServed(scanner)) return std::wstring(L"no answer");
        std::uint32_t count = 0;
        std::wstring time;
        scanner.DatabaseInfo(count, time);
        return time;
    };
    const auto downloads = [this] {
        const auto requests = server_->Requests();
        return std::count(requests.begin(), requests.end(), "/av64bit/corvane-demo.hdb");
    };
    struct stat installed {};
    {
        const RunningService service(installFolder);
        ASSERT_TRUE(service.Started());
        // The update the service starts by itself for its missing engine brings the set.
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        ASSERT_TRUE(WaitForUpdaterIdle());
        ASSERT_EQ(Stored(false), 1);
        EXPECT_EQ(releaseTime(), StringHelper::ToWide(released));
        ASSERT_EQ(::stat((definitions_ / "loc2" / "corvane-demo.hdb").c_str(), &installed), 0);
        EXPECT_EQ(downloads(), 1);
    }
    fs::remove(Locations::DatabasePath());

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    ASSERT_TRUE(WaitForUpdaterIdle());
    ASSERT_TRUE(ConnectUpdater());
    EXPECT_EQ(Update(), (std::vector<std::string>{"Started 0", "NoUpdate", "Done"}));
    EXPECT_EQ(downloads(), 1) << "the set was downloaded again";
    struct stat kept {};
    ASSERT_EQ(::stat((definitions_ / "loc2" / "corvane-demo.hdb").c_str(), &kept), 0) << "the set in use went";
    EXPECT_EQ(kept.st_ino, installed.st_ino) << "the set in use was installed again";
    EXPECT_EQ(Stored(false), 1);
    EXPECT_EQ(releaseTime(), StringHelper::ToWide(released));
}

// What `--definitions-info` shows as the version, empty when the command failed.
std::string ConsoleVersion(const fs::path& console) {
    const auto info = CorvaneCommandLineTests::RunConsoleProgram(console, {"--definitions-info"});
    if (info.exitCode != 0) return std::string();
    const std::string::size_type at = info.output.find("\tVersion: ");
    if (at == std::string::npos) return std::string();
    const std::string::size_type end = info.output.find('\n', at);
    return info.output.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
}

TEST_F(DefinitionsUpdateTest, TheConsoleStartsARealUpdateAndShowsTheVersionItInstalled) {
    const fs::path installFolder = installRoot_ / InstallFolderName;
    const fs::path console = installFolder / "CorvaneCommandLine";
    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    // The service's own update for its missing engine finds nothing published.
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] {
        const auto requests = server_->Requests();
        return std::find(requests.begin(), requests.end(), "/av64bit/manifest.json") != requests.end();
    }));
    Publish(1, "9.1.0", {});
    // A start that falls into the service's own run is refused by the updater: the command is given again.
    std::string version;
    int exitCode = 0;
    std::string output;
    CorvaneTestSupport::PollUntil(
        [&] {
            const auto update = CorvaneCommandLineTests::RunConsoleProgram(console, {"--updatedefs"});
            exitCode = update.exitCode;
            output = update.output;
            return exitCode != 0 || CorvaneTestSupport::PollUntil(
                                        [&] {
                                            version = ConsoleVersion(console);
                                            return version == "9.1.0";
                                        },
                                        std::chrono::seconds(10));
        },
        Patience);
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_EQ(version, "9.1.0");
}

// A program's connection to the update schedule, with the schedule's announcements.
struct ScheduleProgram {
    ScheduleProgram()
        : client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcDefinitionsUpdaterScheduler>())),
          callbackServer(RCF::Win32NamedPipeEndpoint()) {
        receiver.on<Kernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::Enabled>(
            [this](bool enabled) { events.Add("Enabled " + std::to_string(enabled)); });
        receiver.on<Kernel::IRpcDefinitionsUpdaterSchedulerSignal::Method::IntervalChanged>(
            [this](std::uint64_t hours) { events.Add("IntervalChanged " + std::to_string(hours)); });
        callbackServer.bind<Kernel::IRpcDefinitionsUpdaterSchedulerSignal>(receiver);
        callbackServer.start();
        // The service answers once its servers are up.
        EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] {
            try {
                client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
                return true;
            } catch (const RCF::Exception&) {
                return false;
            }
        }));
        RCF::createCallbackConnection(client, callbackServer);
        // Recorded after the answer: a change made before would be announced to no one.
        EXPECT_TRUE(WaitForCallbackRecorded<Kernel::IRpcDefinitionsUpdaterScheduler>());
    }

    const RCF::RcfInitDeinit framework;
    UpdaterEvents events;
    Kernel::RcfClient<Kernel::IRpcDefinitionsUpdaterScheduler> client;
    RCF::ScriptedServant<Kernel::IRpcDefinitionsUpdaterSchedulerSignal> receiver;
    RCF::RcfServer callbackServer;
};

TEST_F(DefinitionsUpdateTest, TheUpdateScheduleIsAnnouncedAndKeptAcrossARestart) {
    const fs::path installFolder = installRoot_ / InstallFolderName;
    // Switching automatic updates off needs an administrator: this test's own group is named as theirs.
    const struct group* own = ::getgrgid(::getgid());
    ASSERT_NE(own, nullptr);
    const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP",
                                                               std::string(own->gr_name));
    {
        const RunningService service(installFolder);
        ASSERT_TRUE(service.Started());
        ScheduleProgram program;
        ASSERT_TRUE(program.client.Initialized()) << "the scheduler module is loaded";
        EXPECT_TRUE(program.client.Enabled());
        EXPECT_EQ(program.client.Interval(), 1u);
        program.client.Interval(24);
        ASSERT_TRUE(program.events.WaitFor("IntervalChanged 24"));
        program.client.Enable(false);
        ASSERT_TRUE(program.events.WaitFor("Enabled 0"));
    }
    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ScheduleProgram program;
    EXPECT_EQ(program.client.Interval(), 24u);
    EXPECT_FALSE(program.client.Enabled());
}

// The test client, run as `nobody`, making one call on the update schedule; its exit status (13: refused), -1 when
// it could not be run.
int ScheduleCallAsNobody(const char* method, const char* value) {
    return RunProgramAsNobody({CORVANE_APPLICATION_TEST_CLIENT, "call", method, value});
}

// Switching automatic updates off lowers protection: only an administrator may, and nobody is one only when the
// administrators' group names its group. Switching them on stays open to every local user.
TEST_F(DefinitionsUpdateTest, OnlyAnAdministratorSwitchesAutomaticUpdatesOff) {
    if (!NobodyMayRun(CORVANE_APPLICATION_TEST_CLIENT))
        GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    const fs::path installFolder = installRoot_ / InstallFolderName;
    {
        const RunningService service(installFolder);
        ASSERT_TRUE(service.Started());
        ScheduleProgram program;
        ASSERT_TRUE(program.client.Initialized());
        EXPECT_EQ(ScheduleCallAsNobody("Schedule.Enable", "0"), 13);
        EXPECT_EQ(ScheduleCallAsNobody("Schedule.Enable", "1"), 0);
        EXPECT_TRUE(program.client.Enabled()) << "the refused call changed nothing";
    }
    const struct group* group = ::getgrgid(::getpwnam("nobody")->pw_gid);
    ASSERT_NE(group, nullptr);
    const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP", group->gr_name);
    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ScheduleProgram program;
    EXPECT_EQ(ScheduleCallAsNobody("Schedule.Enable", "0"), 0);
    ASSERT_TRUE(program.events.WaitFor("Enabled 0"));
    EXPECT_FALSE(program.client.Enabled());
}

// A program of `nobody` that keeps asking the updater to stop until its input ends: 0 when every Stop was refused
// with 13 (at least one was made), 3 when one was accepted, 4 when none got through to the service.
pid_t StopAsNobodyUntilToldOtherwise(const int (&pipe)[2]) {
    const struct passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int input = pipe[0];
    ::close(pipe[1]);
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcDefinitionsUpdater> updater(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcDefinitionsUpdater>()));
    int refused = 0;
    for (;;) {
        pollfd done{input, POLLIN, 0};
        if (::poll(&done, 1, 20) > 0) break;
        try {
            updater.Stop();
            ::_exit(3);
        } catch (const RCF::RemoteException& error) {
            if (error.getErrorId() != RCF::RcfError_AccessDenied) ::_exit(5);
            ++refused;
        } catch (const RCF::Exception&) {
            // A connection the service closed: the next call opens a fresh one.
        }
    }
    ::_exit(refused > 0 ? 0 : 4);
}

// The database of the definitions locations refuses every write, as a data disk that turned read-only would.
void RefuseLocationWrites(bool refuse) {
    sqlitepp::session session(Locations::DatabasePath().string());
    for (const char* table : {"location", "am_location"})
        for (const char* when : {"insert", "update"}) {
            const std::string trigger = std::string("refuse_") + when + "_" + table;
            session.exec(refuse ? "create trigger " + trigger + " before " + when + " on " + table +
                                      " begin select raise(abort, 'attempt to write a readonly database'); end"
                                : "drop trigger " + trigger);
        }
}

// Only an administrator may stop updates: a user who calls Stop without end keeps no machine on old definitions.
// And a run whose new location cannot be stored ends failed, keeps the engine on the stored set, and the console
// tells that set after a restart.
TEST_F(DefinitionsUpdateTest, NobodyCannotStopARunAndARunThatCannotStoreItsLocationFailsAndKeepsTheStoredSet) {
    if (::geteuid() != 0 || !::getpwnam("nobody")) GTEST_SKIP() << "needs root and a user nobody";
    Publish(1, "8.1.0", {});
    const fs::path installFolder = installRoot_ / InstallFolderName;
    const fs::path console = installFolder / "CorvaneCommandLine";
    {
        const RunningService service(installFolder);
        ASSERT_TRUE(service.Started());
        // The update the service starts by itself for its missing engine brings the first set.
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([] { return Stored(true) == 1; }));
        // Forked before this process starts a callback server, so the child inherits no remote-call thread's lock.
        int input[2];
        ASSERT_EQ(::pipe(input), 0);
        const pid_t stopper = StopAsNobodyUntilToldOtherwise(input);
        ASSERT_GT(stopper, 0);
        ::close(input[0]);
        // The service's own run ends after its location is stored: its final callback is not this test's run's,
        // so the callbacks are asked for once it ended.
        ASSERT_TRUE(WaitForUpdaterIdle());
        ASSERT_TRUE(ConnectUpdater());
        events_.Clear();
        // A download that lasts a few seconds, while the stopper calls.
        Publish(2, "8.2.0", {{"large.dat", std::string(1 << 20, 'x')}});
        CorvaneDefinitionsServer::Faults slow;
        slow.bytesPerSecond = 400000;
        server_->SetFaults(slow);
        const std::vector<std::string> phases = Phases(Update());
        server_->SetFaults(CorvaneDefinitionsServer::Faults());
        ::close(input[1]);
        int status = 0;
        const bool ended = ServiceProgramsTestSupport::WaitUntil(
            [&] { return ::waitpid(stopper, &status, WNOHANG) == stopper; }, std::chrono::seconds(30));
        if (!ended) {
            ::kill(stopper, SIGKILL);
            ::waitpid(stopper, &status, 0);
        }
        ASSERT_TRUE(ended) << "the stopper hung";
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 126) GTEST_SKIP() << "cannot run as nobody here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: a Stop of nobody's was accepted";
        EXPECT_EQ(phases, (std::vector<std::string>{"Started 0", "Downloading", "Applying", "Done"}));
        EXPECT_EQ(ConsoleVersion(console), "8.2.0");
        const std::optional<std::int32_t> stored = Stored(false);
        ASSERT_TRUE(stored);

        // The locations cannot be stored: the run fails and nothing moves.
        RefuseLocationWrites(true);
        Publish(3, "8.3.0", {});
        EXPECT_EQ(Phases(Update()).back(), "Failed");
        EXPECT_EQ(Stored(false), stored);
        EXPECT_EQ(ConsoleVersion(console), "8.2.0") << "the engine stays on the stored set";
        const fs::path storedFolder = definitions_ / ("loc" + std::to_string(*stored + 1));
        EXPECT_TRUE(fs::exists(storedFolder / "corvane-demo.hdb")) << "the set in use is not removed";
        RefuseLocationWrites(false);
        updater_.reset();
    }
    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    EXPECT_EQ(ConsoleVersion(console), "8.2.0") << "after a restart too";
}

}  // namespace
}  // namespace IntegrationTests
