#pragma once

#include "CorvaneScannerHistory/IParameters.h"

namespace CorvaneScannerHistory {
namespace Detail {

// The module needs no collaborator: the parameters only hand the library its logger.
template <class Interface>
class ParametersImpl : public Interface {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
