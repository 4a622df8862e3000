#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "DllHelper/Dll.h"
#include "Logger/ILogger.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace WebProtectionTests {

// The real anti-malware engine module of the build over an engine folder made in `folder`, whose first
// definitions detect the EICAR test file. The test programs find their engine folder as "engine" in the working
// folder, so the caller has moved into `folder`. `library` keeps the module loaded as long as the caller needs it.
boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> LoadRealEngine(
    const boost::filesystem::path& folder, const boost::shared_ptr<Logger::ILogger>& logger,
    boost::shared_ptr<DllHelper::Dll>& library);

}  // namespace WebProtectionTests
