#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneEmailProtection {
namespace Detail {

ParametersImpl::~ParametersImpl() {
    // The engine first: its scanners may still reach into the anti-spam module's neighbours.
    antiMalwareEngine_.reset();
    antiSpam_.reset();
}

void ParametersImpl::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    ::Logger::LoggerHolder::Instance().Set(logger);
}

boost::intrusive_ptr<CorvaneAntiSpam::IDirector> ParametersImpl::AntiSpam() const { return antiSpam_; }

void ParametersImpl::AntiSpam(const boost::intrusive_ptr<CorvaneAntiSpam::IDirector>& director) {
    antiSpam_ = director;
}

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> ParametersImpl::AntiMalwareEngine() const {
    return antiMalwareEngine_;
}

void ParametersImpl::AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) {
    antiMalwareEngine_ = director;
}

}  // namespace Detail
}  // namespace CorvaneEmailProtection
