/*
 * Forwards the logger to a shared holder, so it is not tied to the life of the parameters object.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneAntiRootkitEngine {
namespace Detail {

template <class Interface>
void ParametersImpl<Interface>::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    ::Logger::LoggerHolder::Instance().Set(logger);
}

template class ParametersImpl<IParameters>;

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
