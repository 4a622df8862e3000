#pragma once

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/FeatureCondition.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"

#include <boost/optional.hpp>
#include <boost/weak_ptr.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// What a switch shows of a feature's condition (Unknown shows as not installed: a caller holding no client keeps
// what its switch shows instead).
View::FeatureState::Enum SwitchStateOf(CorvaneCommon::FeatureCondition condition);

// The state of a protection switch as the service reports it now (CorvaneCommon::AskFeature over the connection's
// client, its question as given). None when the program is not connected to that interface: the switch then keeps
// what it shows. A remote failure passes to the caller.
template <class Connection, class Client = typename Connection::Stub>
boost::optional<View::FeatureState::Enum> QueryFeatureState(
    const CorvaneCommon::FeatureQuestion<Client>& question = {}) {
    const auto client = Connection::Instance()->Client();
    if (!client) return boost::none;
    return SwitchStateOf(CorvaneCommon::AskFeature(*client, question).condition);
}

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
