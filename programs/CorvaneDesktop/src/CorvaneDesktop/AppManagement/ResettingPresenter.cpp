#include "CorvaneDesktop/AppManagement/ResettingPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool registered = (Resetting::Register(L"Resetting"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
