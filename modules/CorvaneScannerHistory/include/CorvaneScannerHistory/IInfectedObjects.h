#pragma once

#include "CorvaneAntiMalwareEngine/IObjectDetails.h"
#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/IInfectedObject.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneScannerHistory {

// What the kernel sorts and filters a report's detections by, read for many detections in one statement
// (IInfectedObjects::QueryFacts): a record's getters take a statement each, which a report of thousands of rows
// cannot afford on every count. Empty columns read as the getters read them (0, empty text).
struct DetectionFacts {
    std::uint64_t Id = 0;
    CorvaneAntiMalwareEngine::ObjectStatus::Enum Status = CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed;
    CorvaneAntiMalwareEngine::ScanAction::Enum Action = CorvaneAntiMalwareEngine::ScanAction::Default;
    std::wstring Path;
    // The identity's device and inode (FileIdentity), 0 when not recorded.
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    // Why the action a clean carried out did not leave the detection dealt with (ActionFailedReason), 0 when none.
    std::int32_t ActionFailed = 0;
    // Why the engine could not judge the object (NotJudgedReason), 0 when it did or the reason was not kept.
    std::int32_t NotJudged = 0;
};

// Everything a detection is recorded with, stored in one row at once (IInfectedObjects::Add).
struct NewDetection {
    CorvaneAntiMalwareEngine::ObjectType::Enum ObjectType = CorvaneAntiMalwareEngine::ObjectType::File;
    std::wstring ObjectPath;
    std::wstring ParentContainers;
    std::wstring InnerObject;
    CorvaneAntiMalwareEngine::ObjectStatus::Enum ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed;
    CorvaneAntiMalwareEngine::ThreatType::Enum ThreatType = CorvaneAntiMalwareEngine::ThreatType::Virus;
    std::wstring ThreatName;
    CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction = CorvaneAntiMalwareEngine::ScanAction::None;
    FileIdentity Identity;
    NotJudgedReason::Enum NotJudged = NotJudgedReason::Unknown;
};

// The detections of one scan report, counted and listed by kind:
//   non processed  status Suspicious or Infected, and an action other than Skip
//   ignored        action Skip, whatever the status
//   quarantined    status Moved or MovedReboot
//   failed         status ScanFailed
//   deleted        status Deleted or DeletedReboot
//   disinfected    status Disinfected
// The kinds overlap. Lists append to the caller's vector and never clear it; only QueryTotal and
// QueryByExtension page: the per-kind lists accept offset and limit and always append every object of their
// kind. A database failure is logged and gives count 0, no further records, or an empty pointer.
class CORVANE_VISIBLE IInfectedObjects : public DllHelper::IDllObject {
  public:
    typedef std::vector<boost::intrusive_ptr<IInfectedObject>> Objects;

    virtual std::uint64_t TotalCount() = 0;
    virtual void QueryTotal(std::uint64_t offset, std::uint64_t limit, Objects& objects) = 0;
    virtual std::uint64_t NonProcessedCount() = 0;
    virtual void QueryNonProcessed(std::uint64_t offset, std::uint64_t limit, Objects& objects) = 0;
    // Gives every Suspicious and Infected detection of the report this action, ignored ones included, then
    // raises NonProcessedInfectedObjectsScanActionChanged; an action the database does not take raises nothing and
    // throws CorvaneCommon::StoreWriteFailed with the reason.
    virtual void NonProcessedAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) = 0;
    virtual std::uint64_t IgnoredCount() = 0;
    virtual void QueryIgnored(std::uint64_t offset, std::uint64_t limit, Objects& objects) = 0;
    virtual std::uint64_t QuarantinedCount() = 0;
    virtual void QueryQuarantined(std::uint64_t offset, std::uint64_t limit, Objects& objects) = 0;
    virtual std::uint64_t FailedCount() = 0;
    virtual void QueryFailed(std::uint64_t offset, std::uint64_t limit, Objects& objects) = 0;
    virtual std::uint64_t DeletedCount() = 0;
    virtual void QueryDeleted(std::uint64_t offset, std::uint64_t limit, Objects& objects) = 0;
    virtual std::uint64_t DisinfectedCount() = 0;
    virtual void QueryDisinfected(std::uint64_t offset, std::uint64_t limit, Objects& objects) = 0;
    // The detections whose path ends in a dot and one of the extensions (without the dot; ASCII letters match
    // in either case); all of them when the list is empty. Paged by offset and limit.
    virtual void QueryByExtension(const std::vector<std::wstring>& extensions, std::uint64_t offset,
                                  std::uint64_t limit, Objects& objects) = 0;
    // A new detection with every column empty. When the row cannot be created the record has id 0.
    virtual boost::intrusive_ptr<IInfectedObject> Add() = 0;
    // A new detection stored whole, every column in the one statement that makes its row: the row is there with
    // all of it, or not at all. When the store refuses it (a full disk, say) the record has id 0, WriteFailed and
    // the reason in WriteFailure, and nothing of it is left in the store. Never null while the history is open.
    virtual boost::intrusive_ptr<IInfectedObject> Add(const NewDetection& detection) = 0;
    // The detection with the details' object type, path and parent containers (compared exactly).
    virtual boost::intrusive_ptr<IInfectedObject> FindByObjectPath(
        boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details) = 0;
    // The same, with the inner object too.
    virtual boost::intrusive_ptr<IInfectedObject> FindByObjectPathAndInnerObject(
        boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details) = 0;
    // The detection with that id.
    virtual boost::intrusive_ptr<IInfectedObject> Find(std::uint64_t id) = 0;
    // Appends the facts of up to limit detections after skipping offset of them, in QueryTotal's order, read in one
    // statement; the facts appended before a failure stay.
    virtual void QueryFacts(std::uint64_t offset, std::uint64_t limit, std::vector<DetectionFacts>& facts) = 0;
};

}  // namespace CorvaneScannerHistory
