#pragma once

#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneTestSupport/Wait.h"
#include "FakeService/InterfaceList.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"
#include "RCF/Interface.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "RCF/ServerStub.h"

#include <any>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// A scriptable stand-in for the service's remote-call interfaces, run inside a test process. It serves every
// interface of the kernel's interface table (InterfaceList.h) on its real socket name in $CORVANE_RPC_DIR, so
// in-process code and a real program started as a child reach it alike.
//
//     FakeService::FakeService fake;                                 // serving from here on
//     fake.Reply<IRpcScanner::Method::Initialized>(true);            // Initialized() answers true
//     fake.On<IRpcScannerHistory::Method::QueryReports>(
//         [](std::uint64_t, std::uint64_t, std::vector<ScannerHistoryReport>& reports) {
//             reports.resize(2);                                     // out-arguments go back
//         });
//     fake.Fail<IRpcPinCode>(FakeService::AllMethods, RCF::RcfError_FeatureNotAvailable, "not built");
//     fake.WaitFor([](const FakeService::Record& r) { return r.Is<IRpcApplication::Method::Start>(); });
//     fake.Emit<IRpcApplicationSignal::Method::Close>();             // to every callback client
//
// Methods are named through their interface's Method (see RCF/Interface.h), so a test that names a method the
// contract lacks does not compile. A name given to several methods (a setter and its getter, overloads) is
// narrowed with Of: `IRpcRealTimeProtection::Method::ScanEmails::Of<void(bool)>`; Reply alone takes such a name
// as it stands, for the one of its methods that has a result (the getter). Callbacks are named through the signal
// interface, whose interface's host sends them.
//
// Every call and every callback connection goes into one ordered record with the peer's process id. Anything
// not scripted is answered with default values. Identify (method 0) is refused, as by the service, when the
// process id it names is not the caller's.
//
// Threads: calls run on the servers' threads; scripts, the record and the callback clients are guarded by one
// lock that is never held while a handler, a delay or a hang runs. Stop() releases hung calls before it stops
// the servers, which join their threads; the destructor stops.
namespace FakeService {

using namespace std::chrono_literals;

// Every method of an interface at once, in Fail, Delay, Hang and Close.
constexpr std::int32_t AllMethods = -1;

// A callback client whose connection failed (SendRaw).
constexpr int NoAnswer = -1;

struct Record {
    enum class Kind { Call, CallbackConnection };
    Kind kind = Kind::Call;
    std::string interfaceName;
    std::int32_t methodId = 0;
    std::int32_t peerPid = 0;
    // The decoded arguments of a declared method as the caller sent them: a std::tuple of their value types.
    std::any arguments;

    template <class I>
    bool Is(std::int32_t id) const {
        return kind == Kind::Call && interfaceName == I::getInterfaceName() && methodId == id;
    }
    // A call of the named method (I::Method::Name).
    template <class M>
    bool Is() const {
        return Is<typename M::Interface>(M::id);
    }
    // A call of Identify, with which every connection begins (each interface declares it first, as method 0).
    bool IsIdentify() const { return kind == Kind::Call && methodId == 0; }
    template <class I>
    bool IsCallbackConnection() const {
        return kind == Kind::CallbackConnection && interfaceName == I::getInterfaceName();
    }
};

// The decoded arguments of the named method, as sent.
template <class M>
struct ArgumentsOf;

namespace Detail {

using RCF::Detail::AnsweringMethod;
using RCF::Detail::OneMethod;

template <class Signature>
struct SignatureTraits;
template <class R, class... A>
struct SignatureTraits<RCF::Detail::Signature<R, A...>*> {
    using Result = R;
    using Values = std::tuple<std::decay_t<A>...>;
    using Handler = std::function<R(std::decay_t<A>&...)>;
};

template <class I, int Id>
using MethodTraits = SignatureTraits<decltype(I::RcfClientT::rcfSignature(RCF::Detail::MethodId<Id>()))>;

// What a script says for one method id, besides its handler.
struct Behaviour {
    std::optional<std::chrono::milliseconds> delay;
    bool hang = false;
    bool close = false;
    std::optional<std::pair<int, std::string>> error;
    int errorSubSystem = 0;
};

// The part of the fake that knows no interface: the record, the behaviours, the hang gate.
class Core {
  public:
    void Append(Record record);
    std::vector<Record> Records() const;
    void ClearRecords();
    bool WaitFor(const std::function<bool(const std::vector<Record>&)>& condition,
                 std::chrono::milliseconds timeout) const;

    void SetBehaviour(const std::string& interfaceName, std::int32_t methodId,
                      const std::function<void(Behaviour&)>& change);
    void ClearScripts();
    Behaviour BehaviourOf(const std::string& interfaceName, std::int32_t methodId) const;

    // Runs the delay, hang or close of a behaviour; throws the scripted error.
    void Apply(const Behaviour& behaviour);
    // Ends every hang running now; later calls that are scripted to hang still hang.
    void ReleaseHangs();
    // While stopping, hung calls (and those that would hang) end with their connection closed.
    void SetStopping(bool stopping);
    std::size_t HangingCalls() const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Record> records_;
    std::map<std::pair<std::string, std::int32_t>, Behaviour> behaviours_;
    std::uint64_t releases_ = 0;
    bool stopping_ = false;
    std::size_t hanging_ = 0;
};

// Sends method `id` of the callback interface with the given arguments through a stub, waiting for the answer.
template <class R, class... P, class... Arguments>
void CallById(RCF::Detail::Signature<R, P...>*, RCF::ClientStub& stub, int id, Arguments&&... arguments) {
    RCF::Detail::ClientCall<void>::template Call<R, P...>(stub, id, RCF::CallOptions(RCF::Twoway),
                                                          std::forward<Arguments>(arguments)...);
}

// A method the service answers from its others, as the fake does too when a test scripts only those: the
// scheduler's whole schedule from each part's method.
template <class Interface, int Id>
struct ComposedAnswer {
    static constexpr bool composed = false;
};
template <>
struct ComposedAnswer<CorvaneServiceKernel::IRpcScannerScheduler,
                      CorvaneServiceKernel::IRpcScannerScheduler::Method::QuerySchedule::id> {
    static constexpr bool composed = true;
    template <class Host>
    static void Answer(Host& host, CorvaneServiceKernel::ScannerSchedule& schedule) {
        using M = CorvaneServiceKernel::IRpcScannerScheduler::Method;
        schedule = CorvaneServiceKernel::ScannerSchedule();
        schedule.Initialized = host.template AnswerOf<M::Initialized::id>();
        schedule.Enabled = host.template AnswerOf<M::Enabled::id>();
        schedule.Period = host.template AnswerOf<M::Period::Of<CorvaneScannerScheduler::Period::Enum()>::id>();
        schedule.ScanType = host.template AnswerOf<M::ScanType::Of<CorvaneCommon::ScanType::Enum()>::id>();
        schedule.ScanTime = host.template AnswerOf<M::ScanTime::Of<std::string()>::id>();
        host.template AnswerOf<M::QueryWeekDays::id>(schedule.WeekDays);
        host.template AnswerOf<M::QueryMonthDays::id>(schedule.MonthDays);
    }
};

// One interface: its scripted servant behind the recording wrapper, its server and its callback clients.
template <class Data>
class Host : public RCF::Detail::RawServant {
  public:
    using Interface = typename Data::Interface;
    using Signal = typename Data::Signal;
    using Client = typename Interface::RcfClientT;
    using SignalClient = typename Signal::RcfClientT;

    explicit Host(Core& core) : core_(core) { InstallAll(std::make_index_sequence<RCF::Detail::MaxMethodId + 1>()); }
    ~Host() { Stop(); }

    void Start() {
        std::lock_guard<std::mutex> lock(serverMutex_);
        if (server_) return;
        auto server =
            std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()));
        server->template bind<Interface>(*this);
        // Recorded when asked for, before the program hears of it, so the record keeps the program's order.
        server->setOnCallbackConnectionRequestedForTesting([this](RCF::RcfSession& session) {
            Record record;
            record.kind = Record::Kind::CallbackConnection;
            record.interfaceName = Interface::getInterfaceName();
            record.peerPid = session.getPeerCredentials().pid;
            core_.Append(std::move(record));
        });
        server->setOnCallbackConnectionCreated([this](RCF::RcfSessionPtr, RCF::ClientTransportAutoPtr transport) {
            auto client = std::make_shared<SignalClient>(std::move(transport));
            std::lock_guard<std::mutex> clientsLock(clientsMutex_);
            clients_.push_back(client);
        });
        server->start();
        server_ = std::move(server);
    }

    // The server goes, and with it every connection; the callback connections are closed as a service that
    // ends closes them.
    void Stop() {
        std::unique_ptr<RCF::RcfServer> server;
        {
            std::lock_guard<std::mutex> lock(serverMutex_);
            server = std::move(server_);
        }
        if (server) server->stop();
        server.reset();
        std::lock_guard<std::mutex> clientsLock(clientsMutex_);
        clients_.clear();
    }

    template <int Id>
    void On(typename MethodTraits<Interface, Id>::Handler handler) {
        std::lock_guard<std::mutex> lock(handlersMutex_);
        handlers_[Id] = std::move(handler);
    }
    void ClearHandlers() {
        std::lock_guard<std::mutex> lock(handlersMutex_);
        handlers_.clear();
    }

    // Sends callback Id to every callback client; returns how many took it. A client whose connection is gone
    // is dropped.
    template <int Id, class... Arguments>
    std::size_t Emit(Arguments&&... arguments) {
        using SignaturePointer = decltype(SignalClient::rcfSignature(RCF::Detail::MethodId<Id>()));
        std::vector<std::shared_ptr<SignalClient>> clients;
        {
            std::lock_guard<std::mutex> lock(clientsMutex_);
            clients = clients_;
        }
        std::size_t delivered = 0;
        for (const std::shared_ptr<SignalClient>& client : clients) {
            try {
                CallById(static_cast<SignaturePointer>(nullptr), client->getClientStub(), Id, arguments...);
                ++delivered;
            } catch (const RCF::Exception&) {
                Drop(client);
            }
        }
        return delivered;
    }

    // Callback Id with a default value of each of its argument types.
    template <int Id>
    std::size_t EmitDefault() {
        using Values =
            typename SignatureTraits<decltype(SignalClient::rcfSignature(RCF::Detail::MethodId<Id>()))>::Values;
        Values values;
        return std::apply([this](auto&... value) { return this->template Emit<Id>(value...); }, values);
    }
    // Every declared callback in turn, as EmitDefault sends it: how many clients took each, by callback id.
    std::map<int, std::size_t> EmitEachDefault() {
        std::map<int, std::size_t> delivered;
        EmitEachDeclared(delivered, std::make_index_sequence<RCF::Detail::MaxMethodId + 1>());
        return delivered;
    }

    // Sends a request with any method id, followed by the given argument bytes, to every callback client.
    std::vector<int> SendRaw(std::int32_t methodId, const std::string& argumentBytes) {
        std::vector<std::shared_ptr<SignalClient>> clients;
        {
            std::lock_guard<std::mutex> lock(clientsMutex_);
            clients = clients_;
        }
        std::vector<int> outcomes;
        for (const std::shared_ptr<SignalClient>& client : clients) {
            try {
                RCF::Detail::OutgoingCall call(client->getClientStub(), methodId, RCF::CallOptions(RCF::Twoway));
                for (char byte : argumentBytes) call.Arguments() & static_cast<std::uint8_t>(byte);
                call.Complete();
                outcomes.push_back(RCF::RcfError_Ok);
            } catch (const RCF::RemoteException& e) {
                outcomes.push_back(e.getErrorId());
            } catch (const RCF::Exception&) {
                outcomes.push_back(NoAnswer);
            }
        }
        return outcomes;
    }

    std::size_t CallbackClients() const {
        std::lock_guard<std::mutex> lock(clientsMutex_);
        return clients_.size();
    }

    void InvokeRaw(RCF::Detail::ServerCall& call) override {
        const std::int32_t id = call.MethodId();
        // A declared method's call is recorded once its arguments are decoded, together with them (a test that
        // sees the record reads them at once), and its behaviour applies then; any other call as it comes.
        if (id >= 0 && id <= RCF::Detail::MaxMethodId && declared_[static_cast<std::size_t>(id)]) {
            servant_.InvokeRaw(call);
            return;
        }
        Arrived(id, call.Session().getPeerCredentials().pid, std::any());
        servant_.InvokeRaw(call);
    }

  private:
    template <std::size_t... Id>
    void EmitEachDeclared(std::map<int, std::size_t>& delivered, std::index_sequence<Id...>) {
        (EmitIfDeclared<static_cast<int>(Id)>(delivered), ...);
    }
    template <int Id>
    void EmitIfDeclared(std::map<int, std::size_t>& delivered) {
        if constexpr (SignalClient::rcfDeclared(RCF::Detail::MethodId<Id>())) delivered[Id] = EmitDefault<Id>();
    }

    template <std::size_t... Id>
    void InstallAll(std::index_sequence<Id...>) {
        (Install<static_cast<int>(Id)>(), ...);
    }

    void Arrived(std::int32_t id, std::int32_t peerPid, std::any arguments) {
        Record record;
        record.interfaceName = Interface::getInterfaceName();
        record.methodId = id;
        record.peerPid = peerPid;
        record.arguments = std::move(arguments);
        core_.Append(std::move(record));
        core_.Apply(core_.BehaviourOf(Interface::getInterfaceName(), id));
    }

    template <int Id>
    void Install() {
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>())) {
            using Traits = MethodTraits<Interface, Id>;
            declared_[Id] = true;
            servant_.template on<RCF::MethodWithId<Interface, Id>>(
                [this](auto&... arguments) -> typename Traits::Result {
                    Arrived(Id, RCF::getCurrentRcfSession().getPeerCredentials().pid,
                            typename Traits::Values(arguments...));
                    if constexpr (Id == 0) CheckIdentify(arguments...);
                    if constexpr (ComposedAnswer<Interface, Id>::composed) {
                        if (!HandlerOf<Id>()) return ComposedAnswer<Interface, Id>::Answer(*this, arguments...);
                    }
                    return AnswerOf<Id>(arguments...);
                });
        }
    }

    template <int Id>
    typename MethodTraits<Interface, Id>::Handler HandlerOf() {
        std::lock_guard<std::mutex> lock(handlersMutex_);
        const auto found = handlers_.find(Id);
        if (found == handlers_.end()) return {};
        return std::any_cast<typename MethodTraits<Interface, Id>::Handler>(found->second);
    }

  public:
    // Method `Id` answered as its script says (its default without one), without a record: the answer of every
    // arrival, and of a method the service answers from others (ComposedAnswer) that part of it.
    template <int Id, class... Arguments>
    typename MethodTraits<Interface, Id>::Result AnswerOf(Arguments&... arguments) {
        if (const auto handler = HandlerOf<Id>()) return handler(arguments...);
        if constexpr (!std::is_void_v<typename MethodTraits<Interface, Id>::Result>)
            return typename MethodTraits<Interface, Id>::Result();
    }

  private:
    template <class... Arguments>
    static void CheckIdentify(const std::uint32_t& processId, const Arguments&...) {
        const std::int32_t peer = RCF::getCurrentRcfSession().getPeerCredentials().pid;
        if (peer <= 0 || static_cast<std::uint32_t>(peer) != processId)
            throw RCF::Exception(RCF::RcfError_AccessDenied, "Identify refused: process " + std::to_string(processId) +
                                                                 " claimed, the connection is process " +
                                                                 std::to_string(peer));
    }

    void Drop(const std::shared_ptr<SignalClient>& client) {
        std::lock_guard<std::mutex> lock(clientsMutex_);
        for (auto it = clients_.begin(); it != clients_.end(); ++it) {
            if (*it != client) continue;
            clients_.erase(it);
            break;
        }
    }

    Core& core_;
    RCF::ScriptedServant<Interface> servant_;
    std::array<bool, RCF::Detail::MaxMethodId + 1> declared_{};
    std::mutex handlersMutex_;
    std::map<int, std::any> handlers_;
    mutable std::mutex clientsMutex_;
    std::vector<std::shared_ptr<SignalClient>> clients_;
    std::mutex serverMutex_;
    std::unique_ptr<RCF::RcfServer> server_;
};

// Each interface's host is compiled once, in the library's files the build writes from the interface table
// (generated/Hosts<N>.cpp), not wherever a fake is made: all of them in one file made the longest compile of the
// build.
#define CORVANE_FAKE_SERVICE_DECLARE_HOST(Name, member, attach, creator) \
    extern template class Host<CorvaneServiceKernel::Rpc##Name##Data>;
CORVANE_REMOTE_INTERFACES(CORVANE_FAKE_SERVICE_DECLARE_HOST)
#undef CORVANE_FAKE_SERVICE_DECLARE_HOST
// One row's host, for the files written from the table.
#define CORVANE_FAKE_SERVICE_DEFINE_HOST(Name, member, attach, creator) \
    template class ::FakeService::Detail::Host<::CorvaneServiceKernel::Rpc##Name##Data>;

template <class List>
struct Hosts;
template <class... Data>
struct Hosts<TypeList<Data...>> {
    explicit Hosts(Core& core) : hosts(std::make_unique<Host<Data>>(core)...) {}
    std::tuple<std::unique_ptr<Host<Data>>...> hosts;
};

// A host serves its interface's methods and sends its signal interface's callbacks; a method of the one is never
// taken for a method of the other.
template <bool Callback, class I, class Data>
constexpr bool HostFor =
    std::is_same_v<std::conditional_t<Callback, typename Data::Signal, typename Data::Interface>, I>;

template <bool Callback, class I, class List>
struct HostedIn;
template <bool Callback, class I, class... Data>
struct HostedIn<Callback, I, TypeList<Data...>> {
    static constexpr bool value = (HostFor<Callback, I, Data> || ...);
};

}  // namespace Detail

template <class M>
struct ArgumentsOf {
    using Method = typename Detail::OneMethod<M>::Type;
    using Type = typename Detail::MethodTraits<typename Method::Interface, Method::id>::Values;
};

// The ids of the named methods (I::Method::Name), in the order given: what a list of the ids of recorded calls is
// compared with, so that no test writes a method's number.
template <class... M>
std::vector<int> Ids() {
    return {Detail::OneMethod<M>::Type::id...};
}
// A call where a test lists the calls of several interfaces: the interface's name and the method's id.
using CallId = std::pair<std::string, int>;
// The calls of the named methods, in the order given.
template <class... M>
std::vector<CallId> CallIds() {
    return {CallId(Detail::OneMethod<M>::Type::Interface::getInterfaceName(), Detail::OneMethod<M>::Type::id)...};
}

class FakeService {
  public:
    // Starts serving at once.
    FakeService();
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // Stops every server (releasing hung calls) and closes every callback connection; Start serves again on
    // the same socket paths with the same scripts.
    void Stop();
    void Start();

    // Runs `handler` for every call of the named method, with its decoded arguments (out-arguments by reference:
    // the values it leaves there go back), and answers with what it returns.
    template <class M>
    void On(typename Detail::MethodTraits<typename Detail::OneMethod<M>::Type::Interface, M::id>::Handler handler) {
        HostOf<typename M::Interface>().template On<M::id>(std::move(handler));
    }
    template <class M, class Result>
    void Reply(Result result) {
        using Method = typename Detail::AnsweringMethod<M>::Type;
        On<Method>([result](auto&...) { return result; });
    }
    // A remote error with any error id and text (37: unknown method; 39: the service's stand-in for a module not
    // built), and a sub-system error when given, for the named method, or for a method id of interface I
    // (AllMethods, or one it does not declare).
    template <class M>
    void Fail(int errorId, std::string text, int subSystemError = 0) {
        using Method = typename Detail::OneMethod<M>::Type;
        RequireHost<typename Method::Interface>();
        Fail<typename Method::Interface>(Method::id, errorId, std::move(text), subSystemError);
    }
    template <class I>
    void Fail(std::int32_t methodId, int errorId, std::string text, int subSystemError = 0) {
        core_.SetBehaviour(I::getInterfaceName(), methodId, [&](Detail::Behaviour& b) {
            b.error = std::make_pair(errorId, text);
            b.errorSubSystem = subSystemError;
        });
    }
    template <class M>
    void Delay(std::chrono::milliseconds delay) {
        using Method = typename Detail::OneMethod<M>::Type;
        RequireHost<typename Method::Interface>();
        Delay<typename Method::Interface>(Method::id, delay);
    }
    template <class I>
    void Delay(std::int32_t methodId, std::chrono::milliseconds delay) {
        core_.SetBehaviour(I::getInterfaceName(), methodId, [&](Detail::Behaviour& b) { b.delay = delay; });
    }
    // No answer until ReleaseHangs (the call then goes on) or Stop (its connection is closed).
    template <class M>
    void Hang() {
        using Method = typename Detail::OneMethod<M>::Type;
        RequireHost<typename Method::Interface>();
        Hang<typename Method::Interface>(Method::id);
    }
    template <class I>
    void Hang(std::int32_t methodId) {
        core_.SetBehaviour(I::getInterfaceName(), methodId, [](Detail::Behaviour& b) { b.hang = true; });
    }
    // The connection is closed instead of answered.
    template <class M>
    void Close() {
        using Method = typename Detail::OneMethod<M>::Type;
        RequireHost<typename Method::Interface>();
        Close<typename Method::Interface>(Method::id);
    }
    template <class I>
    void Close(std::int32_t methodId) {
        core_.SetBehaviour(I::getInterfaceName(), methodId, [](Detail::Behaviour& b) { b.close = true; });
    }
    // Forgets every script: every call gets default values again.
    void ClearScripts();
    void ReleaseHangs() { core_.ReleaseHangs(); }
    std::size_t HangingCalls() const { return core_.HangingCalls(); }

    // The named callback (ISignal::Method::Name) to every callback client of its interface; how many took it.
    template <class M, class... Arguments>
    std::size_t Emit(Arguments&&... arguments) {
        using Method = typename Detail::OneMethod<M>::Type;
        return HostOf<typename Method::Interface, true>().template Emit<Method::id>(
            std::forward<Arguments>(arguments)...);
    }
    // The named callback with a default value of each argument type; how many took it.
    template <class M>
    std::size_t EmitDefault() {
        using Method = typename Detail::OneMethod<M>::Type;
        return HostOf<typename Method::Interface, true>().template EmitDefault<Method::id>();
    }
    // Each declared callback of I's callback interface in id order, as EmitDefault sends it: how many took each.
    template <class I>
    std::map<int, std::size_t> EmitEachDefault() {
        return HostOf<I>().EmitEachDefault();
    }
    // Per callback client of I: 0 when it answered, the error id of its remote error, or NoAnswer.
    template <class I>
    std::vector<int> SendRaw(std::int32_t methodId, const std::string& argumentBytes = std::string()) {
        return HostOf<I>().SendRaw(methodId, argumentBytes);
    }
    template <class I>
    std::size_t CallbackClients() {
        return HostOf<I>().CallbackClients();
    }
    // Waits until I has `count` callback clients (a callback connection is recorded when asked for, and taken
    // over right after the program heard of it).
    template <class I>
    bool WaitForCallbackClients(std::size_t count, std::chrono::milliseconds timeout = 20s) {
        return CorvaneTestSupport::PollUntil([&] { return CallbackClients<I>() >= count; }, timeout);
    }

    std::vector<Record> Records() const { return core_.Records(); }
    void ClearRecords() { core_.ClearRecords(); }
    // Waits until some record satisfies the predicate; false when the time-out ran out first.
    bool WaitFor(const std::function<bool(const Record&)>& predicate, std::chrono::milliseconds timeout = 20s) const;
    // Waits until `count` records satisfy the predicate.
    bool WaitForCount(const std::function<bool(const Record&)>& predicate, std::size_t count,
                      std::chrono::milliseconds timeout = 20s) const;
    std::size_t Count(const std::function<bool(const Record&)>& predicate) const;

    template <class M>
    static typename ArgumentsOf<M>::Type Arguments(const Record& record) {
        return std::any_cast<typename ArgumentsOf<M>::Type>(record.arguments);
    }
    // How many calls of the named method were taken.
    template <class M>
    std::size_t CountCalls() const {
        using Method = typename Detail::OneMethod<M>::Type;
        RequireHost<typename Method::Interface>();
        return Count([](const Record& record) { return record.Is<Method>(); });
    }

  private:
    // The host of interface I, or (Callback) the host that sends I's callbacks.
    template <class I, bool Callback = false>
    auto& HostOf() {
        return HostIn<Callback, I>(InterfaceData());
    }
    template <bool Callback, class I, class... Data>
    auto& HostIn(TypeList<Data...>) {
        RequireHost<I, Callback>();
        if constexpr (Detail::HostedIn<Callback, I, InterfaceData>::value) {
            constexpr std::size_t index = IndexOf<Callback, I, Data...>();
            return *std::get<index>(hosts_.hosts);
        } else {
            return *std::get<0>(hosts_.hosts);
        }
    }
    template <bool Callback, class I, class First, class... Rest>
    static constexpr std::size_t IndexOf() {
        if constexpr (Detail::HostFor<Callback, I, First>)
            return 0;
        else
            return 1 + IndexOf<Callback, I, Rest...>();
    }
    // Calls are scripted on an interface the fake serves, callbacks named through a signal interface it sends.
    template <class I, bool Callback = false>
    static constexpr void RequireHost() {
        static_assert(Detail::HostedIn<Callback, I, InterfaceData>::value,
                      "the fake has no such interface: calls are named through a served interface (I::Method), "
                      "callbacks through its signal interface (ISignal::Method)");
    }

    Detail::Core core_;
    Detail::Hosts<InterfaceData> hosts_;
};

}  // namespace FakeService
