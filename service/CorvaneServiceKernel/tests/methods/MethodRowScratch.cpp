// A scratch interface bound as the kernel binds its interfaces. Built with CORVANE_SCRATCH_SECOND_ROW it has a row
// for each of its two methods and builds; built without, its second method has none, and the build must fail where
// the guard asks for the row (MethodRules.AMethodWithoutARowDoesNotBuild).
#include "RCF/RcfServer.h"
#include "Rpc/MethodGuard.h"

namespace CorvaneServiceKernel {

RCF_BEGIN(IRpcScratch, "IRpcScratch")
RCF_METHOD_V0(0, First)
RCF_METHOD_V1(1, Second, bool)
RCF_END(IRpcScratch)

#ifdef CORVANE_SCRATCH_SECOND_ROW
#define CORVANE_METHOD_RULES_Scratch(R)                                                 \
    R(0, First, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")            \
    R(1, Second, ChangesMachineWide, AdministratorIf(SwitchesOff), Direct, (), NoQuota, \
      "administrator to switch it off")
#else
#define CORVANE_METHOD_RULES_Scratch(R) R(0, First, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
#endif

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Scratch)

namespace MethodRowScratch {

struct Servant {
    static bool SwitchesOff(bool enable) { return !enable; }
    void First() {}
    void Second(bool) {}
};

void Bind(RCF::RcfServer& server, Servant& servant);
void Bind(RCF::RcfServer& server, Servant& servant) {
    using Interface = CorvaneServiceKernel::IRpcScratch;
    server.bind<Interface, CorvaneServiceKernel::Detail::MethodGuard<Interface>>(servant);
}

}  // namespace MethodRowScratch
