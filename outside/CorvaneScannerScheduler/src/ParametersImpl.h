#pragma once

#include "CorvaneScannerScheduler/IParameters.h"

namespace CorvaneScannerScheduler {
namespace Detail {

// A plain store: nothing happens until CreateDirector.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
    boost::intrusive_ptr<CorvaneScanner::IDirector> Scanner() const override;
    void Scanner(const boost::intrusive_ptr<CorvaneScanner::IDirector>& director) override;

  private:
    boost::intrusive_ptr<CorvaneScanner::IDirector> scanner_;
};

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
