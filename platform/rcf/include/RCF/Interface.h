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
// - Each method's name is also a type under the interface, for tests and fakes that name a method at compile time:
//   IRpcScanner::Method::Initialized::id is 1. A name given to several methods picks one by its signature as
//   declared, IRpcPinCode::Method::RetrievalEmail::Of<std::wstring()>; nothing of this travels (see README.md).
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

template <class S>
struct SignatureResult;
template <class R, class... A>
struct SignatureResult<Signature<R, A...>> {
    using Type = R;
};

template <class... M>
struct MethodList {};

// One declared method, as a type: its interface, its id and its signature.
template <class Client, int Id>
struct DeclaredMethod {
    static_assert(Client::rcfDeclared(MethodId<Id>()), "the interface declares no method with this id");
    using Methods = MethodList<DeclaredMethod>;
    using Interface = typename Client::RcfInterface;
    static constexpr int id = Id;
    using Signature = std::remove_pointer_t<decltype(Client::rcfSignature(MethodId<Id>()))>;
    using Result = typename SignatureResult<Signature>::Type;
    static constexpr const char* name() { return Client::rcfMethodName(MethodId<Id>()); }
};

struct NoMethods {
    using Methods = MethodList<>;
};

template <class F>
struct SignatureOfFunction;
template <class R, class... A>
struct SignatureOfFunction<R(A...)> {
    using Type = Signature<R, A...>;
};

template <class Wanted, class... M>
struct PickBySignature {
    using Type = void;
};
template <class Wanted, class First, class... Rest>
struct PickBySignature<Wanted, First, Rest...> {
    using Type = std::conditional_t<std::is_same_v<typename First::Signature, Wanted>, First,
                                    typename PickBySignature<Wanted, Rest...>::Type>;
};

template <class F, class List>
struct MethodOf;
template <class F, class... M>
struct MethodOf<F, MethodList<M...>> {
    using Type = typename PickBySignature<typename SignatureOfFunction<F>::Type, M...>::Type;
    static_assert(!std::is_void_v<Type>, "no method of this name has that signature");
};

// The methods of one name. A name with one method is that method (its id, Signature and Interface); a name
// given to several (a setter and its getter, overloads) has none of its own, and Of<R(A...)> picks one by the
// signature as declared.
template <class List>
struct MethodFamily {
    using Methods = List;
    template <class F>
    using Of = typename MethodOf<F, List>::Type;
};
template <class M>
struct MethodFamily<MethodList<M>> : M {
    using Methods = MethodList<M>;
    template <class F>
    using Of = typename MethodOf<F, Methods>::Type;
};

template <class List, class M>
struct AppendMethod;
template <class... Earlier, class M>
struct AppendMethod<MethodList<Earlier...>, M> {
    using Type = MethodList<Earlier..., M>;
};

// What RCF_METHOD_* declares under I::Method::<Name>.
template <class Earlier, class Client, int Id>
struct NamedMethod : MethodFamily<typename AppendMethod<typename Earlier::Methods, DeclaredMethod<Client, Id>>::Type> {
};

// The method a name stands for where one is meant: the name's only method.
template <class M, class List = typename M::Methods>
struct OneMethod;
template <class M, class... Methods>
struct OneMethod<M, MethodList<Methods...>> {
    static_assert(sizeof...(Methods) == 1, "several methods have this name: pick one with Of<R(A...)>");
    using Type = M;
};

// The method a name stands for in Reply: its only method, or the only one of its methods with a result.
template <class... Methods>
struct Answering;
template <>
struct Answering<> {
    using Type = void;
};
template <class First, class... Rest>
struct Answering<First, Rest...> {
    using Later = typename Answering<Rest...>::Type;
    static constexpr bool answers = !std::is_void_v<typename First::Result>;
    static_assert(!(answers && !std::is_void_v<Later>),
                  "more than one method of this name has a result: pick one with Of<R(A...)>");
    using Type = std::conditional_t<answers, First, Later>;
};
template <class M, class List = typename M::Methods>
struct AnsweringMethod;
template <class M, class... Methods>
struct AnsweringMethod<M, MethodList<Methods...>> {
    using Type = typename Answering<Methods...>::Type;
    static_assert(!std::is_void_v<Type>, "no method of this name has a result");
};

// Decodes the arguments of a request, runs `function` on them and encodes the reply; defined in
// RCF/ServerStub.h, which the side that binds servants includes.
template <class R, class... A, class Call, class Function>
void Invoke(Call& call, Function&& function);

}  // namespace Detail

// The declared method of an id, as I::Method names it, for code that walks every id of an interface.
template <class I, int Id>
using MethodWithId = Detail::DeclaredMethod<typename I::RcfClientT, Id>;

}  // namespace RCF

#define RCF_DETAIL_EXPAND(...) __VA_ARGS__

// The interface class is defined at RCF_END, once the client is complete, so that its Method (the names of its
// methods, see RCF::Detail::NamedMethod) can be an alias of the last link of the chain the methods built. Each
// link is a partial specialisation keyed by __COUNTER__, so no declaration has to know the one before it; a
// counter value taken by anything else between two methods is bridged by the primary template.
#define RCF_BEGIN(Interface, InterfaceName) RCF_DETAIL_BEGIN(__COUNTER__, Interface, InterfaceName)
#define RCF_DETAIL_BEGIN(First, Interface, InterfaceName)                                                           \
    class Interface;                                                                                                \
    template <class RcfInterface_>                                                                                  \
    class RcfClient;                                                                                                \
    template <>                                                                                                     \
    class CORVANE_VISIBLE RcfClient<Interface> : public ::RCF::I_RcfClient {                                        \
      public:                                                                                                       \
        using RcfInterface = Interface;                                                                             \
        static constexpr const char* rcfInterfaceName = InterfaceName;                                              \
        explicit RcfClient(const ::RCF::UnixLocalEndpoint& endpoint, const std::string& targetName = std::string()) \
            : ::RCF::I_RcfClient(rcfInterfaceName, endpoint, targetName) {}                                         \
        explicit RcfClient(::RCF::ClientTransportAutoPtr transport, const std::string& targetName = std::string())  \
            : ::RCF::I_RcfClient(rcfInterfaceName, std::move(transport), targetName) {}                             \
        static constexpr bool rcfDeclared(::RCF::Detail::AnyMethodId) { return false; }                             \
        static constexpr const char* rcfMethodName(::RCF::Detail::AnyMethodId) { return ""; }                       \
        template <int RcfLink_, class RcfDeferred_>                                                                 \
        struct RcfNames : RcfNames<RcfLink_ - 1, RcfDeferred_> {};                                                  \
        template <class RcfDeferred_>                                                                               \
        struct RcfNames<First, RcfDeferred_> {};

// clang-format off
#define RCF_END(Interface) RCF_DETAIL_END(__COUNTER__, Interface)
#define RCF_DETAIL_END(Last, Interface)                                                                             \
    };                                                                                                              \
    class Interface {                                                                                               \
      public:                                                                                                       \
        using RcfClientT = RcfClient<Interface>;                                                                    \
        static const char* getInterfaceName() { return RcfClientT::rcfInterfaceName; }                              \
        using Method = RcfClientT::RcfNames<Last, void>;                                                            \
    };
// clang-format on

// One link of the names' chain: the method's name as a type, joined to the methods of that name declared before
// it (found in the links below, where the new one does not hide them yet).
#define RCF_DETAIL_NAME(Link, id, Name) RCF_DETAIL_NAME_LINK(Link, id, Name)
#define RCF_DETAIL_NAME_LINK(Link, id, Name)                                                                          \
    template <class RcfDeferred_>                                                                                     \
    struct RcfNames<Link, RcfDeferred_> : RcfNames<Link - 1, RcfDeferred_> {                                          \
        template <class RcfBelow_>                                                                                    \
        static typename RcfBelow_::Name rcfEarlier_(int);                                                             \
        template <class RcfBelow_>                                                                                    \
        static ::RCF::Detail::NoMethods rcfEarlier_(...);                                                             \
        struct Name                                                                                                   \
            : ::RCF::Detail::NamedMethod<decltype(rcfEarlier_<RcfNames<Link - 1, RcfDeferred_>>(0)), RcfClient, id> { \
        };                                                                                                            \
    };

// One method: the two client overloads (without and with call options) and the server stub.
#define RCF_DETAIL_METHOD(id, R, Name, PARAMETERS, MORE_PARAMETERS, TYPES, ARGUMENTS)                      \
    static_assert((id) >= 0 && (id) <= ::RCF::Detail::MaxMethodId, "method ids run from 0 to 200");        \
    RCF_DETAIL_NAME(__COUNTER__, id, Name)                                                                 \
    template <class RcfDeferred_ = void>                                                                   \
    R Name PARAMETERS {                                                                                    \
        return ::RCF::Detail::ClientCall<RcfDeferred_>::template Call<R RCF_DETAIL_EXPAND TYPES>(          \
            getClientStub(), id, ::RCF::CallOptions() RCF_DETAIL_EXPAND ARGUMENTS);                        \
    }                                                                                                      \
    template <class RcfDeferred_ = void>                                                                   \
    R Name(const ::RCF::CallOptions& rcfOptions_ RCF_DETAIL_EXPAND MORE_PARAMETERS) {                      \
        return ::RCF::Detail::ClientCall<RcfDeferred_>::template Call<R RCF_DETAIL_EXPAND TYPES>(          \
            getClientStub(), id, rcfOptions_ RCF_DETAIL_EXPAND ARGUMENTS);                                 \
    }                                                                                                      \
    static constexpr bool rcfDeclared(::RCF::Detail::MethodId<id>) { return true; }                        \
    static constexpr const char* rcfMethodName(::RCF::Detail::MethodId<id>) { return #Name; }              \
    static ::RCF::Detail::Signature<R RCF_DETAIL_EXPAND TYPES>* rcfSignature(::RCF::Detail::MethodId<id>); \
    template <class RcfGuard_, class RcfServant_, class RcfCall_>                                          \
    static void rcfInvoke(::RCF::Detail::MethodId<id>, RcfServant_& rcfServant_, RcfCall_& rcfCall_) {     \
        ::RCF::Detail::Invoke<R RCF_DETAIL_EXPAND TYPES>(                                                  \
            rcfCall_, [&rcfServant_](auto&... rcfArguments_) -> decltype(auto) {                           \
                return RcfGuard_::template Run<RcfClient, id>(                                             \
                    rcfServant_,                                                                           \
                    [](auto& rcfTarget_, auto&... rcfValues_) -> decltype(auto) {                          \
                        return rcfTarget_.Name(rcfValues_...);                                             \
                    },                                                                                     \
                    rcfArguments_...);                                                                     \
            });                                                                                            \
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
