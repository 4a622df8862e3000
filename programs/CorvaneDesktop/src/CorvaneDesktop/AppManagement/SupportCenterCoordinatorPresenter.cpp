/*
 * Registers the presenter's creator during static initialisation, through the class's own
 * Register, which fixes the name used.
 */
#include "CorvaneDesktop/AppManagement/SupportCenterCoordinatorPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool SupportCenterCoordinatorPresenterRegistered = (SupportCenterCoordinator::Register(), true);

}  // namespace

void SupportCenterCoordinator::Register() { Presenter::Register(L"SupportCenterCoordinator"); }

}  // namespace Presenter
}  // namespace CorvaneDesktop
