#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IScanPaths.h"
#include "ScannerSignalsImpl.h"

#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <optional>

namespace sqlitepp {
class session;
}

namespace CorvaneScanner {
namespace Detail {

// One scan type's stored paths (one user's, for a list kept per user), rows of table scan_paths whose owner column
// is that user (0, root, for the machine's lists and the rows stored before lists had owners). mutex_ is held for
// each whole operation, signal included; the session is shared with the other lists and the custom sets, and SQLite
// serialises its statements.
template <class Interface>
class ScanPathsImpl : public Interface {
  public:
    ScanPathsImpl(boost::weak_ptr<sqlitepp::session> session,
                  boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                  CorvaneCommon::ScanType::Enum scanType, std::optional<std::uint32_t> user);

    std::uint64_t Count() override;
    void Query(std::uint64_t offset, std::uint64_t limit, std::vector<ScanPath>& paths) override;
    void Add(const std::vector<std::wstring>& paths) override;
    void Delete(const std::vector<std::uint64_t>& ids) override;
    void Clear() override;

  private:
    bool Exists(sqlitepp::session& session, const std::wstring& path);
    void CreateTable(sqlitepp::session& session);

    boost::weak_ptr<sqlitepp::session> session_;
    boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals_;
    CorvaneCommon::ScanType::Enum scanType_;
    std::optional<std::uint32_t> user_;
    // The owner column's value: the user, or root for the machine's lists.
    std::int64_t owner_;
    boost::recursive_mutex mutex_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
