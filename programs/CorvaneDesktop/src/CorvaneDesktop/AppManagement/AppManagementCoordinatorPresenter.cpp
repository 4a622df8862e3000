#include "CorvaneDesktop/AppManagement/AppManagementCoordinatorPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool registered = (AppManagementCoordinator::Register(L"AppManagementCoordinator"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
