/*
 * Hands the logger straight to the library's shared holder and keeps the updater, which the
 * director checks at construction and fetches again for each request.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

void ParametersImpl::Logger(const boost::shared_ptr<::Logger::ILogger>& logger) {
    ::Logger::LoggerHolder::Instance().Set(logger);
}

boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> ParametersImpl::DefinitionsUpdater() const {
    return updater_;
}

void ParametersImpl::DefinitionsUpdater(const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector>& director) {
    updater_ = director;
}

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
