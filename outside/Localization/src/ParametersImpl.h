#pragma once

#include "Localization/IParameters.h"

#include <boost/weak_ptr.hpp>

#include <mutex>

namespace Localization {
namespace Detail {

// A plain store of what the director is made from. mutex_ guards every member.
class ParametersImpl : public IParameters {
  public:
    void SetLogger(boost::shared_ptr<Logger::ILogger> logger) override;
    boost::shared_ptr<Logger::ILogger> GetLogger() override;
    void SetStorage(boost::intrusive_ptr<StorageCommon::IStorage> storage) override;
    boost::intrusive_ptr<StorageCommon::IStorage> GetStorage() override;
    void SetComponentName(const std::string& name) override;
    std::string GetComponentName() override;
    void SetDatabasePath(const boost::filesystem::path& path) override;
    boost::filesystem::path GetDatabasePath() override;

  private:
    std::mutex mutex_;
    // Weak: the program owns its logger, and the parameters may outlive the program's reference.
    boost::weak_ptr<Logger::ILogger> logger_;
    boost::intrusive_ptr<StorageCommon::IStorage> storage_;
    std::string componentName_;
    boost::filesystem::path databasePath_;
};

}  // namespace Detail
}  // namespace Localization
