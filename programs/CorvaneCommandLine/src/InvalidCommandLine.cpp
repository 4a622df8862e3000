/*
 * Holds its own copies of the error and help texts; the pointer from what() leads into message_
 * and is good only while the exception lives.
 */
#include "InvalidCommandLine.h"

#include <utility>

namespace CorvaneCommandLine {

InvalidCommandLine::InvalidCommandLine(std::string message, std::string help)
    : message_(std::move(message)), help_(std::move(help)) {}

const char* InvalidCommandLine::what() const noexcept { return message_.c_str(); }

std::string InvalidCommandLine::Message() const { return message_; }

std::string InvalidCommandLine::Help() const { return help_; }

}  // namespace CorvaneCommandLine
