#pragma once

#include "CorvaneCommon/Visibility.h"

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>
#include <boost/throw_exception.hpp>

#include <cstdint>
#include <exception>
#include <string>

// The suite's exception types. Each is a standard exception and a boost exception at once: every throw site
// uses BOOST_THROW_EXCEPTION, which records the throwing function, file and line and throws a wrapper that
// boost::current_exception can clone, so a failure caught on one thread can be rethrown on another with its
// type, message, location and attached values intact.
namespace ExceptionHelper {

struct CORVANE_VISIBLE Exception : public std::exception, public boost::exception {
    explicit Exception(const std::string& message);
    ~Exception() noexcept override;
    const char* what() const noexcept override;

  private:
    std::string message_;
};

struct CORVANE_VISIBLE TagError {};
struct CORVANE_VISIBLE TagErrorInfoCom {};

// The operating-system error of the failed call (errno here, the last Win32 error where the suite was born).
typedef boost::error_info<TagError, std::uint32_t> ErrorInfo;

// What a failed COM-style call reports: its result code and the text describing it.
struct CORVANE_VISIBLE ComError {
    std::int32_t code = 0;
    std::wstring message;
};
typedef boost::error_info<TagErrorInfoCom, ComError> ErrorInfoCom;

// A failed operating-system call. Built right after the call, it attaches errno as ErrorInfo.
struct CORVANE_VISIBLE Windows : public Exception {
    explicit Windows(const std::string& message);
    // For layers that report their error as a value instead of leaving it in errno.
    Windows(const std::string& message, int error);
    ~Windows() noexcept override;
};

// A failed call of a component-object style interface. The message is the error's text in UTF-8.
struct CORVANE_VISIBLE Com : public Exception {
    explicit Com(const ComError& error);
    ~Com() noexcept override;
};

// The diagnostic text of an attached COM error: its code and message, instead of boost's byte dump.
std::string to_string(const ComError& error);

}  // namespace ExceptionHelper
