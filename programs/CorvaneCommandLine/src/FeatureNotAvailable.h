#pragma once

#include <exception>

namespace CorvaneCommandLine {

// The service answered a command's call with "feature not available": its build has no module for the command.
// Nothing was carried out, so the command ends there, whatever it wrote before.
class FeatureNotAvailable : public std::exception {
  public:
    const char* what() const noexcept override;
};

}  // namespace CorvaneCommandLine
