#pragma once

#include <exception>
#include <string>

namespace CorvaneCommandLine {

// A command line the option parser refused. It carries the parser's error text and the help text of the command
// line that failed, so the caller can show both without the command line object.
class InvalidCommandLine : public std::exception {
  public:
    InvalidCommandLine(std::string message, std::string help);

    const char* what() const noexcept override;

    std::string Message() const;
    std::string Help() const;

  private:
    std::string message_;
    std::string help_;
};

}  // namespace CorvaneCommandLine
