#include "CorvaneClient/CorvaneCommon/Detail/EmailValidator.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/regex.hpp>

#include <exception>

namespace CorvaneCommon {
namespace Detail {

namespace {

// Every double quote, backtick and backslash belongs to the expression. Atoms and domain labels take any character
// from U+00A0 on besides ASCII's, so an internationalised address ("ü@bücher.de") is one.
const wchar_t* const Pattern =
    LR"PATTERN((?:[a-zA-Z0-9!#$%&'*+/=?^_`{|}~\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}-]+(?:\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-zA-Z0-9\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}](?:[a-zA-Z0-9\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}-]*[a-zA-Z0-9\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}])?\.)+[a-zA-Z0-9\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}](?:[a-zA-Z0-9\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}-]*[a-zA-Z0-9\x{a0}-\x{d7ff}\x{e000}-\x{fffd}\x{10000}-\x{10ffff}])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-zA-Z0-9-]*[a-zA-Z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))PATTERN";

}  // namespace

template <class Tag>
bool EmailValidator<Tag>::Valid(const std::wstring& address) {
    if (address.size() > MaximumLength) return false;
    // Marks that turn or hide text would make an address read as another.
    for (const wchar_t c : address)
        if (c == 0x061c || (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
            (c >= 0x2060 && c <= 0x2069) || c == 0xfeff)
            return false;
    try {
        // Built on each call: callers check once per user action, and no expression object is shared between
        // threads.
        const boost::wregex expression(Pattern);
        return boost::regex_match(address, expression);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(LogComponent(),
                             "CorvaneCommon::Detail::EmailValidator<struct CorvaneCommon::EmailValidatorTag>::Valid",
                             Logger::LevelError, StringHelper::ToWide(error.what()));
        return false;
    }
}

template class EmailValidator<EmailValidatorTag>;

}  // namespace Detail
}  // namespace CorvaneCommon
