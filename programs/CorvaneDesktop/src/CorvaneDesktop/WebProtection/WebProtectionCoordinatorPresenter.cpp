#include "CorvaneDesktop/WebProtection/WebProtectionCoordinatorPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool WebProtectionCoordinatorPresenterRegistered =
    (WebProtectionCoordinator::Register(L"WebProtectionCoordinator"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
