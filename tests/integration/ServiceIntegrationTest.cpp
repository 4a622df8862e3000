// The installed service with the real kernel, started and stopped by the service helper, on the test's own data
// and socket folders.
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ServiceProgramsTestSupport;
using IntegrationTests::SocketCount;
using IntegrationTests::WaitUntilServiceRuns;
namespace fs = boost::filesystem;

const fs::path InstallFolder = CORVANE_INSTALL_DIR;

// The log of the service process that ran (a refused second instance writes a short log of its own).
std::vector<LogEntry> ServiceLog() {
    std::vector<LogEntry> longest;
    const fs::path logs = fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Logs";
    for (const auto& entry : fs::directory_iterator(logs)) {
        const std::string name = entry.path().filename().string();
        const std::size_t pid = name.find("PID");
        const std::string suffix = "_CorvaneService.log";
        if (pid == std::string::npos || name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::vector<LogEntry> log =
            ReadProgramLog("CorvaneService", static_cast<pid_t>(std::stoul(name.substr(pid + 3))));
        if (log.size() > longest.size()) longest = std::move(log);
    }
    return longest;
}

std::vector<std::wstring> KernelMessagesStartingWith(const std::vector<LogEntry>& log, const std::wstring& prefix) {
    std::vector<std::wstring> found;
    for (const std::wstring& message : Messages(log, L"CorvaneServiceKernel"))
        if (message.compare(0, prefix.size(), prefix) == 0) found.push_back(message);
    return found;
}

TEST(ServiceIntegration, TheHelperStartsTheServiceWhoseInterfacesAnswerAndStopsIt) {
    ASSERT_EQ(RunProgram(InstallFolder / "CorvaneServiceHelper", {"--service-start"}), 0);
    ASSERT_TRUE(WaitUntilServiceRuns(InstallFolder));
    EXPECT_EQ(SocketCount(), 25u);

    {
        CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner> scanner(
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScanner>()));
        EXPECT_NO_THROW(scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"/test/CorvaneIntegrationTests"));
    }

    // What this build has no module for is refused, never taken for done: the registrar's switch fails with a
    // message of its own. The firewall's module is created, so its switch goes through. The registrar's and the
    // command line's updates reach the definitions updater.
    const struct {
        const char* target;
        int exitCode;
        long notAvailable;
    } switches[] = {{"--av", 1, 1}, {"--fw", 0, 0}};
    for (const auto& expected : switches) {
        pid_t pid = 0;
        EXPECT_EQ(RunProgram(InstallFolder / "CorvaneWscRegistrar", {"--enable", expected.target}, {}, &pid),
                  expected.exitCode)
            << expected.target;
        const std::vector<std::wstring> messages = Messages(ReadProgramLog("CorvaneWscRegistrar", pid));
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [](const std::wstring& message) {
                                    return message.find(L"is not available in this build") != std::wstring::npos;
                                }),
                  expected.notAvailable)
            << expected.target;
    }
    EXPECT_EQ(RunProgram(InstallFolder / "CorvaneWscRegistrar", {"--update", "--av"}), 0);
    EXPECT_EQ(RunProgram(InstallFolder / "CorvaneCommandLine", {"--updatedefs"}), 0);

    // A second service while one runs is refused and leaves the first one serving.
    EXPECT_NE(RunProgram(InstallFolder / "CorvaneService"), 0);
    EXPECT_EQ(SocketCount(), 25u);

    ASSERT_EQ(RunProgram(InstallFolder / "CorvaneServiceHelper", {"--service-stop"}), 0);
    EXPECT_TRUE(WaitUntil([] { return SocketCount() == 0; }));

    const std::vector<LogEntry> log = ServiceLog();
    const std::vector<std::wstring> service = Messages(log, L"CorvaneService");
    for (const wchar_t* expected :
         {L"starting service", L"set service status: 4", L"service stop request", L"set service status: 3"})
        EXPECT_NE(std::find(service.begin(), service.end(), expected), service.end()) << expected;
    EXPECT_EQ(service.back(), L"set service status: 1");

    EXPECT_EQ(KernelMessagesStartingWith(log, L"init kernel. version=").size(), 1u);

    // The firewall's module starts with the packet filter off (the test main's setting) and whatever user runs it.
    const std::vector<std::wstring> firewall = Messages(log, L"CorvaneNetworkProtection");
    EXPECT_TRUE(std::any_of(firewall.begin(), firewall.end(), [](const std::wstring& message) {
        return message.compare(0, 16, L"Adapters count: ") == 0;
    }));

    // The servers came up in their fixed order: the PIN code interface first, the application interface last.
    const std::vector<std::wstring> created = KernelMessagesStartingWith(log, L"Create");
    const auto rpcs = std::count_if(created.begin(), created.end(), [](const std::wstring& message) {
        return message.size() > 3 && message.compare(message.size() - 3, 3, L"Rpc") == 0;
    });
    EXPECT_EQ(rpcs, 25);
    const auto first = std::find(created.begin(), created.end(), L"CreatePinCodeRpc");
    const auto last = std::find(created.begin(), created.end(), L"CreateApplicationRpc");
    EXPECT_NE(first, created.end());
    EXPECT_NE(last, created.end());
    EXPECT_LT(first - created.begin(), last - created.begin());
}

}  // namespace
