#include "CorvaneDesktop/Action.h"

#include <boost/locale/message.hpp>

#include <locale>

namespace CorvaneDesktop {

std::wstring Action::ToString(CorvaneNetworkProtection::Action::Enum value) {
    // The English text is the message id; no catalogue entry leaves it as it is.
    const std::wstring english = CorvaneNetworkProtection::Action::ToString(value);
    if (english.empty()) return english;
    return boost::locale::translate(english).str(std::locale());
}

}  // namespace CorvaneDesktop
