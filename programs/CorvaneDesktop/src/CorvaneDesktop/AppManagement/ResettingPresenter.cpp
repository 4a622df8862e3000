/*
 * Registers the presenter for the "Resetting" page while the program's static objects are
 * initialised.
 */
#include "CorvaneDesktop/AppManagement/ResettingPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ResettingPresenterRegistered = (Resetting::Register(L"Resetting"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
