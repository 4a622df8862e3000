#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneAntiPhishing {
namespace Detail {

void ParametersImpl::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    ::Logger::LoggerHolder::Instance().Set(logger);
}

boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> ParametersImpl::DefinitionsLocation() const {
    return definitionsLocation_;
}

void ParametersImpl::DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::Enum location) {
    definitionsLocation_ = location;
}

}  // namespace Detail
}  // namespace CorvaneAntiPhishing
