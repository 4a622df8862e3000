#pragma once

#include "CorvaneCommon/Visibility.h"
#include "RCF/ClientStub.h"
#include "RCF/ClientTransport.h"
#include "RCF/Endpoint.h"
#include "SF/Archive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// The declaration of a remote-call interface. One declaration gives both ends what they need: the client
// object RcfClient<I> whose methods make the calls, and the server dispatch that RcfServer::bind<I> uses to
// run them on a servant. The kernel and every client program include the same declaration.
//
//     namespace CorvaneServiceKernel {
//
//     using CategoryMap = std::map<CorvaneParentalControl::Category::Enum, bool>;  // a type with a comma
//                                                                                  // goes through a name
//     RCF_BEGIN(IRpcScanner, "IRpcScanner")
//         RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
//         RCF_METHOD_R0(1, bool, Initialized)
//         RCF_METHOD_V3(4, QueryReports, std::uint64_t, std::uint64_t, std::vector<ScannerHistoryReport>&)
//         RCF_METHOD_V1(10, RetrievalEmail, const std::wstring&)   // setter ...
//         RCF_METHOD_R0(11, std::wstring, RetrievalEmail)          // ... and getter under one name
//     RCF_END(IRpcScanner)
//
//     RCF_BEGIN(IRpcScannerSignal, "IRpcScannerSignal")
//         RCF_METHOD_V1(0, Initialized, bool)
//     RCF_END(IRpcScannerSignal)
//
//     }  // namespace CorvaneServiceKernel
//
// Client side (the stub connects on its first call; see RCF/ClientStub.h):
//
//     RcfClient<IRpcScanner> client(RCF::Win32NamedPipeEndpoint(L"{A2F45D53-4F62-47CC-9051-E7A766726367}"));
//     client.Identify(getpid(), path);
//     bool initialized = client.Initialized();
//     std::vector<ScannerHistoryReport> reports;
//     client.QueryReports(0, 10, reports);      // the reply's list is written into `reports`
//     client.RetrievalEmail(RCF::Oneway, L"a@b.c");  // does not wait for the service
//
// Server side (see RCF/RcfServer.h): any object with methods of those names and compatible signatures serves;
// it need not derive from anything.
//
//     RCF::RcfServer server(RCF::Win32NamedPipeEndpoint(L"{A2F45D53-...}"));
//     server.bind<IRpcScanner>(scanner);   // bound under "IRpcScanner"
//     server.start();
//
// The rules:
// - RCF_METHOD_R<n>(id, R, Name, A1, ... An) declares a method with a result, RCF_METHOD_V<n>(id, Name, A1,
//   ... An) one without; n runs from 0 to 8. The id (0 to 200) is what travels; a name may repeat under
//   several ids (setter and getter, overloads told apart by their argument types), an id may not.
// - Arguments are taken by value or by constant reference and sent. A non-constant reference argument is
//   in/out: it is sent with the caller's value, and the value the servant leaves in it comes back in the reply
//   and is written into the caller's variable (only once the whole reply has been decoded).
// - Results are returned by value. A one-way call returns a default result.
// - A type whose spelling has a comma (std::map<K, V>) is given through a type alias, as above.
// - A call to an id that the servant's interface does not declare fails with RcfError_UnknownFunction (37).
//
// Client methods are member templates with a defaulted parameter, so a declaration costs the including file
// only parsing; a method's code is instantiated where it is called.
namespace RCF {

// The base of every client object: the interface's name and the stub that carries its calls.
class CORVANE_VISIBLE I_RcfClient {
  public:
    I_RcfClient(const char* interfaceName, const UnixLocalEndpoint& endpoint, const std::string& targetName);
    I_RcfClient(const char* interfaceName, ClientTransportAutoPtr transport, const std::string& targetName);
    virtual ~I_RcfClient();
    I_RcfClient(I_RcfClient&&) noexcept;
    I_RcfClient& operator=(I_RcfClient&&) noexcept;

    ClientStub& getClientStub() { return clientStub_; }
    const ClientStub& getClientStub() const { return clientStub_; }

  private:
    ClientStub clientStub_;
};

namespace Detail {

constexpr int MaxMethodId = 200;

struct AnyMethodId {};
template <int Id>
struct MethodId : AnyMethodId {};

template <class R, class... A>
struct Signature {};

// A non-constant reference argument travels both ways.
template <class P>
constexpr bool IsOutArgument = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class P>
using ClientArgument = std::conditional_t<IsOutArgument<P>, P, const std::decay_t<P>&>;

struct NoSlot {};
template <class P>
using OutSlot = std::conditional_t<IsOutArgument<P>, std::decay_t<P>, NoSlot>;

template <class P, class Slot>
bool ReadOutSlot(SF::Archive& in, Slot& slot, bool& ended) {
    if constexpr (IsOutArgument<P>) {
        if (ended || in.remaining() == 0) {
            ended = true;
            return false;
        }
        // clang-format off
        in & slot;
        // clang-format on
        return true;
    } else {
        return false;
    }
}

template <class P, class Argument, class Slot>
void CommitOutSlot(Argument& argument, Slot& slot, bool read) {
    if constexpr (IsOutArgument<P>) {
        if (read) argument = std::move(slot);
    }
}

// Reads the result and the out-arguments of a reply. Out-values are decoded into slots first and written to the
// caller's variables only when the whole reply decoded, so a failing reply changes nothing. A reply that ends
// at a value boundary leaves the values after it as they were.
template <class... P, class R, class Arguments, std::size_t... I>
void ReadReply(SF::Archive& in, R* result, Arguments& arguments, std::index_sequence<I...>) {
    bool ended = false;
    if constexpr (!std::is_void_v<R>) {
        ended = in.remaining() == 0;
        // clang-format off
        if (!ended) in & *result;
        // clang-format on
    }
    std::tuple<OutSlot<P>...> slots;
    [[maybe_unused]] const bool read[] = {false, ReadOutSlot<P>(in, std::get<I>(slots), ended)...};
    (CommitOutSlot<P>(std::get<I>(arguments), std::get<I>(slots), read[I + 1]), ...);
}

// The body of every client method. `Deferred` only makes it a dependent name, so that it is instantiated
// where a method is called rather than where the interface is declared.
template <class Deferred>
struct ClientCall {
    template <class R, class... P>
    static R Call(ClientStub& stub, int methodId, const CallOptions& options, ClientArgument<P>... arguments) {
        OutgoingCall call(stub, methodId, options);
        SF::Archive& out = call.Arguments();
        ((void)(out & arguments), ...);
        SF::Archive* in = call.Complete();
        std::tuple<ClientArgument<P>...> references{arguments...};
        if constexpr (std::is_void_v<R>) {
            if (in) ReadReply<P...>(*in, static_cast<void*>(nullptr), references, std::index_sequence_for<P...>());
        } else {
            R result{};
            if (in) ReadReply<P...>(*in, &result, references, std::index_sequence_for<P...>());
            return result;
        }
    }
};

// Decodes the arguments of a request, runs `function` on them and encodes the reply; defined in
// RCF/ServerStub.h, which the side that binds servants includes.
template <class R, class... A, class Call, class Function>
void Invoke(Call& call, Function&& function);

}  // namespace Detail
}  // namespace RCF

#define RCF_DETAIL_EXPAND(...) __VA_ARGS__

#define RCF_BEGIN(Interface, InterfaceName)                                                                         \
    class Interface;                                                                                                \
    template <class RcfInterface_>                                                                                  \
    class RcfClient;                                                                                                \
    class Interface {                                                                                               \
      public:                                                                                                       \
        using RcfClientT = RcfClient<Interface>;                                                                    \
        static const char* getInterfaceName() { return InterfaceName; }                                             \
    };                                                                                                              \
    template <>                                                                                                     \
    class CORVANE_VISIBLE RcfClient<Interface> : public ::RCF::I_RcfClient {                                        \
      public:                                                                                                       \
        using RcfInterface = Interface;                                                                             \
        explicit RcfClient(const ::RCF::UnixLocalEndpoint& endpoint, const std::string& targetName = std::string()) \
            : ::RCF::I_RcfClient(Interface::getInterfaceName(), endpoint, targetName) {}                            \
        explicit RcfClient(::RCF::ClientTransportAutoPtr transport, const std::string& targetName = std::string())  \
            : ::RCF::I_RcfClient(Interface::getInterfaceName(), std::move(transport), targetName) {}                \
        static constexpr bool rcfDeclared(::RCF::Detail::AnyMethodId) { return false; }                             \
        static constexpr const char* rcfMethodName(::RCF::Detail::AnyMethodId) { return ""; }

// clang-format off
#define RCF_END(Interface) };
// clang-format on

// One method: the two client overloads (without and with call options) and the server stub.
#define RCF_DETAIL_METHOD(id, R, Name, PARAMETERS, MORE_PARAMETERS, TYPES, ARGUMENTS)                                 \
    static_assert((id) >= 0 && (id) <= ::RCF::Detail::MaxMethodId, "method ids run from 0 to 200");                   \
    template <class RcfDeferred_ = void>                                                                              \
    R Name PARAMETERS {                                                                                               \
        return ::RCF::Detail::ClientCall<RcfDeferred_>::template Call<R RCF_DETAIL_EXPAND TYPES>(                     \
            getClientStub(), id, ::RCF::CallOptions() RCF_DETAIL_EXPAND ARGUMENTS);                                   \
    }                                                                                                                 \
    template <class RcfDeferred_ = void>                                                                              \
    R Name(const ::RCF::CallOptions& rcfOptions_ RCF_DETAIL_EXPAND MORE_PARAMETERS) {                                 \
        return ::RCF::Detail::ClientCall<RcfDeferred_>::template Call<R RCF_DETAIL_EXPAND TYPES>(                     \
            getClientStub(), id, rcfOptions_ RCF_DETAIL_EXPAND ARGUMENTS);                                            \
    }                                                                                                                 \
    static constexpr bool rcfDeclared(::RCF::Detail::MethodId<id>) { return true; }                                   \
    static constexpr const char* rcfMethodName(::RCF::Detail::MethodId<id>) { return #Name; }                         \
    static ::RCF::Detail::Signature<R RCF_DETAIL_EXPAND TYPES>* rcfSignature(::RCF::Detail::MethodId<id>);            \
    template <class RcfServant_, class RcfCall_>                                                                      \
    static void rcfInvoke(::RCF::Detail::MethodId<id>, RcfServant_& rcfServant_, RcfCall_& rcfCall_) {                \
        ::RCF::Detail::Invoke<R RCF_DETAIL_EXPAND TYPES>(                                                             \
            rcfCall_,                                                                                                 \
            [&rcfServant_](auto&... rcfArguments_) -> decltype(auto) { return rcfServant_.Name(rcfArguments_...); }); \
    }

#define RCF_METHOD_R0(id, R, Name) RCF_DETAIL_METHOD(id, R, Name, (), (), (), ())
#define RCF_METHOD_R1(id, R, Name, A1) RCF_DETAIL_METHOD(id, R, Name, (A1 a1), (, A1 a1), (, A1), (, a1))
#define RCF_METHOD_R2(id, R, Name, A1, A2) \
    RCF_DETAIL_METHOD(id, R, Name, (A1 a1, A2 a2), (, A1 a1, A2 a2), (, A1, A2), (, a1, a2))
#define RCF_METHOD_R3(id, R, Name, A1, A2, A3) \
    RCF_DETAIL_METHOD(id, R, Name, (A1 a1, A2 a2, A3 a3), (, A1 a1, A2 a2, A3 a3), (, A1, A2, A3), (, a1, a2, a3))
#define RCF_METHOD_R4(id, R, Name, A1, A2, A3, A4)                                                                   \
    RCF_DETAIL_METHOD(id, R, Name, (A1 a1, A2 a2, A3 a3, A4 a4), (, A1 a1, A2 a2, A3 a3, A4 a4), (, A1, A2, A3, A4), \
                      (, a1, a2, a3, a4))
#define RCF_METHOD_R5(id, R, Name, A1, A2, A3, A4, A5)                                                         \
    RCF_DETAIL_METHOD(id, R, Name, (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5), (, A1 a1, A2 a2, A3 a3, A4 a4, A5 a5), \
                      (, A1, A2, A3, A4, A5), (, a1, a2, a3, a4, a5))
#define RCF_METHOD_R6(id, R, Name, A1, A2, A3, A4, A5, A6)                                      \
    RCF_DETAIL_METHOD(id, R, Name, (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6),                  \
                      (, A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6), (, A1, A2, A3, A4, A5, A6), \
                      (, a1, a2, a3, a4, a5, a6))
#define RCF_METHOD_R7(id, R, Name, A1, A2, A3, A4, A5, A6, A7)                                             \
    RCF_DETAIL_METHOD(id, R, Name, (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7),                      \
                      (, A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7), (, A1, A2, A3, A4, A5, A6, A7), \
                      (, a1, a2, a3, a4, a5, a6, a7))
#define RCF_METHOD_R8(id, R, Name, A1, A2, A3, A4, A5, A6, A7, A8)                                                    \
    RCF_DETAIL_METHOD(id, R, Name, (A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7, A8 a8),                          \
                      (, A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7, A8 a8), (, A1, A2, A3, A4, A5, A6, A7, A8), \
                      (, a1, a2, a3, a4, a5, a6, a7, a8))

#define RCF_METHOD_V0(id, Name) RCF_METHOD_R0(id, void, Name)
#define RCF_METHOD_V1(id, Name, A1) RCF_METHOD_R1(id, void, Name, A1)
#define RCF_METHOD_V2(id, Name, A1, A2) RCF_METHOD_R2(id, void, Name, A1, A2)
#define RCF_METHOD_V3(id, Name, A1, A2, A3) RCF_METHOD_R3(id, void, Name, A1, A2, A3)
#define RCF_METHOD_V4(id, Name, A1, A2, A3, A4) RCF_METHOD_R4(id, void, Name, A1, A2, A3, A4)
#define RCF_METHOD_V5(id, Name, A1, A2, A3, A4, A5) RCF_METHOD_R5(id, void, Name, A1, A2, A3, A4, A5)
#define RCF_METHOD_V6(id, Name, A1, A2, A3, A4, A5, A6) RCF_METHOD_R6(id, void, Name, A1, A2, A3, A4, A5, A6)
#define RCF_METHOD_V7(id, Name, A1, A2, A3, A4, A5, A6, A7) RCF_METHOD_R7(id, void, Name, A1, A2, A3, A4, A5, A6, A7)
#define RCF_METHOD_V8(id, Name, A1, A2, A3, A4, A5, A6, A7, A8) \
    RCF_METHOD_R8(id, void, Name, A1, A2, A3, A4, A5, A6, A7, A8)
