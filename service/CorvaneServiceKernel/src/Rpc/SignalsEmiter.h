#pragma once

#include "CorvaneCommon/Recipients.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LinesOnBehalf.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RCF/ClientTransport.h"
#include "RCF/Exception.h"
#include "RCF/Interface.h"
#include "RCF/RcfSession.h"
#include "Rpc/CallerView.h"
#include "StringHelper/StringHelper.h"

#include <boost/container/flat_map.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneServiceKernel {
namespace Detail {

// The part of every server object that knows its clients: who is at the other end of each connection (method 0,
// Identify), and the callback connection of every program that asked for the interface's events, one per
// process, through which the object's events go out (EmitSignalIf). `ImplData` is the server object's data type;
// its `Data` names the interface and its callback interface.
//
// Threads: Identify and CallbackConnectionCreated run on the interface server's connection threads,
// EmitSignalIf on whatever thread raises an event (module threads, remote-call threads, the thread that destroys
// the object). `mutex` guards `clients`; it is held for a whole emission, so the callbacks of one program
// arrive in the order they were emitted even when several threads emit. A send never waits for the program: the
// framework queues what its socket does not take, and drops a program whose queue is full or that reads nothing
// for the callback send time-out (the next send here then fails with 232 and removes it), so no program holds
// the lock or an emitting thread. The lock is recursive because a send may lead to another emission of the same
// object on the same thread.
template <class ImplData>
class SignalsEmiterImpl {
  public:
    typedef typename ImplData::Data Data;
    typedef typename Data::Signal Signal;
    typedef typename Signal::RcfClientT SignalClient;

    // Who called on one connection: what Identify recorded there. Lives in the connection's remote-call
    // session, so it goes with the connection.
    struct Session {
        std::uint32_t processId = 0;
        boost::filesystem::path processPath;
    };

    // One program that receives the interface's events.
    struct CallbackClient {
        boost::shared_ptr<SignalClient> client;
        // Set when a send found the program gone; the record is removed once the emission is over.
        bool deleteTag = false;
        boost::filesystem::path processPath;
        // The login session of the program's process (/proc/<pid>/sessionid); empty when it has none or the
        // process was gone by then.
        std::string sessionId;
        // Who the program runs as, from the callback connection's peer credentials when it was recorded: what a
        // callback naming a file or an entry may show it (EmitSignalTo). Nothing when they were unknown.
        std::optional<CallerIdentity> user;
    };

    typedef boost::container::flat_map<std::uint32_t, CallbackClient> Clients;
    typedef std::function<void(SignalClient&)> Send;
    // The callback for one program, made for what its user may be shown.
    typedef std::function<void(const Viewer&, SignalClient&)> SendFor;
    // Whether a program whose user is that viewer gets a callback.
    typedef std::function<bool(const Viewer&)> Audience;

    SignalsEmiterImpl(const SignalsEmiterImpl&) = delete;
    SignalsEmiterImpl& operator=(const SignalsEmiterImpl&) = delete;

    // Method 0 of the interface. The claimed process id must be the process at the other end of the connection
    // (its SO_PEERCRED pid): a program could otherwise have another program's events sent to itself, or
    // another program's callback connection replaced. A refused call leaves the connection's identity as it
    // was.
    void Identify(std::uint32_t processId, const std::wstring& processPath) {
        CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"Identify from process " << processId);
        RCF::RcfSession& session = RCF::getCurrentRcfSession();
        const std::int32_t peer = session.getPeerCredentials().pid;
        if (peer <= 0 || static_cast<std::uint32_t>(peer) != processId) {
            const std::wstring line = L"Identify refused: process " + std::to_wstring(processId) +
                                      L" claimed, the connection is process " + std::to_wstring(peer);
            if (session.getPeerCredentials().known)
                CORVANE_LOG_REFUSAL((Logger::LineOwner{session.getPeerCredentials().uid, peer}),
                                    std::string(Data::Interface::getInterfaceName()) + "::Identify",
                                    L"CorvaneServiceKernel", CORVANE_LOG_FUNCTION_NAME, Logger::LevelError, line);
            else
                CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelError, line);
            throw RCF::Exception(RCF::RcfError_AccessDenied, "Identify refused: process " + std::to_string(processId) +
                                                                 " claimed, the connection is process " +
                                                                 std::to_string(peer));
        }
        Session& identity = session.createSessionObject<Session>();
        identity.processId = processId;
        identity.processPath = StringHelper::ToNarrow(processPath, StringHelper::CodePageUtf8);
    }

    // A program turned the connection of `session` into its callback connection. It is recorded under the
    // process it identified as; a connection that never identified is refused (closed), and so is a second
    // one of a process whose recorded connection still works. A recorded connection whose program hung up is
    // replaced, so a program that reconnects after its connection died gets its events again. What is not
    // recorded is closed when `transport` goes.
    void CallbackConnectionCreated(RCF::RcfSessionPtr session, RCF::ClientTransportAutoPtr transport) {
        CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"Callback connection received");
        const Session* identity = session ? session->template getSessionObject<Session>() : nullptr;
        if (!identity) {
            CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelError, L"Callback connection do not created");
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("GetClientProcessId"));
        }
        const std::uint32_t processId = identity->processId;

        boost::unique_lock<boost::recursive_mutex> lock(mutex);
        // The records of programs that hung up go now (their sockets were closed when they did), not only at the
        // next emission: an object that seldom emits would gather one per program that ever came.
        if (emissions_ == 0) {
            for (typename Clients::iterator it = clients.begin(); it != clients.end();) {
                if (it->first != processId && !it->second.client->getClientStub().isConnected())
                    it = clients.erase(it);
                else
                    ++it;
            }
        }
        const typename Clients::iterator recorded = clients.find(processId);
        if (recorded != clients.end()) {
            if (recorded->second.client->getClientStub().isConnected()) {
                CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelError, L"Callback connection do not created");
                return;
            }
            CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo,
                        L"Callback connection of process " << processId << L" replaces a closed one");
        }
        CallbackClient client;
        client.client = boost::make_shared<SignalClient>(std::move(transport), std::string());
        client.processPath = identity->processPath;
        client.sessionId = ProcessHelper::Process::SessionId(processId);
        client.user = IdentityOf(session->getPeerCredentials());
        const std::string name = client.client->getClientStub().getInterfaceName();
        clients[processId] = std::move(client);
        // The program heard of its callback connection before it was recorded here: from this line on it gets the
        // events, so a program's first callbacks can be told from lost ones.
        CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo,
                    L"Callback connection of process " << processId << L" recorded for " << StringHelper::ToWide(name));
    }

    // The process id that Identify recorded on the connection whose call the calling thread serves. Throws
    // ExceptionHelper::Exception "GetClientProcessId" when it did not identify (or the thread serves no call).
    static std::uint32_t GetClientProcessId() {
        const Session* identity = nullptr;
        try {
            identity = RCF::getCurrentRcfSession().template getSessionObject<Session>();
        } catch (const RCF::Exception&) {
        }
        if (!identity) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("GetClientProcessId"));
        return identity->processId;
    }

    // Sends the callback `Callback` (`IRpc<Name>Signal::Method::<Name>`) as its row's audience says
    // (CorvaneServiceKernel/CallBackList.h), each form taking what its audience needs, so that a callback can only be
    // sent as its row says: an Everyone callback to every program; a Requesters one to the programs of the users the
    // module's event carries; an OwnerAndAdministrators one to the programs whose user `mayBeShown` admits; a
    // ViewersOwn one to every program, made for its user (EmitFor). `send` makes the call on the program's stub.
    template <class Callback>
    void Emit(const Send& send) {
        static_assert(AudienceOf<Callback>() == MethodRules::Audience::Everyone,
                      "the callback's row does not send it to every program");
        EmitSignalIf(send);
    }
    template <class Callback>
    void Emit(const CorvaneCommon::Recipients& recipients, const Send& send) {
        static_assert(AudienceOf<Callback>() == MethodRules::Audience::Requesters,
                      "the callback's row does not send it to the users whose requests it answers");
        EmitSignalToRecipients(recipients, send);
    }
    template <class Callback>
    void Emit(const Audience& mayBeShown, const Send& send) {
        static_assert(AudienceOf<Callback>() == MethodRules::Audience::OwnerAndAdministrators,
                      "the callback's row does not send it to those who may be shown what it names");
        EmitSignalTo(mayBeShown, send);
    }
    template <class Callback>
    void EmitFor(const SendFor& send) {
        static_assert(AudienceOf<Callback>() == MethodRules::Audience::ViewersOwn,
                      "the callback's row does not send each program its own part");
        EmitSignalFor(send);
    }
    template <class Callback>
    static constexpr MethodRules::Audience AudienceOf() {
        return MethodRules::AudiencesOf<Signal>::Of(::RCF::Detail::MethodId<Callback::id>());
    }

    // Sends one callback to every recorded program, in process-id order, on the calling thread: `send` makes the
    // call on the program's stub (one-way). A failure never reaches the caller and never stops the others; a
    // program that is gone (sub-system error 232: it hung up, or the framework dropped it for not reading its
    // callbacks) is removed afterwards. Relays send through Emit, as the callback's row says; this is for tests that
    // send what they please.
    void EmitSignalIf(const Send& send) {
        EmitSignalFor([&send](const Viewer&, SignalClient& client) { send(client); });
    }

    // A failed send's lines are written on behalf of the program's user: a program that makes its sends fail (one
    // that never reads) costs its own user's log budget.
    static Logger::LineOwner LineOwnerOf(const typename Clients::value_type& entry) {
        const CallbackClient& client = entry.second;
        return Logger::LineOwner{client.user ? client.user->uid : RCF::PeerCredentials::NoOne,
                                 static_cast<std::int32_t>(entry.first)};
    }

    // The process ids of the recorded programs, in table order.
    std::vector<std::uint32_t> RecordedProcessIdsForTesting() {
        boost::unique_lock<boost::recursive_mutex> lock(mutex);
        std::vector<std::uint32_t> processIds;
        for (const typename Clients::value_type& entry : clients) processIds.push_back(entry.first);
        return processIds;
    }

  protected:
    SignalsEmiterImpl() = default;
    ~SignalsEmiterImpl() = default;

    // A callback that names a file or an entry (or counts them): only the programs whose user `audience` admits get
    // it, as EmitSignalIf sends.
    void EmitSignalTo(const Audience& audience, const Send& send) {
        EmitSignalFor([&audience, &send](const Viewer& viewer, SignalClient& client) {
            if (audience(viewer)) send(client);
        });
    }

    // A callback for the users a module's event carries (the requests it answers): the programs of those users, or
    // every program when the event says so; no program when it names no one. It is never worked out here from what
    // the object saw of the requests.
    void EmitSignalToRecipients(const CorvaneCommon::Recipients& recipients, const Send& send) {
        if (recipients.everyone) return EmitSignalIf(send);
        if (recipients.users.empty()) return;
        EmitSignalTo(
            [&recipients](const Viewer& viewer) {
                return std::any_of(recipients.users.begin(), recipients.users.end(),
                                   [&viewer](std::uint32_t uid) { return viewer.IsUser(uid); });
            },
            send);
    }

    // Every recorded program gets what `send` makes for its user, as EmitSignalIf sends: for a callback whose
    // arguments depend on what the user may be shown.
    void EmitSignalFor(const SendFor& send) {
        boost::unique_lock<boost::recursive_mutex> lock(mutex);
        ++emissions_;
        for (typename Clients::value_type& entry : clients) {
            CallbackClient& client = entry.second;
            if (client.deleteTag) continue;
            try {
                send(client.user ? Viewer(*client.user) : Viewer(), *client.client);
            } catch (const RCF::RemoteException& e) {
                const Logger::LinesOnBehalf onBehalf(LineOwnerOf(entry));
                CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelWarning,
                            L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
            } catch (const RCF::Exception& e) {
                const Logger::LinesOnBehalf onBehalf(LineOwnerOf(entry));
                CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelWarning,
                            L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
                if (e.getSubSystemError() == RCF::SubSystemError_PipeClosed) {
                    client.deleteTag = true;
                    CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo,
                                L"Signal(" << entry.first << L") mark with delete tag ");
                }
            } catch (const std::exception& e) {
                const Logger::LinesOnBehalf onBehalf(LineOwnerOf(entry));
                CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelWarning,
                            L"std::exception:" << StringHelper::ToWide(e.what()));
            }
        }
        // A nested emission (a send that led to another one on this thread) leaves the removal to the outer
        // one, whose loop still walks the table.
        if (--emissions_ == 0) {
            for (typename Clients::iterator it = clients.begin(); it != clients.end();) {
                if (it->second.deleteTag)
                    it = clients.erase(it);
                else
                    ++it;
            }
        }
    }

    boost::recursive_mutex mutex;
    Clients clients;

  private:
    int emissions_ = 0;
};

}  // namespace Detail
}  // namespace CorvaneServiceKernel
