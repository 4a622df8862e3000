#include "CorvaneCommon/Detail/EmailValidator.h"

#include "CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/regex.hpp>

#include <exception>

namespace CorvaneCommon {
namespace Detail {

namespace {

// Every double quote, backtick and backslash belongs to the expression.
const wchar_t* const Pattern =
    LR"PATTERN((?:[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-zA-Z0-9-]*[a-zA-Z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))PATTERN";

}  // namespace

template <class Tag>
bool EmailValidator<Tag>::Valid(const std::wstring& address) {
    if (address.size() > MaximumLength) return false;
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
