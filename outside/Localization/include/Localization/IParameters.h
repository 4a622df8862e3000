#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"
#include "StorageCommon/IStorage.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace Localization {

// What a program fills before it asks for the director. Each setter is followed by its getter.
class CORVANE_VISIBLE IParameters : public DllHelper::IDllObject {
  public:
    // The library logs through this logger and keeps only a weak reference to it.
    virtual void SetLogger(boost::shared_ptr<Logger::ILogger> logger) = 0;
    virtual boost::shared_ptr<Logger::ILogger> GetLogger() = 0;
    // The skin whose message catalogues translate the program ("locale/<code>/LC_MESSAGES/<component>.mo").
    virtual void SetStorage(boost::intrusive_ptr<StorageCommon::IStorage> storage) = 0;
    virtual boost::intrusive_ptr<StorageCommon::IStorage> GetStorage() = 0;
    // The program's name ("CorvaneDesktop"): the catalogues' domain, the default one of the global locale.
    virtual void SetComponentName(const std::string& name) = 0;
    virtual std::string GetComponentName() = 0;
    // Where the language choice is stored ("Language.db"). Only the service writes it and the program reads it
    // itself; the library keeps the path for its callers.
    virtual void SetDatabasePath(const boost::filesystem::path& path) = 0;
    virtual boost::filesystem::path GetDatabasePath() = 0;
};

}  // namespace Localization
