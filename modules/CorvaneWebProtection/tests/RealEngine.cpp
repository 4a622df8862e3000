/*
 * Builds an engine folder with one test signature and creates the engine's director from the
 * module library over it. The folder is laid out in full before the module is created, and the
 * parameters are set in the callback that CreateModule takes.
 */
#include "RealEngine.h"

#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "DllHelper/Module.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

namespace WebProtectionTests {

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> LoadRealEngine(
    const boost::filesystem::path& folder, const boost::shared_ptr<Logger::ILogger>& logger,
    boost::shared_ptr<DllHelper::Dll>& library) {
    namespace fs = boost::filesystem;
    const fs::path engine = folder / "engine";
    // All three locations exist, but the signature goes into loc1 alone, the location named in the
    // parameters below.
    for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(engine / "definitions" / location);
    fs::create_symlink(SCAN_ENGINE_LIBRARY, engine / "libscan.so");
    CorvaneTestSupport::WriteFile(engine / "definitions" / "loc1" / "corvane-test.hdb",
                                  CorvaneTestSupport::EicarHashSignature());
    // Handed to the caller's pointer, since the director's code lives in this library and must
    // stay loaded while the director is used.
    library = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
    return DllHelper::CreateModule<CorvaneAntiMalwareEngine::IParameters, CorvaneAntiMalwareEngine::IDirector>(
        library, [&](CorvaneAntiMalwareEngine::IParameters& parameters) {
            parameters.Logger(logger);
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
        });
}

}  // namespace WebProtectionTests
