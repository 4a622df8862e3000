#pragma once

#include "CorvaneScannerHistory/IReport.h"
#include "SignalsImpl.h"
#include "WriteFailures.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <string>

namespace sqlitepp {
class session;
class use_binder;
}  // namespace sqlitepp

namespace CorvaneScannerHistory {
namespace Detail {

// One report row. Every look-up of the collection makes a new object, so two objects of one report run side by
// side and meet only in the database. mutex_ serializes this object's operations, signal emission included: a
// slot of ReportsDeleted or ReportAdded runs under it and may call back into the same object on its thread.
// Id() and InfectedObjects() read members fixed at construction and take no lock.
template <class Interface>
class ReportImpl : public Interface {
  public:
    // An existing report; runs no statement of its own (its detection collection creates its table).
    ReportImpl(const boost::shared_ptr<sqlitepp::session>& session,
               const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals, std::uint64_t id);
    // A new report row with every column empty. Throws ExceptionHelper::Exception when it cannot be created.
    ReportImpl(const boost::shared_ptr<sqlitepp::session>& session,
               const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals);

    std::uint64_t Id() override;
    CorvaneCommon::ScanMode::Enum ScanMode() override;
    void ScanMode(CorvaneCommon::ScanMode::Enum value) override;
    CorvaneCommon::ScanType::Enum ScanType() override;
    void ScanType(CorvaneCommon::ScanType::Enum value) override;
    std::wstring StartTime() override;
    void StartTime(const std::wstring& value) override;
    std::wstring EndTime() override;
    void EndTime(const std::wstring& value) override;
    bool Locked() override;
    void Locked(bool value) override;
    boost::intrusive_ptr<IInfectedObjects> InfectedObjects() override;
    bool RebootNeeded() override;
    void ScanStopped() override;
    bool WriteFailed() override { return writeFailures_.Any(); }
    std::string WriteFailure() override { return writeFailures_.Reason(); }
    std::uint32_t Owner() override;
    void Owner(std::uint32_t value) override;
    std::uint64_t NotReadableByCaller() override;
    void NotReadableByCaller(std::uint64_t value) override;
    ScanEnd::Enum End() override;
    void End(ScanEnd::Enum value) override;
    std::uint64_t FilesScanned() override;
    void FilesScanned(std::uint64_t value) override;
    std::vector<PathNotScanned> PathsNotScanned() override;
    void AddPathNotScanned(const PathNotScanned& path) override;
    std::uint64_t ArchivesNotOpened() override;
    void ArchivesNotOpened(std::uint64_t value) override;
    std::wstring Failure() override;
    void Failure(const std::wstring& value) override;

  private:
    static std::uint64_t CreateReport(sqlitepp::session& session);

    // One column of the row, or the failure value when the row, the session or the statement fails.
    template <class Value>
    Value Read(const char* operation, const char* text, Value failure);
    // Runs one statement on the row: the value (when the text has one) and then the report id are bound.
    // False when the session is gone or the statement failed (both logged).
    bool Write(const char* operation, const char* text, const sqlitepp::use_binder* value);

    const std::uint64_t id_;
    const boost::weak_ptr<sqlitepp::session> session_;
    const boost::intrusive_ptr<IInfectedObjects> infectedObjects_;
    const boost::intrusive_ptr<SignalsImpl<ISignals>> signals_;
    boost::recursive_mutex mutex_;
    WriteFailures writeFailures_;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
