/*
 * Registers the section's presenter by name during static initialisation, so no other code has to
 * call for it.
 */
#include "CorvaneDesktop/AppManagement/AppManagementCoordinatorPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool AppManagementCoordinatorPresenterRegistered =
    (AppManagementCoordinator::Register(L"AppManagementCoordinator"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
