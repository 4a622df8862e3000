#pragma once

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sqlitepp {
class session;
class use_binder;
}  // namespace sqlitepp

namespace CorvaneScannerHistory {
namespace Detail {

// The detections of one report: rows of infected_objects with its report id. Each report object makes one, so
// several collections of one report may run side by side and meet only in the database. mutex_ serializes this
// object's operations, the making of records and the raising of its signal included; the scanning workers of
// one scan share one collection, so their Add calls are serialized by it.
template <class Interface>
class InfectedObjectsImpl : public Interface {
  public:
    // Creates the detection table when missing, with the identity columns (CreateTable).
    InfectedObjectsImpl(const boost::shared_ptr<sqlitepp::session>& session,
                        const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals, std::uint64_t reportId);

    std::uint64_t TotalCount() override;
    void QueryTotal(std::uint64_t offset, std::uint64_t limit, IInfectedObjects::Objects& objects) override;
    std::uint64_t NonProcessedCount() override;
    void QueryNonProcessed(std::uint64_t offset, std::uint64_t limit, IInfectedObjects::Objects& objects) override;
    void NonProcessedAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) override;
    std::uint64_t IgnoredCount() override;
    void QueryIgnored(std::uint64_t offset, std::uint64_t limit, IInfectedObjects::Objects& objects) override;
    std::uint64_t QuarantinedCount() override;
    void QueryQuarantined(std::uint64_t offset, std::uint64_t limit, IInfectedObjects::Objects& objects) override;
    std::uint64_t FailedCount() override;
    void QueryFailed(std::uint64_t offset, std::uint64_t limit, IInfectedObjects::Objects& objects) override;
    std::uint64_t DeletedCount() override;
    void QueryDeleted(std::uint64_t offset, std::uint64_t limit, IInfectedObjects::Objects& objects) override;
    std::uint64_t DisinfectedCount() override;
    void QueryDisinfected(std::uint64_t offset, std::uint64_t limit, IInfectedObjects::Objects& objects) override;
    void QueryByExtension(const std::vector<std::wstring>& extensions, std::uint64_t offset, std::uint64_t limit,
                          IInfectedObjects::Objects& objects) override;
    boost::intrusive_ptr<IInfectedObject> Add() override;
    boost::intrusive_ptr<IInfectedObject> Add(const NewDetection& detection) override;
    boost::intrusive_ptr<IInfectedObject> FindByObjectPath(
        boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details) override;
    boost::intrusive_ptr<IInfectedObject> FindByObjectPathAndInnerObject(
        boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details) override;
    boost::intrusive_ptr<IInfectedObject> Find(std::uint64_t id) override;
    void QueryFacts(std::uint64_t offset, std::uint64_t limit, std::vector<DetectionFacts>& facts) override;

    // Creates the detection table when missing, with its index, and adds the identity and reason columns (0 in
    // every existing row) to a table made before they existed. Migrate throws at the first step the store refuses
    // (the history's opening, HistoryRecords); CreateTable logs it.
    static void CreateTable(sqlitepp::session& session);
    static void Migrate(sqlitepp::session& session);

  private:
    // The count of the statement, which takes the report id and then the values; 0 on failure.
    std::uint64_t Count(const char* operation, const std::string& text,
                        const std::vector<sqlitepp::use_binder>& values);
    // Appends a record for every id the statement yields; the records appended before a failure stay.
    void List(const char* operation, const std::string& text, const std::vector<sqlitepp::use_binder>& values,
              IInfectedObjects::Objects& objects);
    // The record of the first id the statement yields; empty when there is none.
    boost::intrusive_ptr<IInfectedObject> FindFirst(const char* operation, const std::string& text,
                                                    const std::vector<sqlitepp::use_binder>& values);

    const boost::weak_ptr<sqlitepp::session> session_;
    const boost::intrusive_ptr<SignalsImpl<ISignals>> signals_;
    const std::uint64_t reportId_;
    boost::recursive_mutex mutex_;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
