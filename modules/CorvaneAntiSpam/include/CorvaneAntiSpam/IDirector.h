#pragma once

#include "CorvaneAntiSpam/IOptions.h"
#include "CorvaneAntiSpam/ISignals.h"
#include "CorvaneAntiSpam/ScanResult.h"
#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneAntiSpam {

// The anti-spam engine.
//
// The operations the kernel called first keep their places; the signals follow them.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Re-initialises the engine from that definitions folder. Failures are logged inside; never raises.
    virtual void ReloadDefinitions(CorvaneCommon::DefinitionsLocationType::Enum location) = 0;
    // The director keeps both objects for its whole life and hands out the same ones on every call.
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;

    // The verdict of one whole message held in memory (`size` bytes) or in a file. Malware wins over phishing,
    // phishing over spam. An engine failure is logged inside and gives Clean; never raises. Any thread may scan,
    // also while the definitions are reloaded.
    virtual ScanResult::Enum Scan(const void* buffer, std::uint32_t size) = 0;
    virtual ScanResult::Enum Scan(const boost::filesystem::path& file) = 0;
};

}  // namespace CorvaneAntiSpam
