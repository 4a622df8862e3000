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
    // Whether this user may turn the switch behind `Method` (an Enable(bool) row) on (`on`) or off, by its row: an
    // AdministratorIf(SwitchesOff) row leaves only turning off to administrators, an AdministratorIf(SwitchesOn) row
    // only turning on (gaming mode silences every user's warnings); any other row as MayCall reads it.
    template <class Method>
    static bool MayTurn(bool on) {
        using CorvaneServiceKernel::MethodRules::Who;
        if (CorvaneServiceKernel::MethodRules::WhoMayCall<Method>() != Who::AdministratorIf) return MayCall<Method>();
        const std::string predicate = CorvaneServiceKernel::MethodRules::PredicateOf<Method>();
        return MayCall<Method>(on ? predicate == "SwitchesOn" : predicate == "SwitchesOff");
    }
    // What the line beside the switch's control for turning it on (`on`) or off says when this user may not: "Only
    // an administrator of this computer can <what>." (`what` translated, saying what the switch changes: "turn off
    // web protection"); empty when this user may.
    template <class Method>
    static std::wstring TurnRefusal(bool on, const std::wstring& what) {
        return MayTurn<Method>(on) ? std::wstring() : OnlyAnAdministratorCan(what);
    }
    // The line shown beside what only an administrator may do, translated.
    static std::wstring AdministratorOnlyText();
    // "Only an administrator of this computer can <what>." with `what` (translated) saying what the control does.
    static std::wstring OnlyAnAdministratorCan(const std::wstring& what);
    // Whether the application connection has a stub to ask.
    static bool Connected();
    // Forgets the answer, as a new connection does.
    static void ForgetForTesting();
};

}  // namespace CorvaneCommon
