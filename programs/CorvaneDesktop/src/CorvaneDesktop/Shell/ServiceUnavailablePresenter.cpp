#include "CorvaneDesktop/Shell/ServiceUnavailablePresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ServiceUnavailablePresenterRegistered = (ServiceUnavailable::Register(L"ServiceUnavailable"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
