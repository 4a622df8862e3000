#pragma once

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"

#include <boost/weak_ptr.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// What the lines of a switch whose row is `Method` (an Enable(bool) row) say for each way this user's standing refuses
// (CorvaneCommon::CallerStanding::TurnRefusal), each with the words, translated here, of what that way changes ("turn
// off web protection").
template <class Method>
View::SwitchRefusals SwitchRefusalsOf(const char* turnOff, const char* turnOn) {
    return {CorvaneCommon::CallerStanding::TurnRefusal<Method>(false, CorvaneCommon::Translate(turnOff)),
            CorvaneCommon::CallerStanding::TurnRefusal<Method>(true, CorvaneCommon::Translate(turnOn))};
}

// What the line beside a control whose row is `Method` says when this user's standing refuses it ("Only an
// administrator of this computer can <what>.", `what` translated here); empty when the user may.
template <class Method>
std::wstring RefusalOf(const char* what) {
    return CorvaneCommon::CallerStanding::MayCall<Method>()
               ? std::wstring()
               : CorvaneCommon::CallerStanding::OnlyAnAdministratorCan(CorvaneCommon::Translate(what));
}

// What the line beside the ways to hide a warning that protection is down says when this user's standing refuses
// them (the notification center's Action row, AdministratorIf(HidesProtectionDown)); empty when the user may.
inline std::wstring WarningHidingRefusal() {
    return RefusalOf<CorvaneServiceKernel::IRpcNotificationCenter::Method::Action>(
        "put off, ignore or dismiss a warning that protection is down");
}

// Asks for a feature's installation: the installed products that conflict with the suite first; none, and the
// main window shows the installation confirmation (which knows from the page's own events which feature was
// asked for), else the compatibility list with them. Nothing without the main window or the connection; nothing
// is installed here.
void RequestFeatureInstallation(const boost::weak_ptr<View::IApplication>& application,
                                const boost::weak_ptr<View::ICompatibilityIssues>& compatibility);

}  // namespace Presenter
}  // namespace CorvaneDesktop
