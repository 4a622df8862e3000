// The application updater through the real programs, from a copy of the install tree, with the three update
// services played by the loopback test server that the web-service settings file names: the service's check and
// its callback, the library loaded in a test's own process, and the command line's updateapp.
#include "InstalledService.h"

#include "CallbackRecorded.h"
#include "ConsoleRun.h"
#include "CorvaneApplicationUpdater/IDirector.h"
#include "CorvaneApplicationUpdater/IParameters.h"
#include "CorvaneServiceKernel/IRpcApplicationUpdater.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "MsiHelper/Version.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::string Components = "/components.asmx";
const std::string Version = "/version.asmx";
const std::string Update = "/update.asmx";
const std::string Url = "https://updates.corvane.test/download";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

SoapTestServer::Answer Answer(const std::string& body) {
    SoapTestServer::Answer answer;
    answer.body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
        body + "</soap:Body></soap:Envelope>";
    return answer;
}

// The engine is offered newer; the application itself older, so the force question is asked and answered yes.
void EnqueueAnUpdate(SoapTestServer& server) {
    server.Enqueue(
        Components,
        Answer("<GetComponentsInfoOsTypeResponse xmlns=\"http://tempuri.org/\"><GetComponentsInfoOsTypeResult>"
               "<Components><ComponentInfo><Id>AntimalwareEngine</Id><Notes>faster scans</Notes>"
               "<Version>1.0.1.0</Version><DownloadUrl>https://d.test/e</DownloadUrl></ComponentInfo>"
               "<ComponentInfo><Id>CorvaneInstaller</Id><Version>11.12.945.8000</Version>"
               "<DownloadUrl>https://d.test/i</DownloadUrl></ComponentInfo></Components>"
               "<ReleaseDateUtc>2016-07-21T10:00:00Z</ReleaseDateUtc></GetComponentsInfoOsTypeResult>"
               "</GetComponentsInfoOsTypeResponse>"));
    server.Enqueue(Version, Answer("<GetVersionInfoOsTypeResponse xmlns=\"http://tempuri.org/\">"
                                   "<GetVersionInfoOsTypeResult><SiteLink>" +
                                   Url + "</SiteLink></GetVersionInfoOsTypeResult></GetVersionInfoOsTypeResponse>"));
    server.Enqueue(Update, Answer("<ForceUpdateOsTypeResponse xmlns=\"http://tempuri.org/\"><ForceUpdateOsTypeResult>"
                                  "<IsNeedUpdate>true</IsNeedUpdate></ForceUpdateOsTypeResult>"
                                  "</ForceUpdateOsTypeResponse>"));
}

const std::string Expected = "2 1.0.0.5 1.0.1.0 faster scans | " + Url + " forced";

class ApplicationUpdaterIntegration : public ::testing::Test {
  protected:
    ApplicationUpdaterIntegration() {
        CopyInstallTree(InstallRoot, installRoot_);
        CorvaneTestSupport::WriteFile(products_, R"({"products": [
                {"ProductCode": "{1}", "ProductName": "AntimalwareEngine", "VersionString": "1.0.0.5"},
                {"ProductCode": "{2}", "ProductName": "CorvaneInstaller", "VersionString": "11.12.945.9000"}]})");
        CorvaneTestSupport::WriteFile(settings_, "{\"components\": {\"endpoint\": \"" + server_.Url(Components) +
                                                     "\"}, \"version\": {\"endpoint\": \"" + server_.Url(Version) +
                                                     "\"}, \"update\": {\"endpoint\": \"" + server_.Url(Update) +
                                                     "\"}}");
        ::chmod(settings_.c_str(), 0600);
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const fs::path installFolder_ = installRoot_ / InstallFolderName;
    const fs::path products_ = folder_.Path() / "InstalledProducts.json";
    const fs::path settings_ = folder_.Path() / "WebServices.json";
    SoapTestServer server_;
    const ScopedEnvironment productsSetting_{"CORVANE_INSTALLED_PRODUCTS", products_.string()};
    const ScopedEnvironment settingsSetting_{"CORVANE_WEB_SERVICES", settings_.string()};
};

class Received {
  public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    std::string Nth(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, 60s, [&] { return lines_.size() >= n; });
        return lines_.size() >= n ? lines_[n - 1] : "(none)";
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

std::string Describe(const std::vector<Kernel::InstallerComponent>& records, const std::wstring& url, bool force) {
    std::string text;
    for (const auto& record : records)
        text += std::to_string(record.Id) + " " + Narrow(record.InstalledVersion) + " " +
                Narrow(record.AvailableVersion) + " " + Narrow(record.Notes) + " | ";
    return text + Narrow(url) + (force ? " forced" : " free");
}

TEST_F(ApplicationUpdaterIntegration, TheServicesCheckReachesTheProgramsAFailedCheckKeepsItAndTheStopDoesNotWait) {
    std::optional<RunningService> service;
    service.emplace(installFolder_);
    ASSERT_TRUE(service->Started());
    // The service checks once at the end of its start-up; nothing is scripted for that one.
    ASSERT_TRUE(server_.WaitForRequest(Components, 1, 60s));

    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcApplicationUpdater> updater(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcApplicationUpdater>()));
    ASSERT_TRUE(IdentifiedOnceServed(updater, L"/opt/corvane/CorvaneTray"));
    Received received;
    RCF::ScriptedServant<Kernel::IRpcApplicationUpdaterSignal> receiver;
    receiver.on<Kernel::IRpcApplicationUpdaterSignal::Method::NewVersionAvailable>(
        [&](const std::vector<Kernel::InstallerComponent>& records, const std::wstring& url, bool force) {
            received.Add(Describe(records, url, force));
        });
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    callbackServer.bind<Kernel::IRpcApplicationUpdaterSignal>(receiver);
    callbackServer.start();
    RCF::createCallbackConnection(updater, callbackServer);
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcApplicationUpdater>());

    EnqueueAnUpdate(server_);
    // The start-up check may still be running, and refuses a second one meanwhile: ask until one is under way.
    ASSERT_TRUE(server_.AskUntilRequest([&] { updater.CheckForNewVersion(); }, Components, 2, 60s));
    EXPECT_EQ(received.Nth(1), Expected);
    std::vector<Kernel::InstallerComponent> records;
    std::wstring url;
    bool force = false;
    EXPECT_TRUE(updater.IsNewVersionAvailable(records, url, force));
    EXPECT_EQ(Describe(records, url, force), Expected);

    // The components call fails (nothing scripted: 404): the answer stays.
    ASSERT_TRUE(server_.AskUntilRequest([&] { updater.CheckForNewVersion(); }, Components, 3, 30s));
    // Nothing more happens within a while: the updater tells nothing when a components call fails, and its answer
    // must stay.
    std::this_thread::sleep_for(200ms);
    records.clear();
    EXPECT_TRUE(updater.IsNewVersionAvailable(records, url, force));
    EXPECT_EQ(Describe(records, url, force), Expected);

    // Update services that never answer do not hold up the service's stop.
    SoapTestServer::Answer never;
    never.delay = 600s;
    server_.Enqueue(Components, never);
    ASSERT_TRUE(server_.AskUntilRequest([&] { updater.CheckForNewVersion(); }, Components, 4, 30s));
    const auto start = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The library loaded by its file name from the install folder, in this process, without a kernel: a check made
// synchronous by Join gives what the service's check gives.
TEST_F(ApplicationUpdaterIntegration, TheLibraryInAProgramsOwnProcess) {
    EnqueueAnUpdate(server_);
    auto library = boost::make_shared<DllHelper::Dll>(installFolder_ / "libCorvaneApplicationUpdater.so");
    boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> director =
        DllHelper::CreateModule<CorvaneApplicationUpdater::IParameters, CorvaneApplicationUpdater::IDirector>(library);
    director->CheckForNewVersion();
    director->Join();
    EXPECT_TRUE(director->LastCheckCompleted());
    boost::intrusive_ptr<CorvaneApplicationUpdater::IComponents> components;
    std::wstring url;
    director->UpdateInfo(components, url);
    ASSERT_TRUE(components);
    std::vector<Kernel::InstallerComponent> records;
    for (std::uint64_t i = 0; i < components->Count(); ++i) {
        const auto component = components->Get(i);
        Kernel::InstallerComponent record;
        record.Id = component->Id();
        if (component->InstalledVersion())
            record.InstalledVersion = MsiHelper::Version::ToString(*component->InstalledVersion());
        if (component->AvailableVersion())
            record.AvailableVersion = MsiHelper::Version::ToString(*component->AvailableVersion());
        if (component->Notes()) record.Notes = *component->Notes();
        records.push_back(record);
    }
    EXPECT_EQ(Describe(records, url, director->ForceUpdate()), Expected);
    components.reset();
    director.reset();
    library.reset();
}

// updateapp from the install folder: the listing, no updater product so no installer; a failed check says
// nothing and fails.
TEST_F(ApplicationUpdaterIntegration, UpdateAppFromTheInstallFolder) {
    EnqueueAnUpdate(server_);
    const auto run = CorvaneCommandLineTests::RunConsoleProgram(installFolder_ / "CorvaneCommandLine", {"--updateapp"});
    EXPECT_EQ(run.output,
              "Update is available\n\nComponent name: AntimalwareEngine\nInstalled version: 1.0.0.5\n"
              "Candidat version: 1.0.1.0\nNo app installed\n");
    EXPECT_EQ(run.exitCode, 0);

    const auto failed =
        CorvaneCommandLineTests::RunConsoleProgram(installFolder_ / "CorvaneCommandLine", {"--updateapp"});
    EXPECT_EQ(failed.output, "");
    EXPECT_EQ(failed.exitCode, 1);
    const auto log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneCommandLine", failed.pid);
    bool logged = false;
    for (const auto& entry : log)
        logged = logged || (entry.level == 4000 && entry.function == "CorvaneCommandLine::Slave::NewVersionAvailable");
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace IntegrationTests
