/*
 * Each setter and getter locks the one mutex for its single access, and the getters return by
 * value, so a call is atomic by itself but a series of calls is not.
 */
#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

#include <utility>

namespace Localization {
namespace Detail {

void ParametersImpl::SetLogger(boost::shared_ptr<Logger::ILogger> logger) {
    // Runs before the mutex is taken, so the holder's code is not entered with mutex_ held.
    Logger::LoggerHolder::Instance().Set(logger);
    std::lock_guard<std::mutex> lock(mutex_);
    logger_ = logger;
}

boost::shared_ptr<Logger::ILogger> ParametersImpl::GetLogger() {
    std::lock_guard<std::mutex> lock(mutex_);
    // lock() gives an empty pointer once the last owner has let the logger go; otherwise the
    // caller shares ownership while it holds the result.
    return logger_.lock();
}

void ParametersImpl::SetStorage(boost::intrusive_ptr<StorageCommon::IStorage> storage) {
    std::lock_guard<std::mutex> lock(mutex_);
    storage_ = std::move(storage);
}

boost::intrusive_ptr<StorageCommon::IStorage> ParametersImpl::GetStorage() {
    std::lock_guard<std::mutex> lock(mutex_);
    return storage_;
}

void ParametersImpl::SetComponentName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    componentName_ = name;
}

std::string ParametersImpl::GetComponentName() {
    std::lock_guard<std::mutex> lock(mutex_);
    return componentName_;
}

void ParametersImpl::SetDatabasePath(const boost::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    databasePath_ = path;
}

boost::filesystem::path ParametersImpl::GetDatabasePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    return databasePath_;
}

}  // namespace Detail
}  // namespace Localization
