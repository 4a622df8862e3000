#pragma once

#include "CorvaneCommon/Visibility.h"
#include "RCF/Interface.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// The server half of the declaration facility: how a request's arguments are decoded, a servant's method run
// and the reply encoded, and the per-servant table from method id to that code.
namespace RCF {

class RcfSession;

namespace Detail {

// One request being served: its argument bytes, where the reply goes (nowhere for a one-way call) and the
// session it arrived on.
class CORVANE_VISIBLE ServerCall {
  public:
    ServerCall(SF::Archive& arguments, std::string* reply, RcfSession& session, const std::string& interfaceName,
               std::int32_t methodId);

    SF::Archive& Arguments() { return arguments_; }
    bool WantsReply() const { return reply_ != nullptr; }
    // Appends to the reply body after its status and request id. Only valid when WantsReply().
    SF::Archive& Reply() { return replyArchive_; }
    RcfSession& Session() { return session_; }
    const std::string& InterfaceName() const { return interfaceName_; }
    std::int32_t MethodId() const { return methodId_; }

  private:
    SF::Archive& arguments_;
    std::string* reply_;
    std::string discarded_;
    SF::Archive replyArchive_;
    RcfSession& session_;
    const std::string& interfaceName_;
    std::int32_t methodId_;
};

// Arguments come in declaration order. A request that ends exactly where an argument would start leaves that
// argument and every later one at its default (a sender built with fewer arguments); bytes after the last
// argument are ignored (a sender built with more). A request that ends inside an argument fails to decode.
template <class Values, std::size_t... I>
void ReadArguments(SF::Archive& in, Values& values, std::index_sequence<I...>) {
    bool ended = false;
    ((ended = ended || in.remaining() == 0, ended ? void() : void(in & std::get<I>(values))), ...);
}

template <class A, class Value>
void WriteOutArgument(SF::Archive& out, Value& value) {
    // clang-format off
    if constexpr (IsOutArgument<A>) out & value;
    // clang-format on
}

template <class... A, class Values, std::size_t... I>
void WriteOutArguments(SF::Archive& out, Values& values, std::index_sequence<I...>) {
    (WriteOutArgument<A>(out, std::get<I>(values)), ...);
}

template <class R, class... A, class Call, class Function>
void Invoke(Call& call, Function&& function) {
    std::tuple<std::decay_t<A>...> values;
    ReadArguments(call.Arguments(), values, std::index_sequence_for<A...>());
    if constexpr (std::is_void_v<R>) {
        std::apply(function, values);
        if (call.WantsReply()) WriteOutArguments<A...>(call.Reply(), values, std::index_sequence_for<A...>());
    } else {
        R result(std::apply(function, values));
        if (call.WantsReply()) {
            call.Reply() & result;
            WriteOutArguments<A...>(call.Reply(), values, std::index_sequence_for<A...>());
        }
    }
}

template <class R, class... A, class Call, class Function>
void InvokeSignature(Signature<R, A...>*, Call& call, Function&& function) {
    Invoke<R, A...>(call, std::forward<Function>(function));
}

using InvokeFunction = void (*)(void* servant, ServerCall& call);

// What runs between a request's decoding and its servant's method: Run<Client, Id>(servant, body, arguments...)
// answers for the method `Id` of the interface whose client is `Client`, with its arguments decoded. `body(servant,
// arguments...)` runs the servant's method; it holds no state, so a guard may keep it and run it later with copies
// of the arguments. A guard may also refuse the call by throwing, before the method runs. This one runs every method
// as it comes; a server binds another one where every method has a rule (RcfServer::bind).
struct Unguarded {
    template <class Client, int Id, class Servant, class Body, class... A>
    static decltype(auto) Run(Servant& servant, Body body, A&... arguments) {
        return body(servant, arguments...);
    }
};

template <class Client, class Servant, class Guard, int Id>
void InvokeDeclared(void* servant, ServerCall& call) {
    Client::template rcfInvoke<Guard>(MethodId<Id>(), *static_cast<Servant*>(servant), call);
}

template <class Client, class Servant, class Guard, int Id>
constexpr InvokeFunction DispatchEntry() {
    if constexpr (Client::rcfDeclared(MethodId<Id>()))
        return &InvokeDeclared<Client, Servant, Guard, Id>;
    else
        return nullptr;
}

template <class Client, class Servant, class Guard, std::size_t... Id>
const InvokeFunction* MakeDispatchTable(std::index_sequence<Id...>) {
    static constexpr InvokeFunction table[] = {DispatchEntry<Client, Servant, Guard, static_cast<int>(Id)>()...};
    return table;
}

// Method id 0 to 200 to the code that runs it on a Servant through Guard; null where the interface declares no
// method.
template <class Client, class Servant, class Guard = Unguarded>
const InvokeFunction* DispatchTable() {
    return MakeDispatchTable<Client, Servant, Guard>(std::make_index_sequence<MaxMethodId + 1>());
}

// The guard a servant must be bound through, when its class names one: a member template `RcfGuard<I>`, the guard
// of interface I. RcfServer::bind refuses any other binding of such a servant at compile time.
template <class Servant, class I, class = void>
struct GuardOf {
    static constexpr bool named = false;
    using Type = Unguarded;
};
template <class Servant, class I>
struct GuardOf<Servant, I, std::void_t<typename Servant::template RcfGuard<I>>> {
    static constexpr bool named = true;
    using Type = typename Servant::template RcfGuard<I>;
};

// A servant that takes every request of its binding itself, whatever the method id (ScriptedServant).
class CORVANE_VISIBLE RawServant {
  public:
    virtual void InvokeRaw(ServerCall& call) = 0;

  protected:
    ~RawServant() = default;
};

// What a name is bound to on a server: a typed servant with its dispatch table, or a raw servant.
struct Binding {
    std::string interfaceName;
    void* servant = nullptr;
    const InvokeFunction* table = nullptr;
    RawServant* raw = nullptr;
};

// Thrown by a servant (a test's fake service) to end its connection without answering, as a server that went
// away mid-call would: the server closes the connection and the caller's call fails.
struct CloseConnectionForTesting {};

// Throws the error of a method id that has no method (RcfError_UnknownFunction, the id in the text).
[[noreturn]] void ThrowUnknownMethod(const std::string& interfaceName, std::int32_t methodId);

}  // namespace Detail
}  // namespace RCF
