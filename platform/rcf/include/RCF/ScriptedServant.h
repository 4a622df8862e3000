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

// A servant for any declared interface whose answers are scripted per method id: the quick way to fake a
// service (or a client program's callback interface) in a test.
//
//     RCF::ScriptedServant<IRpcScanner> scanner;
//     scanner.reply<1>(true);                                   // Initialized() returns true
//     scanner.on<4>([](std::uint64_t, std::uint64_t, std::vector<ScannerHistoryReport>& reports) {
//         reports.resize(2);                                    // the caller's list gets two reports
//     });
//     scanner.fail(5, RCF::RcfError_UserException, "disk full");
//     server.bind<IRpcScanner>(scanner);
//
// A declared method that is not scripted decodes its arguments and answers with a default result, sending its
// out-arguments back unchanged. An id the interface does not declare fails as on a real servant, with
// RcfError_UnknownFunction (37); a caller meets it when it was built from a declaration with more methods than
// the servant's (an older service):
//
//     try { newerClient.MethodTheServiceLacks(); }
//     catch (const RCF::RemoteException& e) { /* e.getErrorId() == 37, the id in e.getErrorString() */ }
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

    // Answers every later call of the method id with an error raised on the servant's side.
    void fail(std::int32_t methodId, int errorId, std::string errorString, int subSystemError = 0);
    // Forgets the script of a method id: its calls get the default answer again.
    void clear(std::int32_t methodId);

    // The method ids of the calls answered so far (scripted, default or failed), in the order they finished.
    std::vector<std::int32_t> calls() const;
    std::size_t callCount(std::int32_t methodId) const;
    // Waits until `count` calls have been answered; false when the time ran out first.
    bool waitForCalls(std::size_t count, std::chrono::milliseconds timeout) const;

    void InvokeRaw(ServerCall& call) override;

  protected:
    void Script(std::int32_t methodId, std::function<void(ServerCall&)> handler);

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

    // Runs `handler` for every call of method Id with the decoded arguments (out-arguments by reference: the
    // values it leaves there go back) and answers with what it returns.
    template <int Id, class Handler>
    void on(Handler handler) {
        static_assert(Client::rcfDeclared(Detail::MethodId<Id>()), "the interface declares no method with this id");
        using SignaturePointer = decltype(Client::rcfSignature(Detail::MethodId<Id>()));
        Script(Id, [handler](Detail::ServerCall& call) mutable {
            Detail::InvokeSignature(static_cast<SignaturePointer>(nullptr), call, handler);
        });
    }

    // Answers every call of method Id with `result`.
    template <int Id, class Result>
    void reply(Result result) {
        on<Id>([result](auto&...) { return result; });
    }
};

}  // namespace RCF
