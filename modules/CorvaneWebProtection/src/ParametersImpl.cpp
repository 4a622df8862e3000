#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

#include <boost/thread/lock_guard.hpp>

namespace CorvaneWebProtection {
namespace Detail {

namespace {
typedef boost::lock_guard<boost::recursive_mutex> Lock;
}

void ParametersImpl::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    ::Logger::LoggerHolder::Instance().Set(logger);
}

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> ParametersImpl::AntiMalwareEngine() const {
    Lock lock(antiMalwareEngineLock_);
    return antiMalwareEngine_;
}

void ParametersImpl::AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) {
    Lock lock(antiMalwareEngineLock_);
    antiMalwareEngine_ = director;
}

boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> ParametersImpl::AntiPhishing() const {
    Lock lock(antiPhishingLock_);
    return antiPhishing_;
}

void ParametersImpl::AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>& director) {
    Lock lock(antiPhishingLock_);
    antiPhishing_ = director;
}

boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParametersImpl::ParentalControl() const {
    Lock lock(parentalControlLock_);
    return parentalControl_;
}

void ParametersImpl::ParentalControl(const boost::intrusive_ptr<CorvaneParentalControl::IDirector>& director) {
    Lock lock(parentalControlLock_);
    parentalControl_ = director;
}

}  // namespace Detail
}  // namespace CorvaneWebProtection
