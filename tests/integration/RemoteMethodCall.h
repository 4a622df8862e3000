#pragma once

#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"
#include "RCF/RcfServer.h"
#include "SF/Archive.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

// Any declared method of the service's remote interfaces, called by its interface's name and its id with its
// arguments as the bytes the wire carries, for the test that walks every method: the caller encodes the arguments
// (a request that ends early leaves the rest at their defaults) and reads the reply's bytes as they came.
namespace IntegrationTests::RemoteMethods {

template <class I>
struct Tag {
    using Interface = I;
};

// Every interface the service publishes, from the interface table.
template <class F>
void ForEachInterface(F&& f) {
#define CORVANE_WALK_INTERFACE(Name, member, attach, creator) f(Tag<CorvaneServiceKernel::IRpc##Name>{}, "IRpc" #Name);
    CORVANE_REMOTE_INTERFACES(CORVANE_WALK_INTERFACE)
#undef CORVANE_WALK_INTERFACE
}

// Every interface the service publishes with its callback interface (Rpc<Name>Data), from the interface table.
template <class F>
void ForEachInterfaceData(F&& f) {
#define CORVANE_WALK_INTERFACE_DATA(Name, member, attach, creator) \
    f(Tag<CorvaneServiceKernel::Rpc##Name##Data>{}, "IRpc" #Name);
    CORVANE_REMOTE_INTERFACES(CORVANE_WALK_INTERFACE_DATA)
#undef CORVANE_WALK_INTERFACE_DATA
}

// The ids and names of every method the interface declares, in id order.
template <class I, class F, int Id = 0>
void ForEachMethod(F&& f) {
    using Client = typename I::RcfClientT;
    if constexpr (Id <= RCF::Detail::MaxMethodId) {
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>()))
            f(Id, Client::rcfMethodName(RCF::Detail::MethodId<Id>()));
        ForEachMethod<I, F, Id + 1>(std::forward<F>(f));
    }
}

// Every declared method of the interface as its type (RCF::MethodWithId), in id order.
template <class I, class F, int Id = 0>
void ForEachMethodType(F&& f) {
    using Client = typename I::RcfClientT;
    if constexpr (Id <= RCF::Detail::MaxMethodId) {
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>())) f(RCF::MethodWithId<I, Id>{});
        ForEachMethodType<I, F, Id + 1>(std::forward<F>(f));
    }
}

// The interface's name and the id of a named method (I::Method::Name, or ...::Of<signature> for one of several),
// as Call takes them.
template <class M>
std::pair<std::string, int> MethodOf() {
    using Method = typename RCF::Detail::OneMethod<M>::Type;
    return {Method::Interface::getInterfaceName(), Method::id};
}

// Whether a reply to method `Id` of `I` tells anything: its result or one of its out-arguments is not the value a
// default of its type would give (a true, a count above zero, a list with an entry, a record with a field set). The
// walk compares a filtered answer with root's only where root's tells something.
template <class Signature>
struct Reply;
template <class R, class... A>
struct Reply<RCF::Detail::Signature<R, A...>> {
    template <class T>
    static bool Differs(SF::Archive& in, bool& failed) {
        using Value = std::decay_t<T>;
        Value value{}, none{};
        if (failed || in.remaining() == 0) return false;
        try {
            in& value;
        } catch (const std::exception&) {
            failed = true;
            return false;
        }
        std::string bytes, noneBytes;
        SF::Archive out(bytes), noneOut(noneBytes);
        out& value;
        noneOut& none;
        return bytes != noneBytes;
    }
    static bool Informative(const std::string& reply) {
        SF::Archive in(reply.data(), reply.size());
        bool failed = false, told = false;
        if constexpr (!std::is_void_v<R>) told = Differs<R>(in, failed);
        ((told = (RCF::Detail::IsOutArgument<A> ? Differs<A>(in, failed) : false) || told), ...);
        return told || failed;
    }
};

template <class I>
bool InformativeOn(int id, const std::string& reply) {
    bool told = false;
    ForEachMethodType<I>([&](auto method) {
        using Method = decltype(method);
        if (Method::id == id) told = Reply<typename Method::Signature>::Informative(reply);
    });
    return told;
}

inline bool Informative(const std::string& interface, int id, const std::string& reply) {
    bool told = false;
    ForEachInterface([&](auto tag, const char* name) {
        if (interface == name) told = InformativeOn<typename decltype(tag)::Interface>(id, reply);
    });
    return told;
}

// The arguments in the wire's encoding.
template <class... A>
std::string Encode(const A&... arguments) {
    std::string bytes;
    SF::Archive out(bytes);
    ((void)(out & arguments), ...);
    return bytes;
}

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

inline std::string Unhex(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// How a call ended: answered (the reply's result and out-arguments as bytes), refused or failed remotely (the
// error id), or not carried at all (no such interface, no connection: a local error id, -1 for an unknown name,
// NotIdentified when the connection's Identify failed).
struct Answer {
    enum class Kind { Answered, RemoteError, LocalError } kind = Kind::LocalError;
    int errorId = -1;
    std::string reply;
    std::string text;
};

// The local error id of a call whose connection could not identify its process.
constexpr int NotIdentified = -2;

// With `microseconds`, the time from the request to its answer goes there (the connection and its Identify made
// before it).
template <class I>
Answer CallOn(int id, const std::string& arguments, std::int64_t* microseconds = nullptr) {
    Answer answer;
    try {
        CorvaneServiceKernel::RcfClient<I> client(RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<I>()));
        try {
            client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
        } catch (const RCF::Exception& e) {
            // Not the method's answer: a refusal here must not pass for the method's own.
            answer.errorId = NotIdentified;
            answer.text = e.getErrorString();
            return answer;
        }
        RCF::Detail::OutgoingCall call(client.getClientStub(), id, RCF::CallOptions());
        for (const char c : arguments) {
            std::uint8_t byte = static_cast<std::uint8_t>(c);
            call.Arguments() & byte;
        }
        const auto sent = std::chrono::steady_clock::now();
        const auto took = [&] {
            if (microseconds)
                *microseconds =
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent)
                        .count();
        };
        struct Timed {
            decltype(took)& done;
            ~Timed() { done(); }
        } timed{took};
        SF::Archive* in = call.Complete();
        while (in && in->remaining() > 0) {
            std::uint8_t byte = 0;
            *in& byte;
            answer.reply += static_cast<char>(byte);
        }
        answer.kind = Answer::Kind::Answered;
        answer.errorId = 0;
    } catch (const RCF::RemoteException& e) {
        answer.kind = Answer::Kind::RemoteError;
        answer.errorId = e.getErrorId();
        answer.text = e.getErrorString();
    } catch (const RCF::Exception& e) {
        answer.kind = Answer::Kind::LocalError;
        answer.errorId = e.getErrorId();
        answer.text = e.getErrorString();
    }
    return answer;
}

// Calls the method of the interface named `interface` as this process's user, on a connection of its own.
inline Answer Call(const std::string& interface, int id, const std::string& arguments,
                   std::int64_t* microseconds = nullptr) {
    Answer answer;
    ForEachInterface([&](auto tag, const char* name) {
        if (interface == name) answer = CallOn<typename decltype(tag)::Interface>(id, arguments, microseconds);
    });
    return answer;
}

// One answer as one line: "answered <reply hex>", "remote <error id> <error text hex>" or "local <error id>".
inline std::string Line(const Answer& answer) {
    switch (answer.kind) {
        case Answer::Kind::Answered:
            return "answered " + Hex(answer.reply);
        case Answer::Kind::RemoteError:
            return "remote " + std::to_string(answer.errorId) + " " + Hex(answer.text);
        case Answer::Kind::LocalError:
            break;
    }
    return "local " + std::to_string(answer.errorId);
}

inline Answer FromLine(const std::string& line) {
    Answer answer;
    const std::size_t space = line.find(' ');
    const std::string kind = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (kind == "answered") {
        answer.kind = Answer::Kind::Answered;
        answer.errorId = 0;
        answer.reply = Unhex(rest);
    } else if (kind == "remote" || kind == "local") {
        answer.kind = kind == "remote" ? Answer::Kind::RemoteError : Answer::Kind::LocalError;
        answer.errorId = rest.empty() ? -1 : std::stoi(rest);
        const std::size_t text = rest.find(' ');
        if (text != std::string::npos) answer.text = Unhex(rest.substr(text + 1));
    }
    return answer;
}

// A callback as it came: its callback interface, its id and its arguments as the wire carried them; as one line,
// "<callback interface> <callback id> <arguments as hex>".
struct Callback {
    std::string interface;
    int id = -1;
    std::string arguments;
};

inline std::string CallbackLine(const Callback& callback) {
    return callback.interface + " " + std::to_string(callback.id) + " " + Hex(callback.arguments);
}

inline Callback FromCallbackLine(const std::string& line) {
    Callback callback;
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos) return callback;
    callback.interface = line.substr(0, first);
    callback.id = std::stoi(line.substr(first + 1, second - first - 1));
    callback.arguments = Unhex(line.substr(second + 1));
    return callback;
}

// A callback connection of this process on every interface of the table, each identified as the desktop; every
// callback that comes on any of them is handed to `sink`, on the callback server's threads (one at a time for each
// connection, several connections at once). Throws RCF::Exception when the service refuses one.
class EveryCallback : public RCF::Detail::RawServant {
  public:
    explicit EveryCallback(std::function<void(const Callback&)> sink) : sink_(std::move(sink)) {
        ForEachInterfaceData([&](auto tag, const char* name) {
            using Data = typename decltype(tag)::Interface;
            using Interface = typename Data::Interface;
            using Signal = typename Data::Signal;
            auto client = std::make_shared<CorvaneServiceKernel::RcfClient<Interface>>(
                RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()));
            client->Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
            server_.bind<Signal>(*this);
            RCF::createCallbackConnection(*client, server_);
            clients_.push_back(client);
            signals_.push_back(std::string(name) + "Signal");
        });
    }
    ~EveryCallback() { server_.stop(); }
    EveryCallback(const EveryCallback&) = delete;
    EveryCallback& operator=(const EveryCallback&) = delete;

    // The callback interfaces it listens on, by name ("IRpcScannerSignal").
    const std::vector<std::string>& Signals() const { return signals_; }

    void InvokeRaw(RCF::Detail::ServerCall& call) override {
        Callback callback;
        callback.interface = call.InterfaceName();
        callback.id = call.MethodId();
        SF::Archive& in = call.Arguments();
        while (in.remaining() > 0) {
            std::uint8_t byte = 0;
            in& byte;
            callback.arguments += static_cast<char>(byte);
        }
        sink_(callback);
    }

  private:
    std::function<void(const Callback&)> sink_;
    RCF::RcfServer server_;
    std::vector<std::shared_ptr<void>> clients_;
    std::vector<std::string> signals_;
};

}  // namespace IntegrationTests::RemoteMethods
