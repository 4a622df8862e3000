#pragma once

#include "CorvaneScannerHistory/IReports.h"
#include "SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <vector>

namespace sqlitepp {
class session;
}

namespace CorvaneScannerHistory {
namespace Detail {

// The one report collection of the module, made by the director. It has no lock: its members never change
// after construction, every operation builds its own statements, and SQLite serializes single statements on
// the shared connection. Nothing groups the statements of one operation, so a scan's new report may fall
// between Count and Query.
template <class Interface>
class ReportsImpl : public Interface {
  public:
    // Over a session the history's opening brought up to date (HistoryRecords).
    ReportsImpl(const boost::shared_ptr<sqlitepp::session>& session,
                const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals);

    // Creates the report tables when missing and adds the columns a database made before them lacks; throws at the
    // first step the store refuses.
    static void Migrate(sqlitepp::session& session);

    void DeleteAll() override;
    std::uint64_t Count() override;
    void Query(std::uint64_t offset, std::uint64_t limit, std::vector<boost::intrusive_ptr<IReport>>& reports) override;
    boost::intrusive_ptr<IReport> Add() override;
    boost::intrusive_ptr<IReport> Find(std::uint64_t id) override;
    boost::intrusive_ptr<IReport> FindByInfectedObjectId(std::uint64_t id) override;
    void Delete(const std::vector<std::uint64_t>& ids) override;
    boost::intrusive_ptr<IReport> Newest() override;
    boost::intrusive_ptr<IReport> Newest(CorvaneCommon::ScanType::Enum scanType) override;
    void Export(std::uint64_t id, const boost::filesystem::path& file, const IReports::Shown& shown) override;
    void QueryLocked(std::vector<boost::intrusive_ptr<IReport>>& reports) override;
    IReports::Room MakeRoomFor(std::uint32_t owner) override;

  private:
    static void UpdateTable(sqlitepp::session& session);
    // Deletes the reports with their stopped marks, paths not scanned and detections, all or none; throws when the
    // store refused.
    void DeleteReports(const boost::shared_ptr<sqlitepp::session>& session, const std::vector<std::uint64_t>& ids);
    boost::intrusive_ptr<IReport> Existing(const boost::shared_ptr<sqlitepp::session>& session, std::uint64_t id);
    // The newest report among those the statement's max(id) selects.
    boost::intrusive_ptr<IReport> NewestOf(const boost::shared_ptr<sqlitepp::session>& session, const char* text,
                                           const CorvaneCommon::ScanType::Enum* scanType);

    const boost::weak_ptr<sqlitepp::session> session_;
    const boost::intrusive_ptr<SignalsImpl<ISignals>> signals_;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
