/*
 * Registers the add-zone box's presenter under its page name while the program's static objects
 * are being initialised.
 */
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAddZonePresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool NetworkProtectionAddZonePresenterRegistered =
    (NetworkProtectionAddZone::Register(L"NetworkProtectionAddZone"), true);

}  // namespace

}  // namespace Presenter
}  // namespace CorvaneDesktop
