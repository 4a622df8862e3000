#pragma once

#include "CorvaneClient/CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneClient/CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneClient/CorvaneServiceKernel/RPCClient.h"
#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>

#include <string>

// The programs' side of every remote interface of the kernel's interface table (RemoteInterfaces.h), made from
// its rows: for `IRpc<Name>`, the callback object `Detail::<Name>ServerCallBack`, made from the callback list
// beside the interface's declaration (`CORVANE_SIGNAL_METHODS_<Name>`), and the connection object `<Name>Server`.
// The headers of every interface come with it (RemoteInterfaceHeaders.h, written by the build from the table).

namespace CorvaneCommon {

struct ApplicationServerImplTag {};

namespace Detail {

// Real-time protection's detections carry the object's path as text; their signals give it as a path, made when
// they are raised (on the user-interface thread).
struct DetectionRaise {
    template <class... Arguments>
    using Signal = boost::signals2::signal<void(const boost::filesystem::path&, const std::wstring&)>;

    template <class RaisedSignal>
    static void Raise(RaisedSignal& signal, const std::wstring& path, const std::wstring& threat) {
        signal(PathOfText(path), threat);
    }
};

struct ScanFailedRaise {
    template <class... Arguments>
    using Signal = boost::signals2::signal<void(CorvaneAntiMalwareEngine::ScanAction::Enum,
                                                const boost::filesystem::path&, const std::wstring&)>;

    template <class RaisedSignal>
    static void Raise(RaisedSignal& signal, CorvaneAntiMalwareEngine::ScanAction::Enum action, const std::wstring& path,
                      const std::wstring& threat) {
        signal(action, PathOfText(path), threat);
    }
};

typedef CorvaneServiceKernel::IRpcRealTimeProtectionSignal RealTimeProtectionSignal;
template <>
struct CallBackRaise<RealTimeProtectionSignal, RealTimeProtectionSignal::Method::ThreatQuarantined::id>
    : DetectionRaise {};
template <>
struct CallBackRaise<RealTimeProtectionSignal, RealTimeProtectionSignal::Method::ThreatDisinfected::id>
    : DetectionRaise {};
template <>
struct CallBackRaise<RealTimeProtectionSignal, RealTimeProtectionSignal::Method::ThreatDeleted::id> : DetectionRaise {};
template <>
struct CallBackRaise<RealTimeProtectionSignal, RealTimeProtectionSignal::Method::ScanFailed::id> : ScanFailedRaise {};

// The callback objects. The callback lists name their types as the kernel's namespace does (`Promo`,
// `std::vector<InstallerComponent>`), so the objects are made in a namespace of their own that sees it.
namespace CallBackObjects {

using namespace ::CorvaneServiceKernel;

// The callback object of `IRpc<Name>Signal`: each callback raises its own signal on the user-interface thread. A
// callback interface with no callback gives an object on which every call fails as an undeclared id.
#define CORVANE_CLIENT_CALLBACK_OBJECT(Name, member, attach, creator)               \
    struct Name##CallBackImplTag {};                                                \
    template <class Tag>                                                            \
    class Name##ServerCallBackImpl : public ::CorvaneCommon::Detail::CallBackBase { \
        typedef ::CorvaneServiceKernel::IRpc##Name##Signal SignalInterface;         \
        CORVANE_SIGNAL_METHODS(Name, CORVANE_CALLBACK)                              \
    };
CORVANE_REMOTE_INTERFACES(CORVANE_CLIENT_CALLBACK_OBJECT)
#undef CORVANE_CLIENT_CALLBACK_OBJECT

}  // namespace CallBackObjects

#define CORVANE_CLIENT_CALLBACK_TYPE(Name, member, attach, creator)                                                 \
    typedef CallBackObjects::Name##ServerCallBackImpl<CallBackObjects::Name##CallBackImplTag> Name##ServerCallBack; \
    template <>                                                                                                     \
    struct CallBackOf<::CorvaneServiceKernel::Rpc##Name##Data> {                                                    \
        typedef Name##ServerCallBack Type;                                                                          \
    };
template <class Data>
struct CallBackOf;
CORVANE_REMOTE_INTERFACES(CORVANE_CLIENT_CALLBACK_TYPE)
#undef CORVANE_CLIENT_CALLBACK_TYPE

// The process's connection to the interface of `Data` (`Rpc<Name>Data`), with its callback object.
template <class Data>
class ServerImpl : public ServerImplBase<ServerImpl<Data>, Data, typename CallBackOf<Data>::Type> {
    friend class SingletonHelper::RegistryItem<ServerImpl<Data>>;
    ServerImpl() = default;
};

// The application connection also follows the service (ApplicationServerImpl.h); every other one is a ServerImpl.
template <class Tag>
class ApplicationServerImpl;
template <class Data>
struct ConnectionOf {
    typedef ServerImpl<Data> Type;
};
template <>
struct ConnectionOf<CorvaneServiceKernel::RpcApplicationData> {
    typedef ApplicationServerImpl<ApplicationServerImplTag> Type;
};

}  // namespace Detail

// `<Name>Server`, the connection object of `IRpc<Name>`, for every row of the table.
#define CORVANE_CLIENT_CONNECTION_TYPE(Name, member, attach, creator) \
    typedef Detail::ConnectionOf<::CorvaneServiceKernel::Rpc##Name##Data>::Type Name##Server;
CORVANE_REMOTE_INTERFACES(CORVANE_CLIENT_CONNECTION_TYPE)
#undef CORVANE_CLIENT_CONNECTION_TYPE

}  // namespace CorvaneCommon

// Each connection's client is compiled once, in the files the build writes from the table (ServiceConnections<N>.cpp,
// see RPCClient.h): binding its callback object instantiates the dispatch of every callback.
#define CORVANE_CLIENT_CONNECTION_CLIENT(Name) \
    CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::Rpc##Name##Data, CorvaneCommon::Detail::Name##ServerCallBack>
#define CORVANE_CLIENT_DECLARE_CLIENT(Name, member, attach, creator) \
    extern template class CORVANE_CLIENT_CONNECTION_CLIENT(Name);
CORVANE_REMOTE_INTERFACES(CORVANE_CLIENT_DECLARE_CLIENT)
#undef CORVANE_CLIENT_DECLARE_CLIENT
// One row's definition, for the files written from the table.
#define CORVANE_CLIENT_DEFINE_CLIENT(Name, member, attach, creator) \
    template class CORVANE_CLIENT_CONNECTION_CLIENT(Name);
