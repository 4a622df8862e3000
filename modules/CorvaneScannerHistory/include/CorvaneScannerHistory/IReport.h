#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/ScanCoverage.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneScannerHistory {

// One scan report. Nothing is cached: every getter reads the database, so a value written through another
// object of the same report is seen at once. A getter answers its failure value (given below) when the row or
// the database is gone or the statement fails; a setter then changes nothing. Nothing is thrown.
class CORVANE_VISIBLE IReport : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Id() = 0;

    // Failure value Manual.
    virtual CorvaneCommon::ScanMode::Enum ScanMode() = 0;
    virtual void ScanMode(CorvaneCommon::ScanMode::Enum value) = 0;
    // Failure value Quick.
    virtual CorvaneCommon::ScanType::Enum ScanType() = 0;
    virtual void ScanType(CorvaneCommon::ScanType::Enum value) = 0;
    // UTC time texts as the scanner writes them (ISO basic form), stored and returned unchanged. The end time
    // is empty until the scan has ended. Failure value: empty text.
    virtual std::wstring StartTime() = 0;
    virtual void StartTime(const std::wstring& value) = 0;
    virtual std::wstring EndTime() = 0;
    virtual void EndTime(const std::wstring& value) = 0;
    // A locked report is not listed. Locking raises ReportsDeleted with this id, unlocking ReportAdded, once
    // the statement has run. Failure value true.
    virtual bool Locked() = 0;
    virtual void Locked(bool value) = 0;
    // The report's detections, the same collection on every call.
    virtual boost::intrusive_ptr<IInfectedObjects> InfectedObjects() = 0;
    // Whether a detection's clean-up waits for a restart (status DeletedReboot or MovedReboot). Failure value
    // false.
    virtual bool RebootNeeded() = 0;
    // Marks the scan as stopped: it never counts as the newest scan. End() then reads Stopped unless it was set.
    virtual void ScanStopped() = 0;
    // Whether a write through this object failed since the object was made: the database refused it (a full
    // disk, say), so the report is not what its writer told it.
    virtual bool WriteFailed() = 0;

    // The user id of whoever's scan made the report (the scanner's service owner, 0xFFFFFFFF, for the service's own
    // scans). Failure value, and the value of a report written before owners were kept: UnknownOwner.
    static constexpr std::uint32_t UnknownOwner = 0xFFFFFFFEu;
    virtual std::uint32_t Owner() = 0;
    virtual void Owner(std::uint32_t value) = 0;
    // How many objects the scan left out because the user it ran for could not open them for reading. They are
    // counted here only, never listed. Failure value 0 (and 0 for a report written before the count was kept).
    virtual std::uint64_t NotReadableByCaller() = 0;
    virtual void NotReadableByCaller(std::uint64_t value) = 0;
    // How the scan ended: a report whose scan did not run to its end is never a whole scan's. Failure value
    // Stopped (a report that cannot be read is no proof of a whole scan).
    virtual ScanEnd::Enum End() = 0;
    virtual void End(ScanEnd::Enum value) = 0;
    // The files the scan finished with, whatever came of each: what it covered. Failure value 0 (and 0 for a
    // report written before the count was kept).
    virtual std::uint64_t FilesScanned() = 0;
    virtual void FilesScanned(std::uint64_t value) = 0;
    // The paths the scan was asked for and did not scan, with why, in the order they were added. Failure value:
    // none.
    virtual std::vector<PathNotScanned> PathsNotScanned() = 0;
    virtual void AddPathNotScanned(const PathNotScanned& path) = 0;
    // The files the scan met that are archives, or hold one, it did not look into because its options leave
    // archives closed: what they hold was not scanned. Failure value 0 (and 0 for a report written before the count
    // was kept).
    virtual std::uint64_t ArchivesNotOpened() = 0;
    virtual void ArchivesNotOpened(std::uint64_t value) = 0;
    // Why the first write that WriteFailed counts failed, in the words a user is told ("the service's data disk is
    // full"); empty while none did.
    virtual std::string WriteFailure() = 0;
    // Why a scan that failed could not go on, in the words a user is told ("the scan's report could not be stored:
    // the service's data disk is full"); empty for every other scan and for a report written before it was kept.
    // Its End stays EndedEarly, the value programs that do not read this know. Failure value: empty.
    virtual std::wstring Failure() = 0;
    virtual void Failure(const std::wstring& value) = 0;
};

}  // namespace CorvaneScannerHistory
