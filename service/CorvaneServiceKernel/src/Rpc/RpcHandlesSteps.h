#pragma once

// What each batch of the interface servers' steps is made of. The batches are written by Hosting.cmake from the
// rows of the interface table, each a few rows with the headers of their server objects: an interface server's
// binding takes seconds to compile, and one file of all of them was the build's longest step.
#include "Logger/Log.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcHandles.h"

#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {
namespace Detail {

// The four ways of handing a new server object the module set (see the interface table's `attach`).
struct AttachA {
    template <class Object>
    static void To(Object& object, const boost::shared_ptr<Modules>& modules) {
        object.modules = modules;
        object.AttachSignals();
    }
};
struct AttachB {
    template <class Object>
    static void To(Object& object, const boost::shared_ptr<Modules>& modules) {
        object.SetModules(modules);
    }
};
struct AttachC {
    template <class Object>
    static void To(Object& object, const boost::shared_ptr<Modules>& modules) {
        object.modules = modules;
    }
};
struct AttachN {
    template <class Object>
    static void To(Object& object, const boost::shared_ptr<Modules>& modules) {
        object.AttachSignals(modules);
    }
};

// Logs the creation, then serves the interface with a new server object that has the module set. `prepare`
// runs inside the server's construction, while `modules` is still the caller's.
template <class Attach, class Data, class Object>
void Serve(boost::shared_ptr<RPCServer<Data, Object>>& server, const boost::shared_ptr<Modules>& modules,
           const char* function, const wchar_t* creator) {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", function, Logger::LevelInfo, creator);
    server = boost::make_shared<RPCServer<Data, Object>>([&modules](Object& object) { Attach::To(object, modules); });
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel

// The two steps of one row of the interface table.
#define CORVANE_RPC_HANDLES_DEFINE_STEPS(Name, member, attach, creator)                                       \
    void CorvaneServiceKernel::RpcHandles::Serve##Name() {                                                    \
        Detail::Serve<Detail::Attach##attach>(member, modules, "CorvaneServiceKernel::RpcHandles::" #creator, \
                                              L"" #creator);                                                  \
    }                                                                                                         \
    void CorvaneServiceKernel::RpcHandles::Stop##Name() { member.reset(); }
