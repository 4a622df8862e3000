/*
 * Keeps the scanner in the object but passes the logger straight to the shared LoggerHolder, so
 * the logger is not tied to one parameters object.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneScannerScheduler {
namespace Detail {

void ParametersImpl::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    Logger::LoggerHolder::Instance().Set(logger);
}

// Null until a scanner has been set.
boost::intrusive_ptr<CorvaneScanner::IDirector> ParametersImpl::Scanner() const { return scanner_; }
void ParametersImpl::Scanner(const boost::intrusive_ptr<CorvaneScanner::IDirector>& director) { scanner_ = director; }

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
