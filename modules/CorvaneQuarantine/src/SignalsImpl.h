#pragma once

#include "CorvaneQuarantine/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneQuarantine {
namespace Detail {

// The director's three signals. Each signal guards its own slot list, so slots may be connected and
// disconnected from any thread while a worker raises it; the slots run on the raising worker.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection RecordsDeleted(
        const boost::function<void(const std::vector<std::wstring>& ids)>& slot) override;
    boost::signals2::connection AllRecordsDeleted(const boost::function<void()>& slot) override;
    boost::signals2::connection TotalRecordsCount(const boost::function<void(std::uint64_t count)>& slot) override;

    // For the director's jobs. What a slot throws reaches the raising job.
    void RaiseRecordsDeleted(const std::vector<std::wstring>& ids);
    void RaiseAllRecordsDeleted();
    void RaiseTotalRecordsCount(std::uint64_t count);

  private:
    boost::signals2::signal<void(const std::vector<std::wstring>&)> recordsDeleted_;
    boost::signals2::signal<void()> allRecordsDeleted_;
    boost::signals2::signal<void(std::uint64_t)> totalRecordsCount_;
};

}  // namespace Detail
}  // namespace CorvaneQuarantine
