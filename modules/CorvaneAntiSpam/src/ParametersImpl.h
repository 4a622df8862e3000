#pragma once

#include "CorvaneAntiSpam/IParameters.h"

namespace CorvaneAntiSpam {
namespace Detail {

// Filled by the kernel on one thread before it asks for the director; read by the director afterwards.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> DefinitionsLocation() const override;
    void DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::Enum location) override;

  private:
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> definitionsLocation_;
};

}  // namespace Detail
}  // namespace CorvaneAntiSpam
