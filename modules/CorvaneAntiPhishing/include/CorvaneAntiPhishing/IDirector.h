#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneAntiPhishing {

// The online-threats engine.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Re-initialises the engine from that definitions folder. Failures are logged inside; never raises.
    virtual void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum location) = 0;

    // The engine's verdict on a page body (its bytes) or a file, with the URL it came from: 1 is phishing, every
    // other value harmless. An engine failure is logged inside and gives 0; never raises. Any thread may scan, also
    // while the engine is reloaded.
    virtual std::uint32_t Scan(const std::string& content, const std::wstring& url) = 0;
    virtual std::uint32_t Scan(const boost::filesystem::path& file, const std::wstring& url) = 0;
};

}  // namespace CorvaneAntiPhishing
