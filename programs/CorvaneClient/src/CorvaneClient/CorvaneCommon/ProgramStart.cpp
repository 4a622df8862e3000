/*
 * Holds the two steps the programs' starts have in common: bringing up localization from its
 * library and logging an exception that ended a start.
 */
#include "CorvaneClient/CorvaneCommon/ProgramStart.h"

#include "CorvaneClient/CorvaneCommon/LanguageTable.h"
#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <exception>

namespace CorvaneCommon {
namespace {

// Function types for entry points that are looked up by name at run time. The compiler cannot
// check them against the library, so they must change together with its exports.
typedef boost::intrusive_ptr<Localization::IParameters>(CreateParametersFunction)();
typedef boost::intrusive_ptr<Localization::IDirector>(CreateDirectorFunction)(
    boost::intrusive_ptr<Localization::IParameters> parameters);

}  // namespace

LoadedLocalization LoadLocalization(const boost::shared_ptr<Logger::ILogger>& logger,
                                    const boost::intrusive_ptr<StorageCommon::IStorage>& skin,
                                    const std::string& componentName) {
    // Members are destroyed in reverse order of declaration, so if a later step throws, the
    // director and the parameters are released before this reference to the library.
    LoadedLocalization loaded;
    loaded.library = boost::make_shared<DllHelper::Dll>("Localization.dll");
    const DllHelper::Detail::DllFunction<CreateParametersFunction> createParameters(loaded.library,
                                                                                    "CreateParameters");
    const DllHelper::Detail::DllFunction<CreateDirectorFunction> createDirector(loaded.library, "CreateDirector");
    loaded.parameters = createParameters();
    loaded.parameters->SetLogger(logger);
    loaded.parameters->SetStorage(skin);
    loaded.parameters->SetComponentName(componentName);
    loaded.parameters->SetDatabasePath(LanguageDatabasePath());
    // The parameters are filled in completely first, because the director is made from them.
    loaded.director = createDirector(loaded.parameters);
    return loaded;
}

void LogStartFailure(const char* function) {
    try {
        // Rethrows the exception being handled so that its type can pick a handler; called outside
        // a catch block, this would end the program through std::terminate.
        throw;
    } catch (const RCF::RemoteException& e) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError, StringHelper::ToWide(e.what()));
    }
}

}  // namespace CorvaneCommon
