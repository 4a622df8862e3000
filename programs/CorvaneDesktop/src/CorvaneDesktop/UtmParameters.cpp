#include "CorvaneDesktop/UtmParameters.h"

#include "CorvaneClient/CorvaneCommon/UtmParameters.h"

namespace CorvaneDesktop {

// The values the tray's links carry too.
std::wstring UtmParameters::Partner() { return CorvaneCommon::UtmParameters::Partner(); }

std::wstring UtmParameters::Medium() { return CorvaneCommon::UtmParameters::Medium(); }

std::wstring UtmParameters::Campaign() { return CorvaneCommon::UtmParameters::Campaign(); }

}  // namespace CorvaneDesktop
