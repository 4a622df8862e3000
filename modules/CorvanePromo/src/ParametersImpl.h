#pragma once

#include "CorvanePromo/IParameters.h"

namespace CorvanePromo {
namespace Detail {

// A plain store: nothing happens until CreateDirector.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
};

}  // namespace Detail
}  // namespace CorvanePromo
