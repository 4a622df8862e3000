#pragma once

// What the service lets this program's user do, so that a page offers only what the service would take: the user's
// standing (whether the service counts them among its administrators, `IRpcApplication::CallerIsAdministrator`)
// read once a connection, and each method's row (`MethodRules::WhoMayCall`, the rows the service's guard enforces).
// The programs' own check is no guard: the service decides, and a refusal is still told where the user acted.
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneServiceKernel/MethodRules.h"

#include <string>

namespace CorvaneCommon {

// For the user-interface loop's thread only.
class CallerStanding {
  public:
    // Whether the service counts this program's user among its administrators: asked once a connection (the
    // application connection's stub; a new one is asked again). A service that cannot tell (one from before the
    // question, a failed call, no connection) is taken as saying no, and is asked again at the next use.
    static bool Administrator();
    // Whether this user may call `Method` at all, by its row: Everyone and Harmless rows always; the others for an
    // administrator. `administratorNeeded` is what decides an AdministratorIf or AdministratorOr row (a switch
    // turned off, say); false reads such a row as open to everyone. Without a connection nothing is refused here:
    // nothing can be sent then, and the page's own step finds no service.
    template <class Method>
    static bool MayCall(bool administratorNeeded = true) {
        using CorvaneServiceKernel::MethodRules::Who;
        if (!Connected()) return true;
        switch (CorvaneServiceKernel::MethodRules::WhoMayCall<Method>()) {
            case Who::Everyone:
            case Who::Harmless:
                return true;
            case Who::AdministratorIf:
            case Who::AdministratorOr:
                return !administratorNeeded || Administrator();
            case Who::Administrator:
            case Who::RootOrServiceUser:
                return Administrator();
        }
        return Administrator();
    }
    // The line shown beside what only an administrator may do, translated.
    static std::wstring AdministratorOnlyText();
    // Whether the application connection has a stub to ask.
    static bool Connected();
    // Forgets the answer, as a new connection does.
    static void ForgetForTesting();
};

}  // namespace CorvaneCommon
