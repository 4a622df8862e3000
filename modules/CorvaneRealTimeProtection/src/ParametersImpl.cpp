/*
 * Passes the logger on to the library-wide holder and stores the other three collaborators as
 * counted references for later readers. No method takes a lock.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneRealTimeProtection {
namespace Detail {

// Nothing is stored in this object, so the interface has a setter for the logger but no getter
// here.
void ParametersImpl::Logger(const boost::shared_ptr<::Logger::ILogger>& logger) {
    ::Logger::LoggerHolder::Instance().Set(logger);
}

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> ParametersImpl::AntiMalwareEngine() const { return engine_; }

void ParametersImpl::AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) {
    // The assignment takes a reference to the new director and drops the one held before; null is
    // accepted and simply empties the field.
    engine_ = director;
}

boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ParametersImpl::IgnoreList() const { return ignoreList_; }

void ParametersImpl::IgnoreList(const boost::intrusive_ptr<CorvaneIgnoreList::IDirector>& director) {
    ignoreList_ = director;
}

boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> ParametersImpl::RealTimeProtectionHistory() const {
    return history_;
}

void ParametersImpl::RealTimeProtectionHistory(
    const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director) {
    history_ = director;
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
