#pragma once

#include "CorvaneCommon/Visibility.h"
#include "RCF/ServerStub.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// A servant for any declared interface whose answers are scripted per method, named as the interface names it
// (I::Method::Name; Name::Of<R(A...)> where several methods share the name): the quick way to fake a service (or
// a client program's callback interface) in a test. A name of another interface, or one the interface does not
// declare, does not compile.
//
//     RCF::ScriptedServant<IRpcScanner> scanner;
//     scanner.reply<IRpcScanner::Method::Initialized>(true);      // Initialized() returns true
//     scanner.on<IRpcScanner::Method::QueryReports>(
//         [](std::uint64_t, std::uint64_t, std::vector<ScannerHistoryReport>& reports) {
//             reports.resize(2);                                  // the caller's list gets two reports
//         });
//     scanner.fail<IRpcScanner::Method::StartScanner>(RCF::RcfError_UserException, "disk full");
//     server.bind<IRpcScanner>(scanner);
//
// A declared method that is not scripted decodes its arguments and answers with a default result, sending its
// out-arguments back unchanged. An id the interface does not declare fails as on a real servant, with
// RcfError_UnknownFunction (37); a caller meets it when it was built from a declaration with more methods than
// the servant's (an older service):
//
//     try { newerClient.MethodTheServiceLacks(); }
//     catch (const RCF::RemoteException& e) { /* e.getErrorId() == 37, the id in e.getErrorString() */ }
//
// Code that walks every id of an interface names a method with RCF::MethodWithId<I, Id>.
namespace RCF {
namespace Detail {

using DefaultReplyFunction = void (*)(ServerCall& call);

template <class Client, int Id>
void DefaultReply(ServerCall& call) {
    using SignaturePointer = decltype(Client::rcfSignature(MethodId<Id>()));
    using R = typename SignatureResult<std::remove_pointer_t<SignaturePointer>>::Type;
    InvokeSignature(static_cast<SignaturePointer>(nullptr), call, [](auto&...) -> R { return R(); });
}

template <class Client, int Id>
constexpr DefaultReplyFunction DefaultReplyEntry() {
    if constexpr (Client::rcfDeclared(MethodId<Id>()))
        return &DefaultReply<Client, Id>;
    else
        return nullptr;
}

template <class Client, std::size_t... Id>
const DefaultReplyFunction* MakeDefaultReplies(std::index_sequence<Id...>) {
    static constexpr DefaultReplyFunction table[] = {DefaultReplyEntry<Client, static_cast<int>(Id)>()...};
    return table;
}

// The part that does not depend on the interface. Scripts and the record of calls are guarded by its lock;
// handlers run outside it, on the server's threads.
class CORVANE_VISIBLE ScriptedServantBase : public RawServant {
  public:
    explicit ScriptedServantBase(const DefaultReplyFunction* defaultReplies);
    ~ScriptedServantBase();

    // The method ids of the calls answered so far (scripted, default or failed), in the order they finished;
    // compare them with the names' ids (I::Method::Name::id).
    std::vector<std::int32_t> calls() const;
    // Waits until `count` calls have been answered; false when the time ran out first.
    bool waitForCalls(std::size_t count, std::chrono::milliseconds timeout) const;

    void InvokeRaw(ServerCall& call) override;

  protected:
    void Script(std::int32_t methodId, std::function<void(ServerCall&)> handler);
    void Fail(std::int32_t methodId, int errorId, std::string errorString, int subSystemError);
    void Clear(std::int32_t methodId);
    std::size_t CallCount(std::int32_t methodId) const;

  private:
    class State;
    std::unique_ptr<State> state_;
};

}  // namespace Detail

template <class I>
class ScriptedServant : public Detail::ScriptedServantBase {
  public:
    using Client = typename I::RcfClientT;

    ScriptedServant()
        : ScriptedServantBase(Detail::MakeDefaultReplies<Client>(std::make_index_sequence<Detail::MaxMethodId + 1>())) {
    }

    // Runs `handler` for every call of the method with the decoded arguments (out-arguments by reference: the
    // values it leaves there go back) and answers with what it returns.
    template <class M, class Handler>
    void on(Handler handler) {
        using Method = Named<typename Detail::OneMethod<M>::Type>;
        using SignaturePointer = decltype(Client::rcfSignature(Detail::MethodId<Method::id>()));
        Script(Method::id, [handler](Detail::ServerCall& call) mutable {
            Detail::InvokeSignature(static_cast<SignaturePointer>(nullptr), call, handler);
        });
    }

    // Answers every call of the method with `result`: the name's only method, or the only one of that name with a
    // result.
    template <class M, class Result>
    void reply(Result result) {
        on<typename Detail::AnsweringMethod<M>::Type>([result](auto&...) { return result; });
    }

    // Answers every later call of the method with an error raised on the servant's side.
    template <class M>
    void fail(int errorId, std::string errorString, int subSystemError = 0) {
        Fail(Named<typename Detail::OneMethod<M>::Type>::id, errorId, std::move(errorString), subSystemError);
    }

    // Forgets the method's script: its calls get the default answer again.
    template <class M>
    void clear() {
        Clear(Named<typename Detail::OneMethod<M>::Type>::id);
    }

    template <class M>
    std::size_t callCount() const {
        return CallCount(Named<typename Detail::OneMethod<M>::Type>::id);
    }

  private:
    template <class Method>
    struct Named {
        static_assert(std::is_same_v<typename Method::Interface, I>, "the method is another interface's");
        static constexpr std::int32_t id = Method::id;
    };
};

}  // namespace RCF
