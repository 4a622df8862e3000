/*
 * Connects listeners' slots to Boost signals and raises them for the director. A raise calls the
 * connected slots one after another and returns when the last has run; with none connected it does
 * nothing. The returned connection lets a listener disconnect its slot.
 */
#include "SignalsImpl.h"

namespace CorvaneQuarantine {
namespace Detail {

boost::signals2::connection SignalsImpl::RecordsDeleted(
    const boost::function<void(const std::vector<std::wstring>& ids)>& slot) {
    return recordsDeleted_.connect(slot);
}

boost::signals2::connection SignalsImpl::AllRecordsDeleted(const boost::function<void()>& slot) {
    return allRecordsDeleted_.connect(slot);
}

boost::signals2::connection SignalsImpl::TotalRecordsCount(const boost::function<void(std::uint64_t count)>& slot) {
    return totalRecordsCount_.connect(slot);
}

void SignalsImpl::RaiseRecordsDeleted(const std::vector<std::wstring>& ids) { recordsDeleted_(ids); }

void SignalsImpl::RaiseAllRecordsDeleted() { allRecordsDeleted_(); }

void SignalsImpl::RaiseTotalRecordsCount(std::uint64_t count) { totalRecordsCount_(count); }

}  // namespace Detail
}  // namespace CorvaneQuarantine
