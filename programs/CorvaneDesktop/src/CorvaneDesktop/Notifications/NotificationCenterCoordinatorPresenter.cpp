/*
 * Registers the container's presenter under its page name during static initialisation, as a side
 * effect of the comma expression.
 */
#include "CorvaneDesktop/Notifications/NotificationCenterCoordinatorPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool NotificationCenterCoordinatorPresenterRegistered =
    (NotificationCenterCoordinator::Register(L"NotificationCenterCoordinator"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
