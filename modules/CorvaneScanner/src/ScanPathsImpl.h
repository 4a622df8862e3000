#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IScanPaths.h"
#include "ScannerSignalsImpl.h"

#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

namespace sqlitepp {
class session;
}

namespace CorvaneScanner {
namespace Detail {

// One scan type's stored paths, rows of table scan_paths. mutex_ is held for each whole operation, signal
// included; the session is shared with the other lists and the custom set, and SQLite serialises its statements.
template <class Interface>
class ScanPathsImpl : public Interface {
  public:
    ScanPathsImpl(boost::weak_ptr<sqlitepp::session> session,
                  boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                  CorvaneCommon::ScanType::Enum scanType);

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
    boost::recursive_mutex mutex_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
