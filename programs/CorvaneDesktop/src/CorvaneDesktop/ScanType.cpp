#include "CorvaneDesktop/ScanType.h"

#include <boost/locale/message.hpp>

#include <locale>

namespace CorvaneDesktop {

std::wstring ScanType::ToString(CorvaneCommon::ScanType::Enum value) {
    // The English text is the message id; no catalogue entry leaves it as it is.
    const std::wstring english = CorvaneCommon::ScanType::ToEnglishString(value);
    if (english.empty()) return english;
    return boost::locale::translate(english).str(std::locale());
}

}  // namespace CorvaneDesktop
