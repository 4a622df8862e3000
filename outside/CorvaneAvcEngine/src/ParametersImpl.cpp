/*
 * Stores what a caller sets before the director is made; a second set replaces the first. The
 * logger is the exception: it goes straight to the shared LoggerHolder.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneAvcEngine {
namespace Detail {

void ParametersImpl::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    Logger::LoggerHolder::Instance().Set(logger);
}

// Null until the setter has run.
boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ParametersImpl::IgnoreList() const { return ignoreList_; }
void ParametersImpl::IgnoreList(const boost::intrusive_ptr<CorvaneIgnoreList::IDirector>& director) {
    ignoreList_ = director;
}

boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> ParametersImpl::RealTimeProtectionHistory() const {
    return realTimeProtectionHistory_;
}
void ParametersImpl::RealTimeProtectionHistory(
    const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director) {
    realTimeProtectionHistory_ = director;
}

boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> ParametersImpl::DefinitionsLocation() const {
    return definitionsLocation_;
}
// DirectorImpl reads this once, in its constructor, so setting it later does not move an existing
// director; ReloadEngine does.
void ParametersImpl::DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::Enum location) {
    definitionsLocation_ = location;
}

}  // namespace Detail
}  // namespace CorvaneAvcEngine
