#pragma once

#include "CorvaneServiceKernel/RemoteInterfaces.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

class Modules;

namespace Detail {
template <class Interface>
struct MethodGuard;
}  // namespace Detail

// The data part of each server object: which interface it serves (`Data`) and its reference to the kernel's
// module set. The reference is given before the object's server starts serving (see RPCServer) and not changed
// afterwards, so no call ever finds it half set; an empty one is a missing module set, and the object then
// answers as it does for a missing module. The set only holds it: the modules outlive every server object that
// holds the reference, whatever the kernel releases first.
template <class InterfaceData>
struct RpcImplData {
    typedef InterfaceData Data;
    boost::shared_ptr<Modules> modules;

    // A server object is bound only through the guard of its interface's rows (RCF::RcfServer::bind): never
    // unguarded, nor as a raw servant.
    template <class Interface>
    using RcfGuard = Detail::MethodGuard<Interface>;

    // The conditions many interfaces' rows name (AdministratorIf, CorvaneServiceKernel/MethodRules.h): a switch
    // turned off lowers protection; one turned on does where being on silences or limits it.
    static bool SwitchesOff(bool enable) { return !enable; }
    static bool SwitchesOn(bool enable) { return enable; }
};

// `Rpc<Name>ImplData`, the data part of the server object `Rpc<Name>`, for every row of the interface table. A
// type of its own rather than an alias, so that the log lines of its emitter name the server object's data.
#define CORVANE_RPC_IMPL_DATA(Name, member, attach, creator) \
    struct Rpc##Name##Data;                                  \
    struct Rpc##Name##ImplData : RpcImplData<Rpc##Name##Data> {};
CORVANE_REMOTE_INTERFACES(CORVANE_RPC_IMPL_DATA)
#undef CORVANE_RPC_IMPL_DATA

}  // namespace CorvaneServiceKernel
