// The kernel's set of interface servers: the order in which the interfaces come up and go, what each socket serves,
// what the server objects hold, and what a start that fails leaves behind. The lists here are written out by hand,
// since they state what the interface table must give (the orders, the sockets the programs compile in); a row of
// the table that one of them lacks is named by EveryRowOfTheInterfaceTableIsInEachListHere.

#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"
#include "HostingTestSupport.h"
#include "Libraries.h"
#include "Modules.h"
#include "RCF/Exception.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcApplication.h"
#include "Rpc/RpcEmailProtection.h"
#include "Rpc/RpcHandles.h"
#include "Rpc/RpcIncompatibles.h"
#include "Rpc/RpcNotificationCenter.h"
#include "Rpc/RpcPinCode.h"
#include "Rpc/RpcRealTimeProtection.h"
#include "Rpc/RpcScanner.h"
#include "Rpc/RpcScannerScheduler.h"
#include "Rpc/RpcWebProtection.h"

#include <gmock/gmock.h>

#include <boost/weak_ptr.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/inotify.h>

namespace CorvaneServiceKernel {
// The scanner interface as a newer program knows it: a method this service does not have.
RCF_BEGIN(IRpcScannerNewer, "IRpcScanner")
RCF_METHOD_R0(150, bool, Missing)
RCF_END(IRpcScannerNewer)
// Web protection as a newer program knows it.
RCF_BEGIN(IRpcWebProtectionNewer, "IRpcWebProtection")
RCF_METHOD_R0(150, bool, Missing)
RCF_END(IRpcWebProtectionNewer)
}  // namespace CorvaneServiceKernel

namespace HostingTests {
namespace {

using CorvaneServiceKernel::RcfClient;

namespace Kernel = CorvaneServiceKernel;
using ::testing::ElementsAreArray;

// What happens in the socket folder, in the order it happened.
class FolderEvents {
  public:
    // Non-blocking, so that Drain comes back once the queue is empty instead of waiting for the
    // next event.
    explicit FolderEvents(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        // Only what happens after this point is seen, so where a test creates its FolderEvents
        // decides what it checks. Linking a name into the folder reports IN_CREATE too, which is
        // how a listener's real name shows up.
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE), 0) << std::strerror(errno);
    }
    ~FolderEvents() { ::close(fd_); }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // The names of the sockets created (IN_CREATE) or deleted (IN_DELETE) so far. A listener binds under a
    // staging name ("<name>.~<process>.<n>") and links the real name once it listens; the staging names are
    // left out.
    std::vector<std::string> Names(std::uint32_t mask) {
        // The events read are kept in events_, so a test can ask for the created and then for the
        // deleted names, and a repeated call gives the earlier names again.
        Drain();
        std::vector<std::string> names;
        for (const auto& event : events_)
            if ((event.first & mask) && event.second.find(".~") == std::string::npos) names.push_back(event.second);
        return names;
    }

  private:
    void Drain() {
        // The buffer is read as inotify_event records, so it must be aligned like one.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            // An empty queue gives -1 on the non-blocking descriptor, which is the usual way out.
            // Any other read error also ends the loop, with the events gathered so far.
            if (length <= 0) return;
            for (ssize_t offset = 0; offset < length;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // The name is padded with null characters that len includes, so the string is
                // built up to the first null and not from len. An event without a name has len 0
                // and no name to read.
                events_.emplace_back(event->mask, event->len ? std::string(event->name) : std::string());
                // Records differ in length: with a 16-byte header and a len of 48, the next one
                // starts 64 bytes further on.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
    std::vector<std::pair<std::uint32_t, std::string>> events_;
};

// One interface as the programs know it, with what the kernel's set logs when it creates its server.
struct Interface {
    std::string name;
    std::string signalName;
    std::wstring pipeName;
    std::string creator;
    // Identifies on the interface's socket with a client of the interface.
    std::function<void()> identify;
    // Whether method 0 is Identify and the callback interface has no Identify.
    bool identifyIsMethodZero;
};

// Everything but the creator comes from the interface types themselves, so the tests compare the
// hand-written lists with what the service compiles in.
template <class Data>
Interface Describe(const std::string& creator) {
    typedef typename Data::Interface I;
    typedef typename Data::Signal Signal;
    Interface row;
    row.name = I::getInterfaceName();
    row.signalName = Signal::getInterfaceName();
    row.pipeName = Kernel::PipeName<I>();
    row.creator = creator;
    // The client is made when the function is called, so the table can be built before any server
    // runs. Each call uses a connection of its own, which goes when the function returns.
    row.identify = [] {
        RcfClient<I> client{RCF::Win32NamedPipeEndpoint(Kernel::PipeName<I>())};
        client.Identify(OwnProcessId(), L"/opt/corvane/CorvaneDesktop");
    };
    typedef typename I::RcfClientT Client;
    typedef typename Signal::RcfClientT SignalClient;
    const RCF::Detail::MethodId<0> zero;
    // The declaration is checked first, so the interface's method name is read only if method 0
    // exists. The callback interface may well have a method 0, as long as it has another name.
    row.identifyIsMethodZero = Client::rcfDeclared(zero) && std::string(Client::rcfMethodName(zero)) == "Identify" &&
                               std::string(SignalClient::rcfMethodName(zero)) != "Identify";
    return row;
}

// Pipe names are wide while inotify reports bytes, so names are compared in UTF-8.
std::string Narrow(const std::wstring& text) { return StringHelper::ToNarrow(text, StringHelper::CodePageUtf8); }

// In the order the set creates them.
const std::vector<Interface>& CreationOrder() {
    // Built once, on first use, and kept to the end of the program, which lets Find and its
    // callers hold references into it. The creator texts are compared letter by letter with the
    // logged function and message, so they must be spelled exactly as the service spells them,
    // "Definittions" included.
    static const std::vector<Interface> interfaces = {
        Describe<Kernel::RpcPinCodeData>("CreatePinCodeRpc"),
        Describe<Kernel::RpcApplicationUpdaterData>("CreateApplicationUpdaterRpc"),
        Describe<Kernel::RpcGamingModeData>("CreateGamingModeRpc"),
        Describe<Kernel::RpcResetData>("CreateResetRpc"),
        Describe<Kernel::RpcTimeData>("CreateTimeRpc"),
        Describe<Kernel::RpcDefinitionsUpdaterData>("CreateDefinittionsUpdaterRpc"),
        Describe<Kernel::RpcDefinitionsUpdaterSchedulerData>("CreateDefinittionsUpdaterSchedulerRpc"),
        Describe<Kernel::RpcIgnoreListData>("CreateIgnoreListRpc"),
        Describe<Kernel::RpcQuarantineData>("CreateQuarantineRpc"),
        Describe<Kernel::RpcScannerHistoryData>("CreateScannerHistoryRpc"),
        Describe<Kernel::RpcScannerData>("CreateScannerRpc"),
        Describe<Kernel::RpcScannerSchedulerData>("CreateScannerSchedulerRpc"),
        Describe<Kernel::RpcRealTimeProtectionHistoryData>("CreateRealTimeProtectionHistoryRpc"),
        Describe<Kernel::RpcRealTimeProtectionData>("CreateRealTimeProtectionRpc"),
        Describe<Kernel::RpcIncompatiblesData>("CreateIncompatiblesRpc"),
        Describe<Kernel::RpcEmailProtectionData>("CreateEmailProtectionRpc"),
        Describe<Kernel::RpcWebProtectionData>("CreateWebProtectionRpc"),
        Describe<Kernel::RpcNetworkProtectionData>("CreateNetworkProtectionRpc"),
        Describe<Kernel::RpcPromoData>("CreatePromoRpc"),
        Describe<Kernel::RpcFeedbackData>("CreateFeedbackRpc"),
        Describe<Kernel::RpcHalvenetData>("CreateHalvenetRpc"),
        Describe<Kernel::RpcNotificationCenterData>("CreateNotificationCenterRpc"),
        Describe<Kernel::RpcNoticeData>("CreateNoticeRpc"),
        Describe<Kernel::RpcAvcEngineData>("CreateAvcEngineRpc"),
        Describe<Kernel::RpcApplicationData>("CreateApplicationRpc"),
    };
    return interfaces;
}

// An unknown name throws, which fails the running test with that name instead of comparing against
// an empty row.
const Interface& Find(const std::string& name) {
    for (const Interface& row : CreationOrder())
        if (row.name == name) return row;
    throw std::logic_error("no interface " + name);
}

// Keeps the order of the names given, so the result can be compared directly with
// FolderEvents::Names: a pipe name is also the file name of its socket.
std::vector<std::string> Sockets(const std::vector<std::string>& interfaceNames) {
    std::vector<std::string> sockets;
    for (const std::string& name : interfaceNames) sockets.push_back(Narrow(Find(name).pipeName));
    return sockets;
}

class ServerSet : public HostingFixture {
  protected:
    std::vector<LoggerTests::RecordedLine> SetLines() const {
        std::vector<LoggerTests::RecordedLine> lines;
        // Leaves out what other parts of the service log, such as the Identify lines of the server
        // objects. A position of 0 from rfind means that the function name starts with the prefix.
        for (const LoggerTests::RecordedLine& line : Lines())
            if (line.function.rfind("CorvaneServiceKernel::RpcHandles::", 0) == 0) lines.push_back(line);
        return lines;
    }
};

// The socket of every interface, as the programs compile it in.
struct PeerSocket {
    const char* name;
    const wchar_t* pipe;
};
// The rows are alphabetical and looked up by name, so their order states nothing. The pipe names
// are written out and not taken from the headers: a changed name in the service would cut off
// programs already built with the old one, and must fail here.
const std::vector<PeerSocket>& PeerSockets() {
    static const std::vector<PeerSocket> sockets = {
        {"IRpcApplication", L"{8F3CDE0D-1936-4C5F-8027-F04C5621E125}"},
        {"IRpcApplicationUpdater", L"{1D5C2B5F-41EE-4ECF-855A-8426CB4C673E}"},
        {"IRpcAvcEngine", L"{6DB0375D-E472-489D-BC1C-E4103AA10186}"},
        {"IRpcDefinitionsUpdater", L"{F233D5BA-A17B-4410-8D7C-1401EECFF124}"},
        {"IRpcDefinitionsUpdaterScheduler", L"{E08C63E5-F6E9-47F2-B56C-C36169E8A52F}"},
        {"IRpcEmailProtection", L"{7F134F23-7FE1-4E86-A54F-C0BB2017F053}"},
        {"IRpcFeedback", L"{2901AE27-AB97-43DF-8A42-0698E049E2AC}"},
        {"IRpcGamingMode", L"{6E4A8F17-1018-4E98-BD15-43D9CBCEBCBD}"},
        {"IRpcHalvenet", L"{6264CA2B-3ECA-4EF6-BDAF-4A4A0C485D42}"},
        {"IRpcIgnoreList", L"{C2098F12-6693-4EE0-9B17-7FE94CC4CF2A}"},
        {"IRpcIncompatibles", L"{26886D40-3A8A-4E32-A15D-8600E9150B75}"},
        {"IRpcNetworkProtection", L"{1CF2451E-2934-43C7-AEA9-0212FD30883D}"},
        {"IRpcNotice", L"{8C23B8BE-EEB1-4E28-9452-8F53CC0060F1}"},
        {"IRpcNotificationCenter", L"{0D84D47C-6402-4030-B168-BDC856FC8E59}"},
        {"IRpcPinCode", L"{B39F9B61-C892-4D30-B80B-8F83ED4B5F38}"},
        {"IRpcPromo", L"{2438B528-3E88-4D38-A5DB-E6620EA0ACCB}"},
        {"IRpcQuarantine", L"{2221E77B-07E8-4637-AD57-D4270B79A389}"},
        {"IRpcRealTimeProtection", L"{11F921E3-69B0-4E43-A7D7-BBF14286EDCC}"},
        {"IRpcRealTimeProtectionHistory", L"{8E263433-82E4-4B68-B6D9-58FA30E97922}"},
        {"IRpcReset", L"{8F2F6267-9692-4579-8542-E2DCD8C3ABB7}"},
        {"IRpcScanner", L"{A2F45D53-4F62-47CC-9051-E7A766726367}"},
        {"IRpcScannerHistory", L"{6CC038FB-D0B4-4F1F-8AEE-C89CD7F6B3DB}"},
        {"IRpcScannerScheduler", L"{07EB1150-DC60-4404-B352-B592E9C37BFC}"},
        {"IRpcTime", L"{4B1871C1-20D9-4C5E-8431-B4BE5174A864}"},
        {"IRpcWebProtection", L"{27CA7DB8-8E05-488F-9A62-0FEFEF496E73}"},
    };
    return sockets;
}

// The order the set takes the interfaces down in.
const std::vector<std::string>& StopOrder() {
    // Not the creation order turned round. It is the creation order with three interfaces moved:
    // IRpcApplication, created last, goes first, while IRpcRealTimeProtectionHistory and
    // IRpcPinCode go to the end.
    static const std::vector<std::string> names = {"IRpcApplication",
                                                   "IRpcApplicationUpdater",
                                                   "IRpcGamingMode",
                                                   "IRpcReset",
                                                   "IRpcTime",
                                                   "IRpcDefinitionsUpdater",
                                                   "IRpcDefinitionsUpdaterScheduler",
                                                   "IRpcIgnoreList",
                                                   "IRpcQuarantine",
                                                   "IRpcScannerHistory",
                                                   "IRpcScanner",
                                                   "IRpcScannerScheduler",
                                                   "IRpcRealTimeProtection",
                                                   "IRpcIncompatibles",
                                                   "IRpcEmailProtection",
                                                   "IRpcWebProtection",
                                                   "IRpcNetworkProtection",
                                                   "IRpcPromo",
                                                   "IRpcFeedback",
                                                   "IRpcHalvenet",
                                                   "IRpcNotificationCenter",
                                                   "IRpcNotice",
                                                   "IRpcAvcEngine",
                                                   "IRpcRealTimeProtectionHistory",
                                                   "IRpcPinCode"};
    return names;
}

TEST_F(ServerSet, EveryRowOfTheInterfaceTableIsInEachListHere) {
// The table calls the macro it is given once for each row. Only the name is used here, and the
// comma after each entry turns the rows into one initializer list.
#define CORVANE_TABLE_ROW_NAME(Name, member, attach, creator) Kernel::IRpc##Name::getInterfaceName(),
    const std::vector<std::string> rows = {CORVANE_REMOTE_INTERFACES(CORVANE_TABLE_ROW_NAME)};
#undef CORVANE_TABLE_ROW_NAME
    for (const std::string& name : rows) {
        // Generic, since the name is a std::string in one list and a character pointer in the
        // other. StopOrder holds plain strings and is searched directly.
        const auto named = [&name](const auto& entry) { return name == entry.name; };
        EXPECT_TRUE(std::any_of(CreationOrder().begin(), CreationOrder().end(), named))
            << name << " is in the interface table but not in CreationOrder()";
        EXPECT_TRUE(std::any_of(PeerSockets().begin(), PeerSockets().end(), named))
            << name << " is in the interface table but not in PeerSockets()";
        EXPECT_TRUE(std::find(StopOrder().begin(), StopOrder().end(), name) != StopOrder().end())
            << name << " is in the interface table but not in StopOrder()";
    }
    // The loop finds rows missing from a list, the sizes find the opposite: with every row
    // present, one entry too many is a duplicate or an interface that the table does not have.
    EXPECT_EQ(CreationOrder().size(), rows.size());
    EXPECT_EQ(PeerSockets().size(), rows.size());
    EXPECT_EQ(StopOrder().size(), rows.size());
}

TEST_F(ServerSet, TheInterfaceTableIsTheOnePeersCompileIn) {
    // With equal sizes and each peer row found by Find, neither list can hold an interface that
    // the other lacks, as long as no name is repeated.
    ASSERT_EQ(CreationOrder().size(), PeerSockets().size());
    for (const PeerSocket& row : PeerSockets()) {
        SCOPED_TRACE(row.name);
        const Interface& known = Find(row.name);
        EXPECT_EQ(known.pipeName, row.pipe);
        // The callback interface's name is derived from the interface's: IRpcTime goes with
        // IRpcTimeSignal.
        EXPECT_EQ(known.signalName, std::string(row.name) + "Signal");
        EXPECT_TRUE(known.identifyIsMethodZero);
    }
}

TEST_F(ServerSet, StartBringsTheInterfacesUpInCreationOrderEachUnderItsOwnNameOnItsOwnSocket) {
    // The watch must stand before the set is made, or the first sockets would be missed.
    FolderEvents events(RpcFolder());
    const Kernel::RpcHandles handles{boost::shared_ptr<Kernel::Modules>()};

    std::vector<std::string> expected;
    for (const Interface& row : CreationOrder()) expected.push_back(Narrow(row.pipeName));
    // Compares the order as well as the names. A socket that was created twice would also show up
    // as an extra entry.
    EXPECT_THAT(events.Names(IN_CREATE), ElementsAreArray(expected));

    const std::vector<LoggerTests::RecordedLine> lines = SetLines();
    // One line for each creator, no more and no fewer. It is an assertion because the loop below
    // uses the same index for both lists.
    ASSERT_EQ(lines.size(), CreationOrder().size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& creator = CreationOrder()[i].creator;
        SCOPED_TRACE(creator);
        EXPECT_EQ(lines[i].component, L"CorvaneServiceKernel");
        EXPECT_EQ(lines[i].function, "CorvaneServiceKernel::RpcHandles::" + creator);
        EXPECT_EQ(lines[i].level, 2000u);
        EXPECT_EQ(lines[i].message, StringHelper::ToWide(creator));
    }

    for (const Interface& row : CreationOrder()) {
        SCOPED_TRACE(row.name);
        EXPECT_NO_THROW(row.identify());
        // One binding per socket: the socket of any other interface does not know this one.
        const Interface& other = row.name == "IRpcTime" ? Find("IRpcReset") : Find("IRpcTime");
        // The client type only lends its Identify call; the name in the second argument decides
        // which interface is asked for. So one type serves for all rows.
        RcfClient<Kernel::IRpcTime> stranger{RCF::Win32NamedPipeEndpoint(other.pipeName), row.name};
        try {
            stranger.Identify(OwnProcessId(), L"");
            ADD_FAILURE() << row.name << " is served on the socket of " << other.name;
        } catch (const RCF::RemoteException& e) {
            EXPECT_EQ(e.getErrorId(), RCF::RcfError_UnknownInterface);
        }
    }
    // Exactly one Identify was logged for each interface, which also shows that the refused
    // strangers never reached a server object.
    EXPECT_EQ(CountLines(L"Identify from process " + std::to_wstring(OwnProcessId())), CreationOrder().size());
}

TEST_F(ServerSet, UntilTheirModulesAreServedTheServerObjectsAnswerAsForAMissingModule) {
    // The set starts with a null module pointer; the sockets are served all the same, and the
    // objects have to answer by themselves.
    const Kernel::RpcHandles handles{boost::shared_ptr<Kernel::Modules>()};
    RcfClient<Kernel::IRpcScanner> scanner{RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>())};
    EXPECT_FALSE(scanner.Initialized());
    // Neither value is a likely default, so getting both back shows that the call left its
    // arguments as they were sent and did not clear them.
    std::uint32_t signatures = 7;
    std::wstring released = L"as sent";
    scanner.DatabaseInfo(signatures, released);
    EXPECT_EQ(signatures, 7u);
    EXPECT_EQ(released, L"as sent");

    RcfClient<Kernel::IRpcScannerHistory> history{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>())};
    std::uint64_t reportId = 42;
    // The missing module shows in the returned false; the id keeps the 42 it was sent with.
    EXPECT_FALSE(history.LastReportId(reportId));
    EXPECT_EQ(reportId, 42u);

    // Declared under the name "IRpcScanner" and sent to that socket, so the server finds the
    // interface and only method 150 is unknown. A program can thus tell a method the service lacks
    // from a module that is not there, which answers with plain values.
    RcfClient<Kernel::IRpcScannerNewer> newer{RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>())};
    try {
        newer.Missing();
        ADD_FAILURE() << "an undeclared method answered";
    } catch (const RCF::RemoteException& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_UnknownFunction);
    }
}

TEST_F(ServerSet, WithoutModulesWebProtectionAnswersAsForAMissingModuleAndAnUndeclaredMethodStaysUnknown) {
    const Kernel::RpcHandles handles{boost::shared_ptr<Kernel::Modules>()};
    RcfClient<Kernel::IRpcWebProtection> web{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcWebProtection>())};
    // Identifying does not depend on the modules, so a program can connect and ask for the state
    // before, or without, a module set.
    EXPECT_NO_THROW(web.Identify(OwnProcessId(), L"/opt/corvane/CorvaneDesktop"));
    EXPECT_FALSE(web.Initialized());
    EXPECT_FALSE(web.Enabled());
    EXPECT_NO_THROW(web.Enable(true)) << "a change without a PIN lock is dropped, not refused";
    RcfClient<Kernel::IRpcWebProtectionNewer> newer{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcWebProtection>())};
    try {
        // The calls above were answered without an error although there is no module. That
        // leniency must not extend to method 150, which this interface does not declare.
        newer.Missing();
        ADD_FAILURE() << "an undeclared method answered";
    } catch (const RCF::RemoteException& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_UnknownFunction) << "an unknown method stays unknown";
    }
}

TEST_F(ServerSet, StopTellsTheProgramsFirstThenTakesTheInterfacesDownApplicationFirstAndPinCodeLast) {
    // Held by pointer, so that the test chooses the moment at which the set goes and can look at
    // what happened afterwards.
    auto handles = std::make_unique<Kernel::RpcHandles>(boost::shared_ptr<Kernel::Modules>());
    ClientProgram<Kernel::RpcApplicationData> program;
    program.Identify();
    program.OpenCallbackConnection();
    // The connection is recorded after OpenCallbackConnection has returned, on the server's side.
    // Without the wait the set could go before it knows the program, and there would be nobody to
    // say goodbye to.
    ASSERT_TRUE(WaitUntil([&] {
        return handles->applicationRpc->Impl()->RecordedProcessIdsForTesting() ==
               std::vector<std::uint32_t>{OwnProcessId()};
    }));
    // Taken after the program is recorded, since identifying and connecting write lines of their
    // own.
    const std::size_t linesBefore = Lines().size();

    FolderEvents events(RpcFolder());
    handles.reset();
    EXPECT_THAT(events.Names(IN_DELETE), ElementsAreArray(Sockets(StopOrder())));
    // The application's server object said goodbye over the connection its server left open.
    ASSERT_TRUE(program.receiver.waitForCalls(1, Patience));
    // The complete list of callbacks received: one Close and nothing besides, so the other
    // interfaces going down add nothing on this connection.
    EXPECT_EQ(program.receiver.calls(), std::vector<std::int32_t>{Kernel::IRpcApplicationSignal::Method::Close::id});
    EXPECT_EQ(Lines().size(), linesBefore) << "nothing is logged on the way down";
}

TEST_F(ServerSet, TheModuleSetStaysUntilTheLastServerObjectThatHoldsItGoes) {
    // A module set without a single module: the objects that serve modules look into it when they are made.
    CorvaneTestSupport::TemporaryFolder noLibraries;
    // The folder must be switched before the Modules object is made, so that it finds this empty
    // folder and not the libraries installed on the machine.
    Kernel::Libraries::SetFolderForTesting(noLibraries.Path());
    boost::shared_ptr<Kernel::Modules> modules = boost::make_shared<Kernel::Modules>();
    Kernel::Libraries::SetFolderForTesting(boost::filesystem::path());
    // A weak pointer does not keep the set alive, so it can tell when the last owner has let go.
    const boost::weak_ptr<Kernel::Modules> watch = modules;

    auto handles = std::make_unique<Kernel::RpcHandles>(modules);
    // The plain pointer serves only to compare addresses. After the reset below the test owns
    // nothing, and the set lives on through the handles alone.
    Kernel::Modules* const set = modules.get();
    modules.reset();
    // Each variant of hand-over: a plain reference (A and C), SetModules (B) and the notification center's (N).
    EXPECT_EQ(handles->pinCodeRpc->Impl()->modules.get(), set);
    EXPECT_EQ(handles->scannerRpc->Impl()->modules.get(), set);
    EXPECT_EQ(handles->notificationCenterRpc->Impl()->modules.get(), set);
    EXPECT_EQ(handles->incompatiblesRpc->Impl()->modules.get(), set);
    EXPECT_EQ(handles->applicationRpc->Impl()->modules.get(), set);

    // Keeps one server object beyond its server, as a call or callback still under way might do.
    const boost::shared_ptr<Kernel::RpcScanner> scanner = handles->scannerRpc->Impl();
    handles.reset();
    EXPECT_FALSE(watch.expired()) << "a server object that is still alive lost its module set";
    // This was the last reference. If the set is still alive after it, something else that
    // belonged to the handles has kept one.
    scanner->modules.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ServerSet, AStartThatFailsTakesDownTheServersItMadeAndThrows) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int errorId;
        // The sockets of the servers made before the failure, in the order they go again: the reverse of the
        // set's member order, in which the application and PIN code servers come last.
        std::vector<std::string> removed;
    };
    const std::string scannerSocket = SocketPath<Kernel::IRpcScanner>();
    // The cases run in this order in the same folder. The second needs the mode that the end of
    // the loop restores, and leaves its file behind for the check after the loop.
    const Case cases[] = {
        {"the socket folder can be written by others",
         [this] { ASSERT_EQ(::chmod(RpcFolder().c_str(), 0775), 0); },
         RCF::RcfError_SocketFolder,
         {}},
        {"something that is not a socket is where the scanner's socket goes",
         [&] { std::ofstream(scannerSocket) << "not a socket"; }, RCF::RcfError_ServerTransport,
         Sockets({"IRpcPinCode", "IRpcScannerHistory", "IRpcQuarantine", "IRpcIgnoreList",
                  "IRpcDefinitionsUpdaterScheduler", "IRpcDefinitionsUpdater", "IRpcTime", "IRpcReset",
                  "IRpcGamingMode", "IRpcApplicationUpdater"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the watch: the file that the second case writes carries the scanner
        // socket's name and would otherwise be counted as an eleventh creation.
        c.arrange();
        FolderEvents events(RpcFolder());
        try {
            // The constructor throws, so the destructor of RpcHandles does not run and only the
            // members already made are destroyed, last member first. This is why the order differs
            // from StopOrder. In the second case, ten servers come up before the scanner's, and
            // PIN code, though created first, is the first to go.
            Kernel::RpcHandles handles{boost::shared_ptr<Kernel::Modules>()};
            ADD_FAILURE() << "the set started";
        } catch (const RCF::Exception& e) {
            EXPECT_EQ(e.getErrorId(), c.errorId) << e.getErrorString();
        }
        // As many sockets were created as were removed, so none is left over. With the folder
        // refused, both counts are 0: the start ends before the first socket.
        EXPECT_EQ(events.Names(IN_CREATE).size(), c.removed.size());
        EXPECT_THAT(events.Names(IN_DELETE), ElementsAreArray(c.removed));
        ::chmod(RpcFolder().c_str(), 0755);
    }
    // The second case left this file. Neither the failed start nor the clean-up after it may
    // remove something that the service did not make.
    EXPECT_TRUE(Exists(scannerSocket)) << "what was in the scanner's place is left alone";
}

// Variant-B server objects tell the programs already connected whether their module is there when they are
// handed the module set.
template <class Data, class Object>
struct VariantB {
    typedef Data DataType;
    typedef Object ObjectType;
};

template <class T>
class VariantBServerObjects : public HostingFixture {};

// Each pair runs the test below as an instance of its own. An object listed here must offer
// SetModules and a modules member, and its callback interface an Initialized method.
typedef ::testing::Types<VariantB<Kernel::RpcScannerData, Kernel::RpcScanner>,
                         VariantB<Kernel::RpcScannerSchedulerData, Kernel::RpcScannerScheduler>,
                         VariantB<Kernel::RpcRealTimeProtectionData, Kernel::RpcRealTimeProtection>,
                         VariantB<Kernel::RpcEmailProtectionData, Kernel::RpcEmailProtection>,
                         VariantB<Kernel::RpcWebProtectionData, Kernel::RpcWebProtection>>
    VariantBTypes;
TYPED_TEST_SUITE(VariantBServerObjects, VariantBTypes);

TYPED_TEST(VariantBServerObjects, SendInitializedFalseWhenTheModuleSetIsMissing) {
    typedef typename TypeParam::DataType Data;
    // A single server without the set around it, so nothing has called SetModules yet and the only
    // hand-over is the one made below.
    Kernel::RPCServer<Data, typename TypeParam::ObjectType> server;
    // Declared before the program, so they are destroyed after it: the handler below refers to
    // both and runs on the program's callback thread.
    std::vector<bool> initialized;
    std::mutex mutex;
    ClientProgram<Data> program;
    // The word template is needed because the program's type depends on the test's type parameter.
    program.receiver.template on<typename Data::Signal::Method::Initialized>([&](bool value) {
        std::lock_guard<std::mutex> lock(mutex);
        initialized.push_back(value);
    });
    program.Identify();
    program.OpenCallbackConnection();
    // Only programs that are already recorded get the callback, so SetModules must not be called
    // before the connection has arrived.
    ASSERT_TRUE(WaitUntil([&] { return !server.Impl()->RecordedProcessIdsForTesting().empty(); }));

    // Even a null set is announced: the program has to learn that the module is missing, not just
    // hear nothing.
    server.Impl()->SetModules(boost::shared_ptr<Kernel::Modules>());
    ASSERT_TRUE(program.receiver.waitForCalls(1, Patience));
    std::lock_guard<std::mutex> lock(mutex);
    // Exactly one callback, with false; a second one, or a true sent first, would make the lists
    // differ.
    EXPECT_EQ(initialized, std::vector<bool>{false});
    EXPECT_FALSE(server.Impl()->modules);
}

}  // namespace
}  // namespace HostingTests
