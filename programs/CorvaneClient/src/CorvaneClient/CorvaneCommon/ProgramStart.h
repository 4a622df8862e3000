#pragma once

#include "DllHelper/Dll.h"
#include "Localization/IDirector.h"
#include "Localization/IParameters.h"
#include "Logger/ILogger.h"
#include "StorageCommon/IStorage.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace CorvaneCommon {

// What the desktop's and the tray's starts share.

// The Localization library loaded from the program's folder, its parameters (the program's logger, its skin, its
// component name and the shared language database) and the director made over them. Throws what DllHelper throws
// for a missing library or entry point. The caller releases the director before the library.
struct LoadedLocalization {
    boost::shared_ptr<DllHelper::Dll> library;
    boost::intrusive_ptr<Localization::IParameters> parameters;
    boost::intrusive_ptr<Localization::IDirector> director;
};
LoadedLocalization LoadLocalization(const boost::shared_ptr<Logger::ILogger>& logger,
                                    const boost::intrusive_ptr<StorageCommon::IStorage>& skin,
                                    const std::string& componentName);

// Inside a catch (...) of a start: logs the exception at 4000 under the function name and the program's component
// ("RCF::RemoteException:" or "RCF::Exception:" and the error text, a boost exception's diagnostic text, a standard
// exception's message). Any other exception passes on.
void LogStartFailure(const char* function);

}  // namespace CorvaneCommon
