#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiMalwareEngine/IScanner.h"
#include "VendorSdk/Minifilter.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace CorvaneRealTimeProtection {
namespace Detail {

// One engine scanner per minifilter worker thread, made up front and configured for on-access work, so the scan
// path never makes an engine instance or waits for one. The scanner at index i serves the worker whose thread id
// is i.
//
// Threads: filled in the constructor and never changed, so every worker may call Get at once without a lock; each
// scanner is used by one worker at a time. A scanner's object-details handler runs on the thread scanning with it.
class ScannersPool {
  public:
    // Makes `count` scanners (none for 0). An engine failure leaves the constructor.
    ScannersPool(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& engine, std::uint64_t count);

    // The scanner for the worker, with a reference added; null (logged) for an id beyond the pool.
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> Get(std::uint32_t id) const;
    std::size_t Size() const { return scanners_.size(); }

  private:
    static boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> CreateScanner(
        const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& engine);
    static void AttachSignals(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& scanner,
                              std::size_t index);

    std::vector<boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>> scanners_;
};

// The director's step: hands the minifilter's table to the engine (its result is only logged), then puts a pool of
// `count` scanners in place of `pool`, whose earlier scanners are then released. An engine failure while the new
// pool is made leaves `pool` as it was and passes on.
void CreateScanners(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& engine,
                    _GZFLT_FUNCTIONS* functions, std::uint64_t count, std::unique_ptr<ScannersPool>& pool);

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
