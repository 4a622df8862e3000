#include "ExceptionHelper/Exception.h"

#include "StringHelper/StringHelper.h"

#include <cerrno>
#include <sstream>

namespace ExceptionHelper {

Exception::Exception(const std::string& message) : message_(message) {}
Exception::~Exception() noexcept = default;
const char* Exception::what() const noexcept { return message_.c_str(); }

Windows::Windows(const std::string& message) : Windows(message, errno) {}
Windows::Windows(const std::string& message, int error) : Exception(message) {
    *this << ErrorInfo(static_cast<std::uint32_t>(error));
}
Windows::~Windows() noexcept = default;

Com::Com(const ComError& error) : Exception(StringHelper::ToNarrow(error.message, StringHelper::CodePageUtf8)) {
    *this << ErrorInfoCom(error);
}
Com::~Com() noexcept = default;

std::string to_string(const ComError& error) {
    std::ostringstream text;
    text << "code " << error.code << ": " << StringHelper::ToNarrow(error.message, StringHelper::CodePageUtf8);
    return text.str();
}

}  // namespace ExceptionHelper
