// The kernel's start-up and shut-down, in-process and through the kernel library as the service loads it.

#include "CorvaneServiceKernel/IKernel.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"
#include "KernelTestSupport.h"
#include "Logger/LoggerHolder.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>

namespace KernelTests {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::size_t SocketCount() {
    std::size_t sockets = 0;
    for (const auto& entry : fs::directory_iterator(std::getenv("CORVANE_RPC_DIR")))
        sockets += entry.symlink_status().type() == fs::socket_file ? 1 : 0;
    return sockets;
}

// What the shut-down asks of the modules, in its order.
std::vector<std::string> StopOrder() {
    std::vector<std::string> order = {"ApplicationUpdater: StopScheduler", "ApplicationUpdater: Stop",
                                      "ApplicationUpdater: JoinScheduler", "ApplicationUpdater: Join"};
    for (const char* slot :
         {"GamingMode", "Reset", "Time", "DefinitionsUpdater", "DefinitionsUpdaterScheduler", "Quarantine"}) {
        order.push_back(std::string(slot) + ": Stop");
        order.push_back(std::string(slot) + ": Join");
    }
    for (const char* line :
         {"Scanner: Scanner.Stop", "Scanner: Scanner.Join", "Scanner: Cleaner.Stop", "Scanner: Cleaner.Join"})
        order.push_back(line);
    for (const char* slot : {"ScannerScheduler", "RealTimeProtection", "ParentalControl", "Promo", "Feedback",
                             "Halvenet", "Notice", "Statistics", "PinCode"}) {
        order.push_back(std::string(slot) + ": Stop");
        order.push_back(std::string(slot) + ": Join");
    }
    return order;
}

std::vector<std::string> StopLines(const std::vector<std::string>& journal) {
    std::vector<std::string> lines;
    for (const std::string& line : journal) {
        const std::string operation = line.substr(line.find(": ") + 2);
        if (operation == "Stop" || operation == "Join" || operation == "StopScheduler" ||
            operation == "JoinScheduler" || operation.find(".Stop") != std::string::npos ||
            operation.find(".Join") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// The unload order of the libraries: the reverse of their load order, PinCode's first.
std::vector<std::string> UnloadOrder() {
    std::vector<std::string> order = {"PinCode: unload"};
    const auto& libraries = ModulesTests::LibrariesInLoadOrder();
    for (auto library = libraries.rbegin(); library != libraries.rend(); ++library)
        if (library->slot != "PinCode") order.push_back(library->slot + ": unload");
    return order;
}

std::vector<std::string> Matching(const std::vector<std::string>& journal, const std::string& ending) {
    std::vector<std::string> lines;
    for (const std::string& line : journal)
        if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
            lines.push_back(line);
    return lines;
}

// The module set's unloads: from PinCode's, the first, on. The security-center status query loads and lets go
// of the bridge library by itself before the set holds it, which the journal shows too.
std::vector<std::string> SetUnloads(const std::vector<std::string>& journal) {
    const std::vector<std::string> unloads = Matching(journal, ": unload");
    const auto first = std::find(unloads.begin(), unloads.end(), "PinCode: unload");
    return std::vector<std::string>(first, unloads.end());
}

std::vector<std::string> Without(std::vector<std::string> lines, const std::string& line) {
    lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
    return lines;
}

std::ptrdiff_t IndexOf(const std::vector<std::string>& journal, const std::string& line, bool last = false) {
    const auto found = last ? std::find(journal.rbegin(), journal.rend(), line).base() - 1
                            : std::find(journal.begin(), journal.end(), line);
    return found - journal.begin();
}

class StartUpAndShutDown : public KernelFixture {};

TEST_F(StartUpAndShutDown, RunInTheirOrderAndTheShutDownStopsTheModulesBeforeTheLibrariesGo) {
    auto kernel = Start();
    EXPECT_EQ(SocketCount(), 25u);

    const std::vector<std::wstring> steps = {L"RegisterInWsc",
                                             L"Start tray from service.",
                                             L"CorvaneTray.exe has an invalid digital signature.",
                                             L"clear logs",
                                             L"Clear crash dumps",
                                             L"CreateModules",
                                             L"LoadLibraries",
                                             L"CreateRpcs",
                                             L"SetDependencies",
                                             L"SetDefinitionsUpdaterDependencies",
                                             L"SetResetDependencies",
                                             L"SetRealTimeProtectionDependencies",
                                             L"SetNetworkProtectionDependencies",
                                             L"Starting definitions version check",
                                             L"Starting user activity tracking",
                                             L"start check for new version"};
    std::vector<std::wstring> logged;
    for (const auto& line : AllLines()) logged.push_back(line.message);
    EXPECT_THAT(Only(logged, steps), ElementsAreArray(steps));
    EXPECT_EQ(Count(L"kernel init done"), 0u) << "the kernel object logs that, not the manager";

    const std::vector<std::string> jobs = {"Scanner: StartVersionCheck", "WebProtection: StartMalwareUrlsUpdater",
                                           "Statistics: Start", "ApplicationUpdater: CheckForNewVersion",
                                           "DefinitionsUpdater: Start 1"};
    EXPECT_THAT(Only(modules_.Journal(), jobs),
                ElementsAreArray(std::vector<std::string>(jobs.begin(), jobs.end() - 1)))
        << "every engine exists, so no definitions update is started";
    EXPECT_THAT(Only(modules_.Journal(), std::vector<std::string>{"Statistics: MessageCreated product=" +
                                                                  std::to_string(CORVANE_PRODUCT_EDITION)}),
                ::testing::SizeIs(1))
        << "the active-use report names the build's edition";
    EXPECT_TRUE(WaitForMessage(L"Wsc successfuly updated"));

    kernel.reset();
    const auto journal = modules_.Journal();
    EXPECT_THAT(StopLines(journal), ElementsAreArray(StopOrder()));
    EXPECT_THAT(SetUnloads(journal), ElementsAreArray(UnloadOrder()));
    // The protections are reported off after the modules stopped and before any of them goes.
    const std::vector<std::string> reportsOff = {"Wsc: Antispyware.SwitchOff", "Wsc: Antivirus.SwitchOff",
                                                 "Wsc: Firewall.SwitchOff"};
    EXPECT_THAT(Only(journal, reportsOff), ElementsAreArray(reportsOff));
    EXPECT_LT(IndexOf(journal, "PinCode: Join"), IndexOf(journal, "Wsc: Antispyware.SwitchOff"));
    EXPECT_LT(IndexOf(journal, "Wsc: Firewall.SwitchOff"), IndexOf(journal, "ApplicationUpdater: ~Director"));
    EXPECT_LT(IndexOf(journal, "ApplicationUpdater: ~Director", true), IndexOf(journal, "PinCode: unload"));
    EXPECT_EQ(SocketCount(), 0u);
}

TEST_F(StartUpAndShutDown, AStepThatRaisesEndsTheStartUpWithItsTextAtLevel5000AndLeavesNothingRunning) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::wstring prefix;  // what the level-5000 line carries before the thrown text
        std::string thrownText;
    };
    const std::string rpcFolder = std::getenv("CORVANE_RPC_DIR");
    const Case cases[] = {
        {"a module raising a plain standard exception", [] { ::setenv("CORVANE_FAKE_FAIL_Statistics", "standard", 1); },
         L"", "Statistics failed without boost"},
        {"a server that cannot be started", [&] { ::chmod(rpcFolder.c_str(), 0775); }, L"RCF::Exception:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modules_.ForgetLog();
        const std::size_t journalBefore = modules_.Journal().size();
        c.arrange();
        std::string thrown;
        try {
            Start();
            ADD_FAILURE() << "the start-up went through";
        } catch (const ExceptionHelper::Exception& failure) {
            thrown = failure.what();
        }
        ::unsetenv("CORVANE_FAKE_FAIL_Statistics");
        ::chmod(rpcFolder.c_str(), 0755);

        const auto fatal = modules_.LinesOf("CorvaneServiceKernel::RpcManager::RpcManager");
        ASSERT_EQ(fatal.size(), 1u);
        EXPECT_EQ(fatal[0].level, 5000u);
        EXPECT_FALSE(thrown.empty());
        EXPECT_EQ(fatal[0].message, c.prefix + StringHelper::ToWide(thrown));
        if (!c.thrownText.empty()) {
            EXPECT_EQ(thrown, c.thrownText);
        }
        EXPECT_THAT(Messages("SetDependencies"), IsEmpty()) << "no step after the failed one ran";
        EXPECT_EQ(SocketCount(), 0u);

        const auto all = modules_.Journal();
        const std::vector<std::string> journal(all.begin() + static_cast<std::ptrdiff_t>(journalBefore), all.end());
        EXPECT_THAT(StopLines(journal), IsEmpty()) << "a kernel that never ran does not stop its modules";
        // The registration thread asks the same security-center library while the set is being made, so that
        // library goes when the last of the two lets go of it (and the thread may load it once more); every
        // other library goes in the set's order.
        EXPECT_THAT(Without(SetUnloads(journal), "Wsc: unload"),
                    ElementsAreArray(Without(UnloadOrder(), "Wsc: unload")));
        EXPECT_THAT(Matching(journal, ": unload"), Contains("Wsc: unload"));
    }
}

// A module whose stop throws is logged and the shut-down goes on: every other module still stops and joins,
// and every library still unloads in its order.
TEST_F(StartUpAndShutDown, AModuleWhoseStopThrowsDoesNotKeepTheOthersFromStopping) {
    CorvaneTestSupport::ScopedEnvironment failure("CORVANE_FAKE_FAIL_Time", "stop");
    auto kernel = Start();
    EXPECT_TRUE(WaitForMessage(L"Wsc successfuly updated"));
    kernel.reset();

    std::vector<std::string> expected = StopOrder();
    expected.erase(std::find(expected.begin(), expected.end(), "Time: Join"));
    const auto journal = modules_.Journal();
    EXPECT_THAT(StopLines(journal), ElementsAreArray(expected));
    EXPECT_THAT(SetUnloads(journal), ElementsAreArray(UnloadOrder()));
    const auto errors = modules_.LinesOf("CorvaneServiceKernel::RpcManager::StopModules");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, 4000u);
    EXPECT_EQ(errors[0].message.rfind(L"Time: ", 0), 0u);
    EXPECT_NE(errors[0].message.find(L"Time failed to stop"), std::wstring::npos);
}

// The shut-down gate: a module-signal handler that got in before the shut-down finishes before any module is
// stopped, and from the moment the shut-down starts no handler gets in, although the signals' connections
// still stand while the shut-down waits for the handler inside.
TEST_F(StartUpAndShutDown, AHandlerInsideFinishesFirstAndNoneGetsInOnceTheShutDownStarted) {
    const fs::path release = folder_.Path() / "release";
    fs::create_directories(release);
    // The reset handler is held at its first module call, the shut-down at its first stop.
    CorvaneTestSupport::ScopedEnvironment hold("CORVANE_FAKE_HOLD", "PinCode.Reset,ApplicationUpdater.StopScheduler");
    CorvaneTestSupport::ScopedEnvironment releaseSetting("CORVANE_FAKE_RELEASE", release.string());
    auto kernel = Start();
    EXPECT_TRUE(WaitForMessage(L"Wsc successfuly updated"));
    auto reset = kernel->ModulesForTesting()->Reset();
    auto updater = kernel->ModulesForTesting()->DefinitionsUpdater();

    std::thread resetting([&] { Fire(reset, "Resetting"); });
    ASSERT_TRUE(WaitUntil([&] { return Journaled("PinCode: Reset held"); }));
    std::thread shutDown([&] { kernel.reset(); });

    // Each signal runs its handler on the firing thread, before Fire returns: a signal that logs nothing was
    // refused at the gate.
    const std::wstring noUpdate = L"definitions updater no update";
    EXPECT_TRUE(WaitUntil([&] {
        const std::size_t before = Count(noUpdate);
        Fire(updater, "NoUpdate", 0, 2);
        return Count(noUpdate) == before;
    }));
    const std::size_t afterClosing = Count(noUpdate);
    for (int i = 0; i < 3; ++i) Fire(updater, "NoUpdate", 0, 2);
    EXPECT_EQ(Count(noUpdate), afterClosing) << "a handler got in after the shut-down started";
    EXPECT_THAT(StopLines(modules_.Journal()), IsEmpty()) << "a module stopped while a handler was inside";

    CorvaneTestSupport::WriteFile(release / "PinCode.Reset", "");
    resetting.join();
    EXPECT_TRUE(WaitUntil([&] { return Journaled("ApplicationUpdater: StopScheduler held"); }));
    const auto journal = modules_.Journal();
    EXPECT_LT(IndexOf(journal, "PinCode: RequestPinCodeSetup"), IndexOf(journal, "ApplicationUpdater: StopScheduler"))
        << "the handler inside ended before the first module stopped";
    // Every director reference of the test goes before the module set does.
    updater.reset();
    reset.reset();
    CorvaneTestSupport::WriteFile(release / "ApplicationUpdater.StopScheduler", "");
    shutDown.join();
    EXPECT_THAT(StopLines(modules_.Journal()), ElementsAreArray(StopOrder()));
}

// The kernel library as the service program uses it: loaded by full path, handed the logger, asked for the
// kernel, released.
class KernelLibrary : public KernelFixture {
  protected:
    KernelLibrary()
        : library_(boost::make_shared<DllHelper::Dll>(fs::path(CORVANE_INSTALL_DIR) / "CorvaneServiceKernel.dll")),
          setKernelLogger_(library_, "SetKernelLogger"),
          createKernel_(library_, "CreateKernel") {
        setKernelLogger_(Logger::LoggerHolder::Instance().Get());
    }

    std::vector<std::wstring> KernelObjectLines() const {
        std::vector<std::wstring> lines;
        for (const auto& line : AllLines())
            if (line.function.rfind("CorvaneServiceKernel::Detail::KernelImpl<struct CorvaneServiceKernel::IKernel>::",
                                    0) == 0)
                lines.push_back(line.message);
        return lines;
    }

    const boost::shared_ptr<DllHelper::Dll> library_;
    const DllHelper::Detail::DllFunction<CorvaneServiceKernel::SetKernelLoggerFunction> setKernelLogger_;
    const DllHelper::Detail::DllFunction<CorvaneServiceKernel::CreateKernelFunction> createKernel_;
};

TEST_F(KernelLibrary, CreatesTheKernelFromTheHostFolderAndReleasingItRunsTheKernelDown) {
    InstallProducts({{"AntimalwareEngine", false}, {"AvcEngine", false}});
    CorvaneServiceKernel::IKernelPtr kernel = createKernel_();
    ASSERT_TRUE(kernel);
    EXPECT_THAT(
        KernelObjectLines(),
        ElementsAreArray({L"init kernel. version=" CORVANE_KERNEL_VERSION_TEXT, L"antimalware engine installed=1",
                          L"rtp engine installed=0", L"antispam engine installed=0", L"antiphishing engine installed=0",
                          L"avc engine installed=1", L"firewall engine installed=0", L"kernel init done"}));
    // The bridge ("Wsc", loaded last) may also be loaded by the security-center status query at any time.
    std::vector<std::string> loaded;
    for (const std::string& line : modules_.Journal())
        if (line.find(": load ") != std::string::npos && line.rfind("Wsc:", 0) != 0) {
            loaded.push_back(line.substr(0, line.find(':')));
            EXPECT_EQ(fs::path(line.substr(line.find(": load ") + 7)).parent_path(), ModulesTests::HostFolder());
        }
    std::vector<std::string> loadOrder;
    for (const auto& library : ModulesTests::LibrariesInLoadOrder())
        if (library.slot != "Wsc") loadOrder.push_back(library.slot);
    EXPECT_THAT(loaded, ElementsAreArray(loadOrder)) << "from the host program's folder, in the table's order";
    EXPECT_EQ(SocketCount(), 25u);

    int stops = 0;
    boost::signals2::scoped_connection stop =
        kernel->ConnectStopRequest(CorvaneServiceKernel::IKernel::StopRequestSlot([&stops] { ++stops; }));
    stop.disconnect();
    kernel.reset();
    const auto journal = modules_.Journal();
    EXPECT_THAT(StopLines(journal), ElementsAreArray(StopOrder()));
    EXPECT_THAT(SetUnloads(journal), ElementsAreArray(UnloadOrder()));
    EXPECT_EQ(SocketCount(), 0u);
    EXPECT_EQ(stops, 0);
}

TEST_F(KernelLibrary, AStopAskedForBeforeTheHostConnectsReachesItWhenItConnects) {
    CorvaneServiceKernel::IKernelPtr kernel = createKernel_();
    ASSERT_TRUE(kernel);
    // A program asks as soon as the servers answer, before the host has connected its slot (the caller is the
    // kernel's own user, who may stop it without the PIN).
    CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcApplication> application(
        RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcApplication>()));
    application.StopServiceWithoutPin();

    int stops = 0;
    boost::signals2::scoped_connection stop =
        kernel->ConnectStopRequest(CorvaneServiceKernel::IKernel::StopRequestSlot([&stops] { ++stops; }));
    EXPECT_EQ(stops, 1);
    // Once connected, each request reaches the slot as it comes.
    application.StopServiceWithoutPin();
    EXPECT_EQ(stops, 2);
    stop.disconnect();
    kernel.reset();
}

TEST_F(KernelLibrary, AFailedStartUpFailsCreateKernelAfterTheVersionAndComponentLines) {
    CorvaneTestSupport::ScopedEnvironment failure("CORVANE_FAKE_FAIL_Statistics", "standard");
    try {
        createKernel_();
        ADD_FAILURE() << "CreateKernel gave a kernel";
    } catch (const std::exception& thrown) {
        EXPECT_STREQ(thrown.what(), "Statistics failed without boost");
        EXPECT_NE(dynamic_cast<const ExceptionHelper::Exception*>(&thrown), nullptr);
    }
    const auto lines = KernelObjectLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), L"init kernel. version=" CORVANE_KERNEL_VERSION_TEXT);
    EXPECT_EQ(Count(L"kernel init done"), 0u);
    EXPECT_EQ(Count(L"Statistics failed without boost"), 1u);
    EXPECT_EQ(SocketCount(), 0u);
    // The registration thread, started before the set is made, holds the security-center library too.
    const auto journal = modules_.Journal();
    EXPECT_THAT(Without(SetUnloads(journal), "Wsc: unload"), ElementsAreArray(Without(UnloadOrder(), "Wsc: unload")));
    EXPECT_THAT(Matching(journal, ": unload"), Contains("Wsc: unload"));
}

}  // namespace
}  // namespace KernelTests
