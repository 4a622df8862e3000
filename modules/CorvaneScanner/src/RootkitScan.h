#pragma once

#include "CorvaneAntiRootkitEngine/IDirector.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// What the rootkit pass needs of a rootkit scanner: set up for files and processes below the run's paths, it
// runs its scan to the end on the calling thread, reporting the path it examines and every hidden file and
// process it finds; setting the abort flag of a report ends the listing. Stop may come from inside a handler.
class RootkitScan {
  public:
    struct Handlers {
        std::function<void(const std::wstring& path)> progress;
        std::function<void(const std::wstring& first, const std::wstring& second, bool* abort)> hiddenFile;
        std::function<void(const std::wstring& first, const std::wstring& second, bool* abort)> hiddenProcess;
    };

    virtual ~RootkitScan() = default;
    virtual void Scan(const Handlers& handlers) = 0;
    virtual void Stop() = 0;
};

// Makes the rootkit scanner of a run from the anti-rootkit module's director and the run's paths; empty when
// there is none.
typedef std::function<std::shared_ptr<RootkitScan>(const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>&,
                                                   const std::vector<boost::filesystem::path>&)>
    RootkitScannerFactory;

// The anti-rootkit module's scanner, set to scan files and processes below the paths. Throws what the module's
// director throws when it cannot make one.
std::shared_ptr<RootkitScan> CreateAntiRootkitEngineScanner(
    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>& director,
    const std::vector<boost::filesystem::path>& paths);

}  // namespace Detail
}  // namespace CorvaneScanner
