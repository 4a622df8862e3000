#include "CorvaneDesktop/NetworkProtection/NetworkProtectionCoordinatorPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool NetworkProtectionCoordinatorPresenterRegistered =
    (NetworkProtectionCoordinator::Register(L"NetworkProtectionCoordinator"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
