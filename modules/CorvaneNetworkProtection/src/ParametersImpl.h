#pragma once

#include "CorvaneNetworkProtection/IParameters.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// The module needs nothing of other modules: the logger goes straight to the library's logger holder, which
// keeps it weakly.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<::Logger::ILogger>& logger) override;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
