#pragma once

#include "CorvaneNetworkProtection/Action.h"

#include <string>

namespace CorvaneDesktop {

// A firewall verdict as the pages show it: the English text translated into the interface language. A value
// outside the table gives empty text and is not logged.
struct Action {
    static std::wstring ToString(CorvaneNetworkProtection::Action::Enum value);
};

}  // namespace CorvaneDesktop
