// The six protection interfaces of the real service, from a copy of the install tree, as the desktop uses them: a
// program identifies, opens the callback connection of each interface and calls. In safe mode, for any user, the
// answers for modules that cannot start and the outside switches kept across restarts; as root, in a file system
// watched in a mount namespace of the test's own, the on-access switches with their callbacks, the history, and
// what a user outside the administrators' group may not do.
#include "CallbackRecorded.h"
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcAvcEngine.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcHalvenet.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "Logger/ILogger.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <nlohmann/json.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace IntegrationTests;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const char* const TestClient = SCANNING_TEST_CLIENT;
// Sent with the test's own process id in each Identify call, so the path names the desktop program
// while the id is that of the running test.
const std::wstring ProgramPath = L"/opt/corvane/CorvaneDesktop";

// Narrows the service's wide strings so that they can be joined into the recorded callback lines
// and compared with std::string paths.
std::string Text(const std::wstring& text) { return StringHelper::ToNarrow(text); }

// The bytes of a file, empty when it cannot be read.
std::string Content(const fs::path& file) {
    // Binary mode keeps the bytes unchanged. A file that cannot be opened leaves the stream
    // failed, so the first iterator already equals the end iterator and the string comes out
    // empty.
    std::ifstream in(file.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every callback of the six interfaces, in the order it arrived, as "<interface> <callback> <arguments>".
class Callbacks {
  public:
    // Called by the signal handlers while the test's own thread may be inside WaitFor, so the list
    // changes only under the lock, and each arrival wakes every waiter to look again.
    void Add(const std::string& callback) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(callback);
        changed_.notify_all();
    }
    // Waits for the callback after the first `from` ones; its index, or nothing when it did not come.
    std::optional<std::size_t> WaitFor(const std::string& callback, std::size_t from = 0) {
        // Gives up after 60 seconds, with `found` still empty. The index returned counts from the
        // very first callback, not from `from`, so the results of two calls can be compared to
        // learn which came first. With "a", "b", "a" received, WaitFor("a", 1) gives 2.
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<std::size_t> found;
        changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            // Each wake scans again from `from`, so a callback that arrived before the wait began
            // is found at once. The text must match in full, arguments included. has_value() makes
            // a hit at index 0 count as true, which the index itself would not.
            for (std::size_t i = from; i < received_.size(); ++i)
                if (received_[i] == callback) return (found = i).has_value();
            return false;
        });
        return found;
    }
    std::vector<std::string> Since(std::size_t from) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The min keeps the first iterator inside the list: with 3 callbacks received, Since(5)
        // gives an empty vector instead of reading past the end.
        return std::vector<std::string>(received_.begin() + std::min(from, received_.size()), received_.end());
    }
    // Serves as a mark: taken just before a request and passed to WaitFor or Since, it leaves out
    // equal callbacks of earlier steps. Taken after the request it could already count the
    // callback that is being waited for.
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> received_;
};

template <class Interface>
Kernel::RcfClient<Interface> Client() {
    // The pipe name comes from the interface type, so each of the interfaces is reached at an
    // endpoint of its own.
    return Kernel::RcfClient<Interface>(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
}

// A program of the user's session on the six protection interfaces, each identified and with its callback
// connection open, as the desktop opens them. The RCF framework must be up.
class ProtectionProgram {
  public:
    // The order matters: the handlers are set and the servants bound before the server starts, and
    // the server runs before the first callback connection is handed to it. A callback can arrive
    // as soon as Open has connected an interface, while the later ones are still being opened. The
    // clients are declared last in the class but are already built when this body runs.
    explicit ProtectionProgram(Callbacks& callbacks) {
        Receive(callbacks);
        server_.bind<Kernel::IRpcRealTimeProtectionSignal>(realTimeSignals_);
        server_.bind<Kernel::IRpcRealTimeProtectionHistorySignal>(historySignals_);
        server_.bind<Kernel::IRpcNetworkProtectionSignal>(networkSignals_);
        server_.bind<Kernel::IRpcEmailProtectionSignal>(emailSignals_);
        server_.bind<Kernel::IRpcAvcEngineSignal>(avcSignals_);
        server_.bind<Kernel::IRpcHalvenetSignal>(sharingSignals_);
        server_.start();
        Open(realTime);
        Open(history);
        Open(network);
        Open(email);
        Open(avc);
        Open(sharing);
    }

  private:
    template <class Interface>
    void Open(Kernel::RcfClient<Interface>& client) {
        // The program identifies itself before it opens the callback connection, on the same
        // client. The connection is then given to server_, which passes what the service sends to
        // the servant bound for that interface.
        client.Identify(static_cast<std::uint32_t>(::getpid()), ProgramPath);
        RCF::createCallbackConnection(client, server_);
        // The service records the connection after its answer; what it tells before would miss the program.
        EXPECT_TRUE(WaitForCallbackRecorded<Interface>());
    }

    void Receive(Callbacks& callbacks) {
        using CorvaneAntiMalwareEngine::ScanAction;
        // The handlers keep this plain pointer for as long as the servants live, so the Callbacks
        // object must outlive the ProtectionProgram. The tests declare it first for that reason.
        Callbacks* const to = &callbacks;
        // Builds a handler that writes a switch as 0 or 1: with the name "rtp Enabled" and the
        // value false it adds "rtp Enabled 0". The name is copied into the handler because the
        // argument is gone by the time a callback arrives.
        const auto flag = [to](std::string name) {
            return [to, name](bool on) { to->Add(name + " " + std::to_string(on)); };
        };
        // Joins the two paths with a bar, which stays even when the second one is empty: a
        // detection in /w/a.com with no inner path becomes "rtp ThreatQuarantined /w/a.com|", and
        // a waiting test must include that final bar.
        const auto detection = [to](std::string name) {
            return [to, name](const std::wstring& path, const std::wstring& inner) {
                to->Add(name + " " + Text(path) + "|" + Text(inner));
            };
        };
        const auto plain = [to](std::string name) { return [to, name] { to->Add(name); }; };
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::Initialized>(flag("rtp Initialized"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::Enabled>(flag("rtp Enabled"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ScanNetworkFiles>(
            flag("rtp ScanNetworkFiles"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
            detection("rtp ThreatQuarantined"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ThreatDisinfected>(
            detection("rtp ThreatDisinfected"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ThreatDeleted>(
            detection("rtp ThreatDeleted"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ScanFailed>(
            [to](ScanAction::Enum action, const std::wstring& path, const std::wstring& inner) {
                to->Add("rtp ScanFailed " + std::to_string(action) + " " + Text(path) + "|" + Text(inner));
            });
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ScanArchivedFiles>(
            flag("rtp ScanArchivedFiles"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ScanEmails>(flag("rtp ScanEmails"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::DeepScan>(flag("rtp DeepScan"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::SmartScan>(flag("rtp SmartScan"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ScanBootSectors>(flag("rtp ScanBootSectors"));
        // The action is written as its number, so a test waits for "rtp ScanActionChanged 7" after
        // it has set QuarMove.
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::ScanActionChanged>(
            [to](ScanAction::Enum action) { to->Add("rtp ScanActionChanged " + std::to_string(action)); });
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::FileSizeLimit>(flag("rtp FileSizeLimit"));
        realTimeSignals_.on<Kernel::IRpcRealTimeProtectionSignal::Method::MaxFileSize>(
            [to](std::uint64_t size) { to->Add("rtp MaxFileSize " + std::to_string(size)); });

        // Only the record's type is kept. A test can then wait for the line without knowing in
        // advance which id the record will get.
        historySignals_.on<Kernel::IRpcRealTimeProtectionHistorySignal::Method::RecordAdded>(
            [to](const CorvaneRealTimeProtectionHistory::Record& record) {
                to->Add("history RecordAdded " + std::to_string(record.Type));
            });
        // The number of deleted ids is written, not the ids themselves; the e-mail white list's
        // removal below is written in the same way.
        historySignals_.on<Kernel::IRpcRealTimeProtectionHistorySignal::Method::RecordsDeleted>(
            [to](const std::vector<std::int32_t>& ids) {
                to->Add("history RecordsDeleted " + std::to_string(ids.size()));
            });
        historySignals_.on<Kernel::IRpcRealTimeProtectionHistorySignal::Method::RecordsCleared>(
            plain("history RecordsCleared"));

        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::Enabled>(flag("network Enabled"));
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::DefaultActionChanged>(
            [to](CorvaneNetworkProtection::Action::Enum action) {
                to->Add("network DefaultActionChanged " + std::to_string(action));
            });
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::MonitorProcessChangesEnabled>(
            flag("network MonitorProcessChangesEnabled"));
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::IscEnabled>(flag("network IscEnabled"));
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::BlockPortScansEnabled>(
            flag("network BlockPortScansEnabled"));
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::AdapterChanged>(
            plain("network AdapterChanged"));
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::ProfileChanged>(
            [to](const std::string& adapter) { to->Add("network ProfileChanged " + adapter); });
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::RulesChanged>(plain("network RulesChanged"));
        networkSignals_.on<Kernel::IRpcNetworkProtectionSignal::Method::PendingVerdictRuleAvailable>(
            plain("network PendingVerdictRuleAvailable"));

        emailSignals_.on<Kernel::IRpcEmailProtectionSignal::Method::Initialized>(flag("email Initialized"));
        emailSignals_.on<Kernel::IRpcEmailProtectionSignal::Method::Enabled>(flag("email Enabled"));
        emailSignals_.on<Kernel::IRpcEmailProtectionSignal::Method::AggresivityLevelChanged>(
            [to](CorvaneAntiSpam::ProtectionLevel::Enum level) {
                to->Add("email AggresivityLevelChanged " + std::to_string(level));
            });
        emailSignals_.on<Kernel::IRpcEmailProtectionSignal::Method::WhiteListElementAdded>(
            [to](std::uint64_t id) { to->Add("email WhiteListElementAdded " + std::to_string(id)); });
        emailSignals_.on<Kernel::IRpcEmailProtectionSignal::Method::WhiteListElementsRemoved>(
            [to](const std::vector<std::uint64_t>& ids) {
                to->Add("email WhiteListElementsRemoved " + std::to_string(ids.size()));
            });
        emailSignals_.on<Kernel::IRpcEmailProtectionSignal::Method::WhiteListElementUpdated>(
            [to](std::uint64_t id) { to->Add("email WhiteListElementUpdated " + std::to_string(id)); });
        emailSignals_.on<Kernel::IRpcEmailProtectionSignal::Method::WhiteListCleared>(plain("email WhiteListCleared"));

        avcSignals_.on<Kernel::IRpcAvcEngineSignal::Method::Enabled>(flag("avc Enabled"));
        // The arguments are dropped and only the arrival is noted. An unexpected alert would still
        // show up wherever a test compares the whole list of callbacks.
        avcSignals_.on<Kernel::IRpcAvcEngineSignal::Method::ExploitAlert>(
            [to](const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&, bool, bool,
                 CorvaneAvcEngine::ExploitAction::Enum) { to->Add("avc ExploitAlert"); });
        avcSignals_.on<Kernel::IRpcAvcEngineSignal::Method::InfectedProcessKilled>(
            [to](std::uint32_t, const std::wstring&) { to->Add("avc InfectedProcessKilled"); });
        avcSignals_.on<Kernel::IRpcAvcEngineSignal::Method::Initialized>(flag("avc Initialized"));

        sharingSignals_.on<Kernel::IRpcHalvenetSignal::Method::Enabled>(flag("sharing Enabled"));
    }

    // The servants are declared before server_, so they are destroyed after it: the server, which
    // may still be delivering a callback, goes while its targets exist.
    RCF::ScriptedServant<Kernel::IRpcRealTimeProtectionSignal> realTimeSignals_;
    RCF::ScriptedServant<Kernel::IRpcRealTimeProtectionHistorySignal> historySignals_;
    RCF::ScriptedServant<Kernel::IRpcNetworkProtectionSignal> networkSignals_;
    RCF::ScriptedServant<Kernel::IRpcEmailProtectionSignal> emailSignals_;
    RCF::ScriptedServant<Kernel::IRpcAvcEngineSignal> avcSignals_;
    RCF::ScriptedServant<Kernel::IRpcHalvenetSignal> sharingSignals_;
    // Built without a pipe name, unlike the endpoints of Client(). Nothing here connects to it by
    // name; it receives its callbacks over the connections that Open hands to it.
    RCF::RcfServer server_{RCF::Win32NamedPipeEndpoint()};

  public:
    // These members stand after server_ on purpose: members are destroyed in reverse order, so the
    // clients go first, then the server, then the servants. Moving this section to the top of the
    // class would turn that order round.
    Kernel::RcfClient<Kernel::IRpcRealTimeProtection> realTime = Client<Kernel::IRpcRealTimeProtection>();
    Kernel::RcfClient<Kernel::IRpcRealTimeProtectionHistory> history = Client<Kernel::IRpcRealTimeProtectionHistory>();
    Kernel::RcfClient<Kernel::IRpcNetworkProtection> network = Client<Kernel::IRpcNetworkProtection>();
    Kernel::RcfClient<Kernel::IRpcEmailProtection> email = Client<Kernel::IRpcEmailProtection>();
    Kernel::RcfClient<Kernel::IRpcAvcEngine> avc = Client<Kernel::IRpcAvcEngine>();
    Kernel::RcfClient<Kernel::IRpcHalvenet> sharing = Client<Kernel::IRpcHalvenet>();
};

// Whether the service answers on the last interface its start creates.
bool ServiceAnswers() {
    // Meant to be polled while the service starts: each attempt uses a fresh client, and an RCF
    // exception only means "not yet". An exception of another type is not caught and reaches the
    // test.
    try {
        Client<Kernel::IRpcApplication>().Identify(static_cast<std::uint32_t>(::getpid()), ProgramPath);
        return true;
    } catch (const RCF::Exception&) {
        return false;
    }
}

// canonical resolves symbolic links, so the process is looked up by the real path of the program
// in this copy of the install tree. It throws when the program does not exist there.
pid_t ServicePid(const fs::path& installFolder) { return ProcessOf(fs::canonical(installFolder / "CorvaneService")); }

// The kernel's lines of one run of the service at `level` that contain `text`.
std::size_t KernelLines(pid_t service, const std::wstring& text, std::uint32_t level) {
    // The log is read by process id, so the lines of an earlier run of the service do not count
    // after a restart. The id of a run that has ended works as well, which the firewall test uses.
    const auto log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", service);
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& entry) {
        // The level must be exactly the one given, not that level or worse, and `text` may stand
        // anywhere in the message.
        return entry.level == level && entry.component == L"CorvaneServiceKernel" &&
               entry.message.find(text) != std::wstring::npos;
    }));
}

// The command line's answer to --enabled-realtime-protection, as it writes it.
std::string RealTimeProtectionState(const fs::path& installFolder) {
    // The output is returned unchanged, so callers compare its line ending too: the enabled and
    // disabled answers end with a newline, the answer for a component that is not initialized does
    // not. A non-zero exit code marks the test as failed, with the program's error output, but the
    // output is still returned.
    const auto run = CorvaneCommandLineTests::RunConsoleProgram(installFolder / "CorvaneCommandLine",
                                                                {"--enabled-realtime-protection"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return run.output;
}

std::string OwnGroupName() {
    // getgrgid gives null when the group id has no entry in the group database; the name is then
    // empty. The entry lives in storage that the library reuses, so its name is copied into the
    // returned string at once.
    const struct group* own = ::getgrgid(::getegid());
    return own ? own->gr_name : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// For any user.

class ProtectionService : public ::testing::Test {
  protected:
    // The tree is copied before each test but the service is not started here, so a test can
    // prepare files or read the environment first and call Start itself, more than once if it
    // tests a restart.
    void SetUp() override { CopyInstallTree(InstallRoot, root_.Path()); }

    void Start() {
        service_.emplace(InstallFolder());
        ASSERT_TRUE(service_->Started());
        // A started process does not answer at once, so Start returns to the test only when the
        // interface that is created last responds. The other interfaces can then be opened without
        // a wait of their own. The process id is looked up after that.
        ASSERT_TRUE(WaitUntil(ServiceAnswers));
        pid_ = ServicePid(InstallFolder());
    }
    // Destroys the running service but leaves pid_ as it was, so a test can still read the log of
    // the run that has just ended.
    void Stop() { service_.reset(); }
    fs::path InstallFolder() const { return root_.Path() / InstallFolderName; }

    // Declared first because data_ takes its path from it, and therefore destroyed last. The
    // environment variables are set while the fixture is built, ahead of every Start.
    const CorvaneTestSupport::TemporaryFolder root_;
    // A data folder of the test's own: the switches and the recorded state of one test never reach another.
    const CorvaneTestSupport::ScopedEnvironment data_{"CORVANE_COMMON_APPDATA", (root_.Path() / "appdata").string()};
    // The test's user may switch protection off, whoever runs it.
    const CorvaneTestSupport::ScopedEnvironment administrators_{"CORVANE_ADMINISTRATOR_GROUP", OwnGroupName()};
    const RCF::RcfInitDeinit framework_;
    // Declared after the folder, the environment and the framework, so a service still running at
    // the end of a test is stopped before these are taken away from under it.
    std::optional<RunningService> service_;
    pid_t pid_ = 0;
};

// In safe mode neither real-time protection nor the firewall may start.
class SafeModeProtection : public ProtectionService {
  protected:
    // Set when the fixture is built and kept until it is destroyed, so every Start in one test,
    // restarts included, runs in safe mode.
    const CorvaneTestSupport::ScopedEnvironment safeMode_{"CORVANE_SAFE_MODE", std::string("1")};
};

TEST_F(SafeModeProtection, ModulesThatCannotStartGiveTheirMissingAnswersAndTheOutsideSwitchesSurviveARestart) {
    // The test uses three runs of the service. The first checks the missing answers and switches
    // two modules off, the second finds them off, checks which callbacks are raised and leaves
    // them on, and the third finds them on. Since on is also the answer before anything is set,
    // the last run shows that the stored off was replaced.
    Start();
    {
        // The block ends the program, and after it the list it writes to, before the service is
        // stopped. The next run starts with an empty list, so its waits need no mark at first.
        Callbacks callbacks;
        ProtectionProgram program(callbacks);

        // Real-time protection is installed but could not start.
        EXPECT_TRUE(program.realTime.Installed());
        EXPECT_FALSE(program.realTime.Initialized());
        // Switches, the action and the size are widened to one integer type and compared as one
        // map, so a failure prints all the answers together instead of only the first that
        // differs.
        const std::map<std::string, std::uint64_t> answers = {
            {"Enabled", program.realTime.Enabled()},
            {"ScanNetworkFiles", program.realTime.ScanNetworkFiles()},
            {"ScanAction", program.realTime.ScanAction()},
            {"ScanArchivedFiles", program.realTime.ScanArchivedFiles()},
            {"ScanEmails", program.realTime.ScanEmails()},
            {"DeepScan", program.realTime.DeepScan()},
            {"SmartScan", program.realTime.SmartScan()},
            {"ScanBootSectors", program.realTime.ScanBootSectors()},
            {"FileSizeLimitEnabled", program.realTime.FileSizeLimitEnabled()},
            {"MaxFileSize", program.realTime.MaxFileSize()}};
        // Zero is the missing answer for all of them but the action, which is reported as
        // Disinfect.
        const std::map<std::string, std::uint64_t> missing = {
            {"Enabled", 0},
            {"ScanNetworkFiles", 0},
            {"ScanAction", CorvaneAntiMalwareEngine::ScanAction::Disinfect},
            {"ScanArchivedFiles", 0},
            {"ScanEmails", 0},
            {"DeepScan", 0},
            {"SmartScan", 0},
            {"ScanBootSectors", 0},
            {"FileSizeLimitEnabled", 0},
            {"MaxFileSize", 0}};
        EXPECT_EQ(answers, missing);
        EXPECT_EQ(RealTimeProtectionState(InstallFolder()), "Real Time Protection component not initialized");

        // Both are installed (e-mail protection needs the firewall and the anti-spam engine), but both modules
        // refuse safe mode.
        EXPECT_TRUE(program.network.Installed());
        EXPECT_FALSE(program.network.Initialized());
        EXPECT_TRUE(program.email.Installed());
        EXPECT_FALSE(program.email.Initialized());
        // Receives the registrar's process id, by which its own log is then read. The program must
        // both fail and write its message exactly once.
        pid_t registrar = 0;
        EXPECT_NE(ServiceProgramsTestSupport::RunProgram(InstallFolder() / "CorvaneWscRegistrar", {"--enable", "--fw"},
                                                         {}, &registrar),
                  0);
        const std::vector<std::wstring> said = ServiceProgramsTestSupport::Messages(
            ServiceProgramsTestSupport::ReadProgramLog("CorvaneWscRegistrar", registrar));
        EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                [](const std::wstring& message) {
                                    return message.find(L"is not available in this build") != std::wstring::npos;
                                }),
                  1)
            << "the clear message, once";

        // The outside switches: on until set, each change raised once, and the state kept.
        EXPECT_TRUE(program.avc.Installed());
        EXPECT_TRUE(program.avc.Enabled());
        EXPECT_TRUE(program.sharing.Enabled());
        // The callbacks are awaited before the switches are read back, so the readings do not
        // depend on the changes being finished when Enable returns.
        program.sharing.Enable(false);
        program.avc.Enable(false);
        ASSERT_TRUE(callbacks.WaitFor("sharing Enabled 0"));
        ASSERT_TRUE(callbacks.WaitFor("avc Enabled 0"));
        EXPECT_FALSE(program.sharing.Enabled());
        EXPECT_FALSE(program.avc.Enabled());
    }
    Stop();
    Start();
    {
        Callbacks callbacks;
        ProtectionProgram program(callbacks);
        EXPECT_FALSE(program.sharing.Enabled()) << "kept across the restart";
        EXPECT_FALSE(program.avc.Enabled());
        program.sharing.Enable(true);
        program.avc.Enable(true);
        ASSERT_TRUE(callbacks.WaitFor("sharing Enabled 1"));
        ASSERT_TRUE(callbacks.WaitFor("avc Enabled 1"));
        EXPECT_TRUE(program.sharing.Enabled());
        EXPECT_TRUE(program.avc.Enabled());
        // Switching on what is on already changes nothing and raises nothing: each interface's callbacks come in
        // their order, so a change queued behind it arrives alone.
        program.sharing.Enable(true);
        program.avc.Enable(true);
        program.sharing.Enable(false);
        program.avc.Enable(false);
        ASSERT_TRUE(callbacks.WaitFor("sharing Enabled 0"));
        ASSERT_TRUE(callbacks.WaitFor("avc Enabled 0"));
        // The callbacks of two interfaces may mix in any order, so the list is sorted before it is
        // compared. Four lines are expected; had the repeated Enable(true) raised anything, "avc
        // Enabled 1" or "sharing Enabled 1" would stand in the list twice.
        std::vector<std::string> received = callbacks.Since(0);
        std::sort(received.begin(), received.end());
        EXPECT_EQ(received, (std::vector<std::string>{"avc Enabled 0", "avc Enabled 1", "sharing Enabled 0",
                                                      "sharing Enabled 1"}));
        // Both "Enabled 1" lines have already arrived once in this run. Without the mark the waits
        // below would find those old lines at once, and the service could be stopped before the
        // new change was stored.
        const std::size_t mark = callbacks.Count();
        program.sharing.Enable(true);
        program.avc.Enable(true);
        ASSERT_TRUE(callbacks.WaitFor("sharing Enabled 1", mark));
        ASSERT_TRUE(callbacks.WaitFor("avc Enabled 1", mark));
    }
    Stop();
    Start();
    // No block is needed here: these locals are destroyed at the end of the test body, before the
    // fixture stops the service.
    Callbacks callbacks;
    ProtectionProgram program(callbacks);
    EXPECT_TRUE(program.sharing.Enabled());
    EXPECT_TRUE(program.avc.Enabled());
}

// The firewall product is installed: the kernel's roads for it record their steps in the service's own state
// folder and nowhere else, once.
TEST_F(ProtectionService, TheInstalledFirewallIsLoggedRegisteredOnceAndTheSystemsOwnSwitchedOffOnlyInRecordedState) {
    const fs::path options = fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Options";
    // A file that is absent, empty or only partly written makes the parser throw, and the caller
    // gets a null value. contains() is false for null, so the polls below simply try again until
    // the service has written the whole file.
    const auto recorded = [&](const char* file) {
        try {
            return nlohmann::json::parse(Content(options / file));
        } catch (const std::exception&) {
            return nlohmann::json();
        }
    };
    Start();
    const pid_t first = pid_;
    // Checked once without waiting, because this line is expected by the time the service answers.
    // The steps after it may still be under way then, so they are polled.
    EXPECT_EQ(KernelLines(first, L"firewall engine installed=1", Logger::LevelInfo), 1u);
    EXPECT_TRUE(WaitUntil([&] {
        const nlohmann::json state = recorded("SystemSecurity.json");
        // The default for a missing "Enabled" is true, so only an explicit false ends the wait.
        // The check for "Registered" below defaults to false for the same reason: an incomplete
        // record does not pass.
        return state.contains("WindowsFirewall") && state["WindowsFirewall"].value("Enabled", true) == false;
    })) << Content(options / "SystemSecurity.json");
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(options / "wfd"); })) << "the mark that it was switched off here";
    EXPECT_TRUE(WaitUntil([&] {
        const nlohmann::json state = recorded("SecurityCenter.json");
        return state.contains("Firewall") && state["Firewall"].value("Registered", false);
    })) << Content(options / "SecurityCenter.json");
    EXPECT_TRUE(WaitUntil([&] {
        return KernelLines(first, L"firewall registered. saving registration into db.", Logger::LevelInfo) == 1;
    }));
    Stop();

    // Started again, neither is done a second time.
    fs::remove(options / "SystemSecurity.json");
    Start();
    EXPECT_TRUE(WaitUntil([&] { return KernelLines(pid_, L"firewall already registered.", Logger::LevelInfo) == 1; }));
    // Stopped, the service has gone through every step of its start.
    Stop();
    // pid_ is now the second run's, so the line that belongs to the first run is not counted.
    EXPECT_EQ(KernelLines(pid_, L"disabling windows firewall", Logger::LevelDebug), 0u);
    EXPECT_FALSE(fs::exists(options / "SystemSecurity.json"));
}

// ---------------------------------------------------------------------------------------------------------------
// As root: real-time protection running, in a file system watched in a mount namespace of the test's own.

TEST(ProtectionClientAsRoot, TheDesktopsSwitchesActOnWhatOpensAndTheirCallbacksComeBack) {
    InPrivateMount([](const fs::path& watched) {
        // Written and read before the service starts, so nothing refuses the read. From here on
        // the content is kept in memory and new files are made from it.
        const CorvaneDemoClient::Samples reference = CorvaneDemoClient::WriteSamples(watched / "reference");
        const std::string eicar = Content(reference.planted.front());
        std::string large = eicar;
        // The test file's bytes stay at the front and 'x' fills the rest up to 2097152 bytes,
        // twice the size limit of 1048576 that is set later on.
        large.resize(2 * 1024 * 1024, 'x');
        WatchedService service(watched, large, false);
        ASSERT_TRUE(service.Start());
        // The test file written while protection is off: nothing judges it then, so it is there to open.
        int written = 0;
        // Each call makes a new file, 1.com and then 2.com, so one step does not depend on what
        // happened to an earlier step's file. Call it only once protection is known to be off, or
        // the file may be judged while it is written.
        const auto writtenWhileOff = [&] {
            const fs::path file = watched / "written-while-off" / (std::to_string(++written) + ".com");
            CorvaneTestSupport::WriteFile(file, eicar);
            return file;
        };
        // Must be up before the program is built and is declared ahead of it, so it also outlasts
        // it.
        const RCF::RcfInitDeinit framework;
        Callbacks callbacks;
        ProtectionProgram program(callbacks);
        EXPECT_TRUE(program.realTime.Installed());
        EXPECT_TRUE(program.realTime.Initialized());
        EXPECT_TRUE(program.history.Initialized());
        EXPECT_EQ(RealTimeProtectionState(service.InstallFolder()), "Real Time Protection Enabled\n");

        // Switched off: the switch's callbacks in their order, and the test file opens.
        std::size_t mark = callbacks.Count();
        program.realTime.Enable(false);
        // Both waits search from the same mark and return positions in the whole list, so they can
        // be compared: the switch at 5 and the network switch at 6 pass. The assertion comes
        // before the comparison because either may be empty after a timeout.
        const auto enabled = callbacks.WaitFor("rtp Enabled 0", mark);
        const auto network = callbacks.WaitFor("rtp ScanNetworkFiles 0", mark);
        ASSERT_TRUE(enabled && network);
        EXPECT_LT(*enabled, *network);
        // Written only after the network switch has been reported off. The switch's own callback
        // comes earlier, while files may still be watched.
        fs::path planted = writtenWhileOff();
        EXPECT_EQ(OpenError(planted), 0);
        EXPECT_FALSE(program.realTime.Enabled());
        EXPECT_EQ(RealTimeProtectionState(service.InstallFolder()), "Real Time Protection Disabled\n");
        mark = callbacks.Count();
        program.realTime.Enable(true);
        ASSERT_TRUE(callbacks.WaitFor("rtp Enabled 1", mark));
        // The same file that opened a moment ago is now refused, so it is the opening that is
        // judged and not only the writing.
        EXPECT_TRUE(Refused(planted));

        // Switching on stays open to every user: nobody's command line switches it on again.
        const fs::path commandLine = InstallRoot / InstallFolderName / "CorvaneCommandLine";
        if (NobodyMayRun(commandLine)) {
            mark = callbacks.Count();
            program.realTime.Enable(false);
            // The module raises its switch first and stops watching before it raises the network switch.
            ASSERT_TRUE(callbacks.WaitFor("rtp ScanNetworkFiles 0", mark));
            planted = writtenWhileOff();
            EXPECT_EQ(OpenError(planted), 0);
            mark = callbacks.Count();
            // Exit code 0 only says that the request was accepted. The callback awaited next shows
            // that the change was made, and only then is the file tried.
            EXPECT_EQ(RunProgramAsNobody({commandLine.string(), "--enable-realtime-protection"}), 0);
            ASSERT_TRUE(callbacks.WaitFor("rtp Enabled 1", mark));
            EXPECT_TRUE(Refused(planted));
            EXPECT_EQ(RealTimeProtectionState(service.InstallFolder()), "Real Time Protection Enabled\n");
        }

        // Detections go to the quarantine: the action's callback, then a file copied in is reported and recorded.
        mark = callbacks.Count();
        // With an argument ScanAction sets the action, without one it reads it. The setting stays
        // in force for the rest of the test, so the large file further down is also moved away
        // when it is judged.
        program.realTime.ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMove);
        ASSERT_TRUE(callbacks.WaitFor("rtp ScanActionChanged 7", mark));
        EXPECT_EQ(program.realTime.ScanAction(), CorvaneAntiMalwareEngine::ScanAction::QuarMove);
        const fs::path copied = watched / "copied" / "eicar.com";
        mark = callbacks.Count();
        CorvaneTestSupport::WriteFile(copied, eicar);
        // The second path is empty here, hence the bar at the end. This callback and the history's
        // come over two interfaces, so both are searched from the same mark and no order between
        // them is required.
        EXPECT_TRUE(callbacks.WaitFor("rtp ThreatQuarantined " + copied.string() + "|", mark));
        EXPECT_TRUE(callbacks.WaitFor("history RecordAdded 2", mark));
        EXPECT_TRUE(WaitUntil([&] { return !fs::exists(copied); }));
        std::vector<CorvaneRealTimeProtectionHistory::Record> records;
        program.history.QueryRecords(0, 10, records);
        std::vector<std::string> paths;
        for (const auto& record : records) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            // The object is queried only for records of this type, since the type is tested first.
            // Records of other types, or whose object is not found, are passed over.
            if (record.Type == CorvaneRealTimeProtectionHistory::RecordType::RTPInfectedObject &&
                program.history.QueryObject(record.ObjectId, object))
                paths.push_back(Text(object.ObjectPath));
        }
        // The path has to be among those listed, not the only one, because the files refused
        // earlier in the test may have left records too.
        EXPECT_NE(std::find(paths.begin(), paths.end(), copied.string()), paths.end())
            << "the history lists the copied file";
        mark = callbacks.Count();
        program.history.DeleteAllRecords();
        EXPECT_TRUE(callbacks.WaitFor("history RecordsCleared", mark));
        EXPECT_EQ(program.history.TotalRecordsCount(), 0u);

        // A size limit: its two callbacks in order, and a file above it is no longer judged. The same bytes are
        // refused below the limit's switch.
        const fs::path before = watched / "large" / "before.bin";
        CorvaneTestSupport::WriteFile(before, large);
        EXPECT_TRUE(WaitUntil([&] { return !fs::exists(before); })) << "a large file is judged while nothing limits";
        mark = callbacks.Count();
        // Setting a size also switches the limit on: nothing here calls EnableFileSizeLimit, yet
        // "rtp FileSizeLimit 1" must follow the size's own callback.
        program.realTime.MaxFileSize(1048576);
        const auto size = callbacks.WaitFor("rtp MaxFileSize 1048576", mark);
        const auto limit = callbacks.WaitFor("rtp FileSizeLimit 1", mark);
        ASSERT_TRUE(size && limit);
        EXPECT_LT(*size, *limit);
        const fs::path after = watched / "large" / "after.bin";
        CorvaneTestSupport::WriteFile(after, large);
        // The file opens and still holds all its bytes, whereas before.bin, with the same content,
        // disappeared. The only thing changed between the two is the limit.
        EXPECT_EQ(OpenError(after), 0);
        EXPECT_EQ(Content(after), large);
    });
}

// What a user outside the administrators' group gets for every request of the six interfaces that lowers protection
// (one a line of the table, as the test client's words): refused with error 13 and one log line, nothing changed,
// no callback sent; switching on and reading stay open.
const std::vector<std::vector<std::string>> Lowering = {
    {"realtime", "Enable", "0"},
    {"realtime", "ScanNetworkFiles", "0"},
    {"realtime", "ScanArchivedFiles", "0"},
    {"realtime", "ScanEmails", "0"},
    {"realtime", "DeepScan", "0"},
    {"realtime", "ScanBootSectors", "0"},
    {"realtime", "ScanAction", "1"},   // None
    {"realtime", "ScanAction", "11"},  // Skip
    {"realtime", "EnableFileSizeLimit", "1"},
    {"realtime", "MaxFileSize", "4096"},
    {"realtime-history", "DeleteRecords", "1"},
    {"realtime-history", "DeleteAllRecords"},
    {"firewall", "Enable", "0"},
    {"firewall", "EnableBlockPortScans", "0"},
    {"firewall", "EnableMonitorProcessChanges", "0"},
    {"firewall", "DefaultAction", "1"},
    {"firewall", "SetProfile"},
    {"firewall", "AddRule"},
    {"firewall", "EditRule", "0"},
    {"firewall", "RemoveRule", "0"},
    {"firewall", "SetPendingRuleAction", "/usr/bin/tool", "1"},
    {"switch", "EmailProtection", "0"},
    {"switch", "AvcEngine", "0"},
    {"switch", "Halvenet", "0"},
};

// What the lowering requests could change, as the program reads it.
std::map<std::string, std::string> State(ProtectionProgram& program) {
    auto& rtp = program.realTime;
    std::vector<Kernel::Rule> rules;
    program.network.QueryRules(0, 100, rules);
    // The six switches are written as digits side by side, followed by the action, the limit's
    // switch and its size with blanks between them. SmartScan is left out, which lets the caller
    // change it as a probe without disturbing the comparison. Of the firewall rules only their
    // number is taken.
    return {{"rtp", std::to_string(rtp.Enabled()) + std::to_string(rtp.ScanNetworkFiles()) +
                        std::to_string(rtp.ScanArchivedFiles()) + std::to_string(rtp.ScanEmails()) +
                        std::to_string(rtp.DeepScan()) + std::to_string(rtp.ScanBootSectors()) + " " +
                        std::to_string(rtp.ScanAction()) + " " + std::to_string(rtp.FileSizeLimitEnabled()) + " " +
                        std::to_string(rtp.MaxFileSize())},
            {"history", std::to_string(program.history.TotalRecordsCount())},
            {"network", std::to_string(program.network.Enabled()) +
                            std::to_string(program.network.EnabledBlockPortScans()) +
                            std::to_string(program.network.EnabledMonitorProcessChanges()) + " " +
                            std::to_string(program.network.DefaultAction()) + " " + std::to_string(rules.size())},
            {"email", std::to_string(program.email.Enabled())},
            {"avc", std::to_string(program.avc.Enabled())},
            {"sharing", std::to_string(program.sharing.Enabled())}};
}

TEST(ProtectionClientAsRoot, AUserOutsideTheAdministratorsGroupCannotLowerProtection) {
    // Checked before the private mount is made, so without root or a usable nobody the test is
    // reported as skipped and not as passed.
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    InPrivateMount([](const fs::path& watched) {
        WatchedService service(watched, "not used", true);
        const std::string& eicar = service.Eicar();
        ASSERT_TRUE(service.Start());
        const RCF::RcfInitDeinit framework;
        Callbacks callbacks;
        // Optional so that the program can be ended before the service is stopped and built again
        // after the restart, with the same list of callbacks throughout.
        std::optional<ProtectionProgram> program(std::in_place, callbacks);
        // A record in the history, for the deletions to leave.
        ASSERT_TRUE(WaitUntil([&] { return program->history.TotalRecordsCount() > 0; }));
        // Taken once the history has its record, so the count that the refused deletions must
        // leave alone is already above zero.
        const std::map<std::string, std::string> before = State(*program);
        const std::size_t mark = callbacks.Count();

        for (const std::vector<std::string>& request : Lowering) {
            std::vector<std::string> words = {TestClient};
            words.insert(words.end(), request.begin(), request.end());
            // The test client's exit code carries the error of the remote call. The first round
            // runs the words {TestClient, "realtime", "Enable", "0"} as nobody and must end with
            // the access error.
            EXPECT_EQ(RunProgramAsNobody(words), RCF::RcfError_AccessDenied) << request[0] << " " << request[1];
        }
        // One line for each method: the second ScanAction of the minute is counted in a line of its own once the
        // minute is over.
        std::set<std::pair<std::string, std::string>> methods;
        // The interface belongs to the key because "Enable" occurs under both "realtime" and
        // "firewall". The table's 24 requests give 23 different pairs, as ScanAction stands there
        // twice with different values.
        for (const std::vector<std::string>& request : Lowering) methods.emplace(request[0], request[1]);
        EXPECT_EQ(KernelLines(service.Pid(), L"Refused IRpc", Logger::LevelWarning), methods.size()) << "one line each";
        // At least one method of each of the six interfaces is looked up by name. The text " from
        // process " right after the name makes the match exact: without it
        // "IRpcRealTimeProtection::Enable" would also be found in a line about
        // EnableFileSizeLimit.
        for (const wchar_t* method :
             {L"IRpcRealTimeProtection::Enable", L"IRpcRealTimeProtection::MaxFileSize",
              L"IRpcRealTimeProtectionHistory::DeleteAllRecords", L"IRpcNetworkProtection::SetPendingRuleAction",
              L"IRpcEmailProtection::Enable", L"IRpcAvcEngine::Enable", L"IRpcHalvenet::Enable"})
            EXPECT_GE(KernelLines(service.Pid(), std::wstring(L"Refused ") + method + L" from process ",
                                  Logger::LevelWarning),
                      1u)
                << Text(method);
        // Changes run in order on the PIN lock's worker: one of root's own behind them shows none was queued.
        const bool smart = program->realTime.SmartScan();
        // The opposite of the current value is set so that there is a real change to report. When
        // its callback arrives, any change queued earlier would have been reported before it and
        // would stand in the list examined next.
        program->realTime.SmartScan(!smart);
        ASSERT_TRUE(callbacks.WaitFor("rtp SmartScan " + std::to_string(!smart), mark));
        std::vector<std::string> sent;
        for (const std::string& callback : callbacks.Since(mark))
            // The host's adapters come and go on their own.
            if (callback.rfind("network AdapterChanged", 0) != 0 && callback.rfind("network ProfileChanged ", 0) != 0)
                sent.push_back(callback);
        EXPECT_EQ(sent, std::vector<std::string>{"rtp SmartScan " + std::to_string(!smart)});
        EXPECT_EQ(State(*program), before) << "nothing a refused request asked for was done";
        // A planted sample is still refused on opening, so protection is not merely reported as on
        // but still acts.
        EXPECT_EQ(OpenError(service.Samples().planted[1]), EPERM);

        // Switching on and reading stay open.
        for (const std::vector<std::string>& request :
             std::vector<std::vector<std::string>>{{"realtime", "Enable", "1"},
                                                   {"realtime", "Enabled"},
                                                   {"realtime-history", "TotalRecordsCount"},
                                                   {"firewall", "Enable", "1"},
                                                   {"firewall", "Enabled"},
                                                   {"switch", "Halvenet", "1"}}) {
            std::vector<std::string> words = {TestClient};
            words.insert(words.end(), request.begin(), request.end());
            // Requests that only read end with 0 as well, so the exit code tells accepted from
            // refused for both kinds.
            EXPECT_EQ(RunProgramAsNobody(words), 0) << request[0] << " " << request[1];
        }

        // With nobody's own group as the administrators' group, its switch-off goes through the PIN lock.
        program.reset();
        service.Stop();
        const std::string nogroup = NobodysGroupName();
        ASSERT_FALSE(nogroup.empty());
        const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP", nogroup);
        ASSERT_TRUE(service.Start());
        program.emplace(callbacks);
        // The list still holds the callbacks of the run before the restart, so the waits below
        // begin after them.
        const std::size_t restarted = callbacks.Count();
        // The same request as the first one of the table, refused before the restart and accepted
        // now; the group is what has changed.
        EXPECT_EQ(RunProgramAsNobody({TestClient, "realtime", "Enable", "0"}), 0);
        EXPECT_TRUE(callbacks.WaitFor("rtp Enabled 0", restarted));
        EXPECT_TRUE(callbacks.WaitFor("rtp ScanNetworkFiles 0", restarted));
        EXPECT_FALSE(program->realTime.Enabled());
        // Written after the network switch has been reported off, as in the test above, so the
        // file is neither judged while it is written nor refused when it is opened.
        const fs::path late = watched / "late" / "eicar.com";
        CorvaneTestSupport::WriteFile(late, eicar);
        EXPECT_EQ(OpenError(late), 0);
        // The process id is that of the restarted service, so the refusals logged by the first run
        // are not counted and zero is expected.
        EXPECT_EQ(KernelLines(service.Pid(), L"Refused IRpc", Logger::LevelWarning), 0u);
    });
}

}  // namespace
