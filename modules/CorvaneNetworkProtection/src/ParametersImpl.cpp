/*
 * Forwards the logger to the shared LoggerHolder instance; the object itself has no state.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneNetworkProtection {
namespace Detail {

void ParametersImpl::Logger(const boost::shared_ptr<::Logger::ILogger>& logger) {
    ::Logger::LoggerHolder::Instance().Set(logger);
}

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
