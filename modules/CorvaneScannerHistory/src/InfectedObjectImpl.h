#pragma once

#include "CorvaneScannerHistory/IInfectedObject.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "WriteFailures.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace sqlitepp {
class session;
class use_binder;
}  // namespace sqlitepp

namespace CorvaneScannerHistory {
namespace Detail {

// One row of infected_objects, read and written one column at a time. Every query of the collection makes new
// objects, so several objects of one row may run side by side and meet only in the database. mutex_ serializes
// this object's operations, Id() included.
template <class Interface>
class InfectedObjectImpl : public Interface {
  public:
    // An existing detection; runs no statement.
    InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session, std::uint64_t reportId,
                       std::uint64_t objectId);
    // A new row of the report with every other column empty. When it cannot be created the failure is logged
    // and the object has id 0, which no row has.
    InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session, std::uint64_t reportId);
    // A new row of the report with every column given, in one statement: whole or not at all (id 0, the failure
    // kept).
    InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session, std::uint64_t reportId,
                       const NewDetection& detection);

    std::uint64_t Id() override;
    CorvaneAntiMalwareEngine::ObjectType::Enum ObjectType() override;
    void ObjectType(CorvaneAntiMalwareEngine::ObjectType::Enum value) override;
    std::wstring ObjectPath() override;
    void ObjectPath(const std::wstring& value) override;
    std::wstring ParentContainers() override;
    void ParentContainers(const std::wstring& value) override;
    std::wstring InnerObject() override;
    void InnerObject(const std::wstring& value) override;
    CorvaneAntiMalwareEngine::ObjectStatus::Enum ObjectStatus() override;
    void ObjectStatus(CorvaneAntiMalwareEngine::ObjectStatus::Enum value) override;
    CorvaneAntiMalwareEngine::ThreatType::Enum ThreatType() override;
    void ThreatType(CorvaneAntiMalwareEngine::ThreatType::Enum value) override;
    std::wstring ThreatName() override;
    void ThreatName(const std::wstring& value) override;
    CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction() override;
    void ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum value) override;
    FileIdentity Identity() override;
    void Identity(const FileIdentity& value) override;
    NotJudgedReason::Enum NotJudged() override;
    void NotJudged(NotJudgedReason::Enum value) override;
    ActionFailedReason::Enum ActionFailed() override;
    void ActionFailed(ActionFailedReason::Enum value) override;
    bool WriteFailed() override { return writeFailures_.Any(); }
    std::string WriteFailure() override { return writeFailures_.Reason(); }

  private:
    // A new row's id, or 0 and why it could not be made.
    struct Created {
        std::uint64_t id = 0;
        std::string failure;
    };
    InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session, std::uint64_t reportId,
                       const Created& created);
    // Runs the insert (its values bound after the report's id) and takes the id it returns.
    static Created CreateInfectedObject(sqlitepp::session& session, std::uint64_t reportId, const char* text,
                                        const std::vector<sqlitepp::use_binder>& values);

    // One column of the row. A missing row logs noRow; the failure value comes back on every failure.
    template <class Value>
    Value Read(const char* operation, const char* text, const wchar_t* noRow, Value failure);
    // Binds the values, then the object id. A missing row changes nothing; a failed statement is logged and
    // marks the object's writes failed.
    void Write(const char* operation, const char* text, const std::vector<sqlitepp::use_binder>& values);

    const boost::weak_ptr<sqlitepp::session> session_;
    const std::uint64_t reportId_;
    const std::uint64_t objectId_;
    boost::recursive_mutex mutex_;
    WriteFailures writeFailures_;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
