#include "CorvaneDesktop/Protection/ProtectionCoordinatorsPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ProtectionCoordinatorsPresenterRegistered =
    (EmailProtectionCoordinator::Register(L"EmailProtectionCoordinator"),
     RealTimeProtectionCoordinator::Register(L"RealTimeProtectionCoordinator"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
