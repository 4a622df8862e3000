#pragma once

#include "CorvaneQuarantine/IParameters.h"

namespace CorvaneQuarantine {
namespace Detail {

// Keeps nothing of its own: the logger goes to the library's logger holder, which every log line of the module
// goes through.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
};

}  // namespace Detail
}  // namespace CorvaneQuarantine
