#include "CorvaneDesktop/Shell/LoadingPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool LoadingPresenterRegistered = (Loading::Register(L"Loading"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
