#pragma once

#include "CorvaneApplicationUpdater/IParameters.h"

namespace CorvaneApplicationUpdater {
namespace Detail {

// A plain store: nothing happens until CreateDirector.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
};

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
