#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/IReport.h"
#include "DllHelper/DllObject.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace CorvaneScannerHistory {

// The scan reports of the scan history. Listed reports are those whose scan ended (or whose cleaning ended):
// a report being written by a running scan, or locked by the cleaner, is found by id but not counted or
// listed. Every look-up makes a new report object. Database failures of the reads are logged and give the empty
// result; Add, Delete and DeleteAll let the failure through, with its reason in the words a user is told.
class CORVANE_VISIBLE IReports : public DllHelper::IDllObject {
  public:
    // Deletes every report with its stopped mark and its detections; raises AllReportsDeleted when the reports
    // could be deleted, and throws CorvaneCommon::StoreWriteFailed when they could not.
    virtual void DeleteAll() = 0;

    // The number of listed reports.
    virtual std::uint64_t Count() = 0;
    // Appends up to limit listed reports after skipping offset of them, in ascending id; never clears reports.
    virtual void Query(std::uint64_t offset, std::uint64_t limit,
                       std::vector<boost::intrusive_ptr<IReport>>& reports) = 0;
    // A new, empty report that is not listed until it is unlocked. Throws ExceptionHelper::Exception ("the scan's
    // report could not be stored: " and the reason) when the row cannot be created; empty when the database is
    // gone.
    virtual boost::intrusive_ptr<IReport> Add() = 0;
    // The report with that id, listed or not; empty when there is none.
    virtual boost::intrusive_ptr<IReport> Find(std::uint64_t id) = 0;
    // The report that holds the detection with that id; empty when there is no such detection.
    virtual boost::intrusive_ptr<IReport> FindByInfectedObjectId(std::uint64_t id) = 0;
    // Deletes the reports with their stopped marks and their detections (one statement a table for the whole list,
    // however long), then raises ReportsDeleted once with the ids, when there is at least one; an id without a row
    // counts as deleted, as it is gone either way. Reports the database will not delete stay, nothing is raised, and
    // CorvaneCommon::StoreWriteFailed is thrown.
    virtual void Delete(const std::vector<std::uint64_t>& ids) = 0;
    // The newest finished scan that was not stopped; empty when there is none.
    virtual boost::intrusive_ptr<IReport> Newest() = 0;
    // The same among the scans of one type.
    virtual boost::intrusive_ptr<IReport> Newest(CorvaneCommon::ScanType::Enum scanType) = 0;
    // Which detections an export names: those for which it answers true (all of them without one). The others are
    // counted in the export (`NotShown` of the detections' element), never named.
    typedef std::function<bool(IInfectedObject&)> Shown;
    // Writes the report and its detections as an XML file, replacing the file only once it is written in whole.
    // No such report: logged, nothing written. A failed write is logged and thrown (its errno attached); the file
    // is then as it was.
    virtual void Export(std::uint64_t id, const boost::filesystem::path& file, const Shown& shown = Shown()) = 0;
    // Appends every locked report, in ascending id: those a scan or a clean holds, or left behind when it was cut
    // short (a crash of the service); never clears reports.
    virtual void QueryLocked(std::vector<boost::intrusive_ptr<IReport>>& reports) = 0;

    // What the history keeps for one owner (IReport::Owner): reports, their detections, and bytes of the
    // detections' texts (paths, containers, inner objects, threat names), as the table of what each user may make
    // the service keep gives them. An owner who may not use the data folder's reserve keeps fewer bytes on a data disk
    // where that user's shares of every store together would pass the user's part of it (CorvaneCommon::UserBytesOf).
    static constexpr std::uint64_t ReportsPerOwner =
        CorvaneCommon::BoundOf(CorvaneCommon::UserStore::ScanHistory).records;
    static constexpr std::uint64_t DetectionsPerOwner =
        CorvaneCommon::BoundOf(CorvaneCommon::UserStore::ScanHistory).detections;
    static constexpr std::uint64_t DetectionBytesPerOwner =
        CorvaneCommon::BoundOf(CorvaneCommon::UserStore::ScanHistory).bytes;
    // What an owner may still add once room is made: whether a new report fits, and how many detections and bytes;
    // `usersTotal` when what all users who may not use the reserve keep together (CorvaneCommon::UsersBytesOf), not
    // the owner's own share, bounds the bytes.
    struct Room {
        bool report = false;
        std::uint64_t detections = 0;
        std::uint64_t bytes = 0;
        bool usersTotal = false;
    };
    // Makes room for a new report of the owner and what its scan may record: while the owner holds ReportsPerOwner
    // reports or more, or less than half of its detections' count or bytes is free, the owner's oldest finished
    // report goes that holds no threat still waiting (a detection not yet acted on or ignored); another owner's report
    // never does, nor a locked one. Raises ReportsDeleted with those it deleted. A database failure gives no room.
    virtual Room MakeRoomFor(std::uint32_t owner) = 0;
};

}  // namespace CorvaneScannerHistory
