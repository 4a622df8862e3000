#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAddZonePresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool registered = (NetworkProtectionAddZone::Register(L"NetworkProtectionAddZone"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
