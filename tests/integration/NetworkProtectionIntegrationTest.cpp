// The firewall through the installed service, in a network namespace of the test's own with a second host on a
// veth pair: the store an earlier run left is in force from the start, per port and per program, and the table
// goes with the service while the store stays.

#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "InstalledService.h"
#include "NetworkProtectionStore.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::ConnectTcp;
using CorvaneTestSupport::ListenTcp;
using CorvaneTestSupport::PeerNamespace;
using IntegrationTests::RunningService;

const char* const Table = "corvane_firewall";

// The variable is read on each call, so the path follows the override that SetUp puts in place. It
// must be set beforehand, as a null from getenv cannot become a path.
fs::path DataFolder() { return fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11"; }

// The messages of the service process that ran longest.
std::vector<std::wstring> ServiceMessages(const std::wstring& component) {
    // Length is counted in log entries. The comparison below is strict, so on a tie the log met
    // first stays and an empty log never replaces anything.
    std::vector<ServiceProgramsTestSupport::LogEntry> longest;
    const fs::path logs = DataFolder() / "Logs";
    // Until a service has made the folder there are no messages; the empty answer lets a polling
    // caller ask again, where the directory iterator would throw.
    if (!fs::exists(logs)) return {};
    for (const auto& entry : fs::directory_iterator(logs)) {
        const std::string name = entry.path().filename().string();
        const std::size_t pid = name.find("PID");
        const std::string suffix = "_CorvaneService.log";
        // The size is checked before the compare, since for a name shorter than the suffix the
        // subtraction would wrap around and compare would throw.
        if (pid == std::string::npos || name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // stoul stops at the first character that is no digit, so a name ending in
        // "PID412_CorvaneService.log" gives process 412.
        auto log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService",
                                                              static_cast<pid_t>(std::stoul(name.substr(pid + 3))));
        if (log.size() > longest.size()) longest = std::move(log);
    }
    return ServiceProgramsTestSupport::Messages(longest, component);
}

// Reads the logs afresh on every call, so it can be polled. The text may stand anywhere in a
// message: "Adapters count: " matches whatever number follows it.
bool Logged(const std::wstring& component, const std::wstring& text) {
    for (const std::wstring& message : ServiceMessages(component))
        if (message.find(text) != std::wstring::npos) return true;
    return false;
}

bool TableListed() { return CorvaneTestSupport::RunProgram({"nft", "list", "table", "inet", Table}) == 0; }

// Owns one socket and closes it at the end of its scope; a negative value, as a failed call
// returns, is held but not closed. Copying is barred because two owners would close the same
// number twice, the second time perhaps after it had been given to another file.
class Descriptor {
  public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }

  private:
    int descriptor_;
};

class NetworkProtectionIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
        // A data folder of this test's own: the store one test leaves is not the next one's earlier run.
        appData_ =
            std::make_unique<CorvaneTestSupport::ScopedEnvironment>("CORVANE_COMMON_APPDATA", data_.Path().string());
        peer_ = std::make_unique<PeerNamespace>();
        ASSERT_TRUE(peer_->Ready()) << peer_->Failure();
        // Each port has its part: 8000 is denied by the stored rule, 8001 is named by no port rule
        // and serves as the control, and 8002 stays open until the test adds a rule for it.
        for (const unsigned short port : {8000, 8001, 8002}) {
            // The socket comes from the peer, so the server listens on the second host while
            // Connects opens its sockets on the test's side. Nothing accepts: the kernel completes
            // a TCP handshake for a listening socket by itself.
            servers_.push_back(
                std::make_unique<Descriptor>(ListenTcp(peer_->Socket(AF_INET, SOCK_STREAM), "0.0.0.0", port)));
            ASSERT_GE(servers_.back()->Get(), 0);
        }
        IntegrationTests::CopyInstallTree(CORVANE_INSTALL_ROOT, root_.Path());
        // Two copies of one program that differ only in their path, so a different outcome can
        // only come from the path in the rule. programs_[0] is the denied copy, programs_[1] the
        // allowed one.
        for (const char* name : {"denied", "allowed"}) {
            const fs::path program = root_.Path() / "programs" / name / "probe";
            fs::create_directories(program.parent_path());
            fs::copy_file(CONNECT_PROBE, program);
            programs_.push_back(program.string());
        }
    }

    // The store as an earlier run left it: firewall on, default allow, one rule denying the peer's TCP port
    // 8000, one denying the first copy of the probe, and the migration done.
    void StoreEarlierRun() {
        // Call this before the service starts, so that the service finds the store already there,
        // and after SetUp has set the data folder and made the peer and the program copies whose
        // address and path go into the rows.
        const fs::path options = DataFolder() / "Options";
        fs::create_directories(options);
        sqlitepp::session store((options / "NetworkProtection.db").string());
        // With 0 as the default action whatever no rule names passes, so a refused connection
        // points to one of the two rules below.
        IntegrationTests::CreateNetworkProtectionStore(store, 0);
        // Rule 1 has action 1 (deny), protocol 6 (TCP) and no process path. Its port row points
        // back to it by rule_id 1, and the equal ends 8000 to 8000 make a range of a single port.
        for (const char* statement : {
                 "insert into rules values(1, 1, 6, 3, 3, null, null)",
                 "insert into remote_ports_ranges values(null, 1, 8000, 8000)",
             })
            store.exec(statement);
        sqlitepp::statement remote(store);
        remote << "insert into remote_networks values(null, 1, :ip)", sqlitepp::use(std::string(peer_->PeerAddress()));
        remote.exec();
        sqlitepp::statement program(store);
        // No port or network row refers to rule 2, so the process path is what singles out its
        // traffic. That is why the test can probe it on 8001, which rule 1 leaves open.
        program << "insert into rules values(2, 1, 0, 3, 3, null, :path)",
            sqlitepp::use(fs::path(programs_[0]).wstring());
        program.exec();
    }

    bool Connects(unsigned short port) {
        // A new socket for each try, as one that has connected cannot connect again; this lets the
        // tests poll the call. Close-on-exec keeps it out of the programs the test starts.
        const Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return ConnectTcp(socket.Get(), peer_->PeerAddress(), port, 2000);
    }
    // The connection is made by the copied program in a process of its own, so a rule by path
    // applies to that copy and not to the test.
    bool ProbeConnects(std::size_t program, unsigned short port) {
        return CorvaneTestSupport::RunProgram({programs_[program], peer_->PeerAddress(), std::to_string(port)}) == 0;
    }
    // Joins the first column of the rows with ";" and writes a null as "NULL": rows 1, 2 and 3
    // give "1;2;3", no row gives an empty string.
    std::string StoreRows(const std::string& query) {
        sqlitepp::session store((DataFolder() / "Options" / "NetworkProtection.db").string());
        std::optional<std::string> value;
        std::string all;
        sqlitepp::statement statement(store);
        statement << query, sqlitepp::into(value);
        while (statement.exec()) all += (all.empty() ? "" : ";") + value.value_or("NULL");
        return all;
    }
    fs::path InstallFolder() const { return root_.Path() / IntegrationTests::InstallFolderName; }

    // Members go in reverse order: the servers close before the peer goes, and the environment is
    // restored before the data folder it pointed to is removed.
    CorvaneTestSupport::TemporaryFolder data_;
    std::unique_ptr<CorvaneTestSupport::ScopedEnvironment> appData_;
    std::unique_ptr<PeerNamespace> peer_;
    std::vector<std::unique_ptr<Descriptor>> servers_;
    CorvaneTestSupport::TemporaryFolder root_;
    std::vector<std::string> programs_;
};

TEST_F(NetworkProtectionIntegration, TheStoredRulesAreInForceFromTheStartAndTheTableGoesWithTheService) {
    StoreEarlierRun();
    ASSERT_TRUE(Connects(8000)) << "nothing filters before the service";
    {
        // The service lives as long as this block, so the checks after it see what a stopped
        // service leaves behind.
        RunningService service(InstallFolder());
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(
            [] { return Logged(L"CorvaneNetworkProtection", L"Adapters count: "); }));
        EXPECT_TRUE(Logged(L"CorvaneServiceKernel", L"CreateNetworkProtection"));
        ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(TableListed));
        // Profiles for the adapters may apply the core before the start has loaded the stored rules.
        std::string table;
        // The message is built only on failure: its comma expression runs nft once more, fills the
        // string and then yields it for printing.
        EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil([this] { return !Connects(8000); }, std::chrono::seconds(30)))
            << (CorvaneTestSupport::RunProgram({"nft", "list", "table", "inet", Table}, 0, &table), table);
        EXPECT_TRUE(Connects(8001));
        // Both copies try the same open port, so the port rule has no part in the outcome.
        EXPECT_FALSE(ProbeConnects(0, 8001)) << "the denied program";
        EXPECT_TRUE(ProbeConnects(1, 8001)) << "another program";

        // Through the firewall's remote-call interface: both stored rules, then one more. The caller is root, so
        // changing the rules is allowed; with no PIN set the PIN lock's worker runs the change by itself. The
        // servers answer before the kernel has handed them the PIN lock, which drops a change meanwhile.
        ASSERT_TRUE(
            ServiceProgramsTestSupport::WaitUntil([] { return Logged(L"CorvaneServiceKernel", L"kernel init done"); }));
        using CorvaneServiceKernel::IRpcNetworkProtection;
        CorvaneServiceKernel::RcfClient<IRpcNetworkProtection> client(
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<IRpcNetworkProtection>()));
        ASSERT_TRUE(IntegrationTests::IdentifiedOnceServed(client, L"/test/CorvaneNetworkProtectionIntegrationTests"));
        EXPECT_TRUE(client.Initialized());
        EXPECT_TRUE(client.Enabled());
        std::vector<CorvaneServiceKernel::Rule> rules;
        client.QueryRules(0, 0, rules);
        // Fatal, because the lines below index into the list. They expect the stored order: rule 1
        // with its port and network first, then rule 2 with the program's path.
        ASSERT_EQ(2u, rules.size());
        ASSERT_EQ(1u, rules[0].RemotePorts.size());
        EXPECT_EQ(8000u, rules[0].RemotePorts[0].MinValue);
        ASSERT_EQ(1u, rules[0].RemoteNetworks.size());
        EXPECT_EQ(peer_->PeerAddress(), rules[0].RemoteNetworks[0].Ip);
        EXPECT_EQ(fs::path(programs_[0]).wstring(), rules[1].Process.Path);

        // No id is given here; the rows read at the end show the rule stored as 3. It names no
        // process, so it also covers the test's own sockets.
        CorvaneServiceKernel::Rule added;
        added.Action = CorvaneNetworkProtection::Action::Deny;
        added.Protocol = 6;
        added.RemoteNetworks.push_back({peer_->PeerAddress()});
        added.RemotePorts.push_back({8002, 8002});
        // The port must be open just before the change, or its closing would prove nothing about
        // the new rule.
        ASSERT_TRUE(Connects(8002));
        client.AddRule(added);
        EXPECT_TRUE(
            ServiceProgramsTestSupport::WaitUntil([this] { return !Connects(8002); }, std::chrono::seconds(30)));
        EXPECT_TRUE(Connects(8001));
    }
    EXPECT_FALSE(TableListed());
    // Port 8000 is open again although its rule is still in the store: the rules hold only while
    // the service runs.
    EXPECT_TRUE(Connects(8000));
    EXPECT_EQ("1;2;3", StoreRows("select id from rules order by id"));
    EXPECT_EQ("8002", StoreRows("select min_value from remote_ports_ranges where rule_id=3"));
    EXPECT_EQ("0", StoreRows("select count(*) from stealth_and_ics_dropped"));
}

TEST_F(NetworkProtectionIntegration, WithThePacketFilterOffTheModuleStartsAndMakesNoTable) {
    StoreEarlierRun();
    // Set before the service is started, because a process receives its environment at its start,
    // and declared outside the block so that it outlasts the service.
    CorvaneTestSupport::ScopedEnvironment off("CORVANE_NETFILTER", std::string("off"));
    {
        RunningService service(InstallFolder());
        ASSERT_TRUE(service.Started());
        // Waiting for the module's own message comes first; straight after the start a missing
        // table would say nothing about the setting.
        ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil(
            [] { return Logged(L"CorvaneNetworkProtection", L"Adapters count: "); }));
        EXPECT_FALSE(TableListed());
        EXPECT_TRUE(Connects(8000));
    }
    EXPECT_EQ("1;2", StoreRows("select id from rules order by id"));
}

}  // namespace
