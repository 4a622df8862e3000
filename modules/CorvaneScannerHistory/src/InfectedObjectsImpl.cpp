/*
 * Makes, counts, lists and finds the detections of one scan report in infected_objects. Each
 * per-kind method joins a count or list text with a condition and hands it, with the values that
 * fill it, to Count or List; the path lookups go through FindFirst. The detections come back as
 * objects that hold an id and read their columns when asked, while QueryFacts copies a page of
 * columns out in one query. Operations hold mutex_ and a strong session while they run. Failed
 * reads are logged and answered with 0, null or a shorter list; NonProcessedAction instead throws
 * when the actions cannot be stored, and raises a signal once they are.
 */
#include "InfectedObjectsImpl.h"

#include "InfectedObjectImpl.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/thread/lock_guard.hpp>

#include <stdexcept>
#include <utility>

namespace CorvaneScannerHistory {
namespace Detail {

// Passes InfectedObjectsFunction with each message. The operation is a parameter of Count, List
// and FindFirst, so that the log names the public method and not the shared helper.
#define OBJECTS_LOG(operation, level, ...) \
    CORVANE_SCANNER_HISTORY_LOG(InfectedObjectsFunction, operation, level, __VA_ARGS__)

namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;

// Statuses and actions are bound as the 32-bit numbers that InfectedObjectImpl stores, so the
// conditions compare like with like.
sqlitepp::use_binder Use(ObjectStatus::Enum status) { return sqlitepp::use(static_cast<std::int32_t>(status)); }
sqlitepp::use_binder Use(ScanAction::Enum action) { return sqlitepp::use(static_cast<std::int32_t>(action)); }

// The per-kind conditions. Each kind's count and list share one condition and its values.
const char NonProcessedCondition[] =
    " where report_id=:report_id and scan_action!=:scan_action and object_status in (:object_status1, "
    ":object_status2)";
// Selects by the action alone, at any status. An Infected detection set to Skip is found here and
// not by the condition above.
const char IgnoredCondition[] = " where report_id=:report_id and scan_action=:scan_action";
// Serves the quarantined and the deleted kinds, each of which must supply exactly two statuses.
const char TwoStatusesCondition[] =
    " where report_id=:report_id and object_status in (:object_status1, :object_status2)";
// Looks at the status only; an action that failed is kept in action_failed_reason, which plays no
// part here.
const char FailedCondition[] = " where report_id=:report_id and object_status=:object_status";
const char DisinfectedCondition[] = " where report_id=:report_id and object_status in (:object_status1)";

// A condition is appended directly to this text or the next, which is why each condition begins
// with a space.
const char CountText[] = "select count(*) from infected_objects";
const char ListText[] = "select id from infected_objects";

// Listed in the order of the condition's placeholders after :report_id, which Count and List bind
// themselves. With the action and a status swapped the query would still run, but would compare
// each number with the wrong column. A row whose action is still null matches neither this kind
// nor the ignored one, since null is neither equal nor unequal to anything.
std::vector<sqlitepp::use_binder> NonProcessedValues() {
    return {Use(ScanAction::Skip), Use(ObjectStatus::Suspicious), Use(ObjectStatus::Infected)};
}
std::vector<sqlitepp::use_binder> IgnoredValues() { return {Use(ScanAction::Skip)}; }
// A detection marked MovedReboot counts as quarantined just as one marked Moved does.
std::vector<sqlitepp::use_binder> QuarantinedValues() {
    return {Use(ObjectStatus::Moved), Use(ObjectStatus::MovedReboot)};
}
std::vector<sqlitepp::use_binder> FailedValues() { return {Use(ObjectStatus::ScanFailed)}; }
// The same condition as for the quarantined kind, told apart only by these two values.
std::vector<sqlitepp::use_binder> DeletedValues() {
    return {Use(ObjectStatus::Deleted), Use(ObjectStatus::DeletedReboot)};
}
std::vector<sqlitepp::use_binder> DisinfectedValues() { return {Use(ObjectStatus::Disinfected)}; }

// The like pattern of "path ends in a dot and this extension". The extension's own % _ and \ are escaped, so
// they match only themselves.
std::wstring ExtensionPattern(const std::wstring& extension) {
    // For zip the pattern is %.zip, which matches /tmp/a.zip but not /tmp/azip, as the dot is part
    // of it.
    std::wstring pattern = L"%.";
    for (const wchar_t character : extension) {
        // In tar_1 the _ would match any character, so the pattern becomes %.tar\_1 and a.tarX1 is
        // not found. The backslash is escaped because the query declares it as the escape
        // character: a bare one would be taken as a mark on the character after it.
        if (character == L'%' || character == L'_' || character == L'\\') pattern += L'\\';
        pattern += character;
    }
    return pattern;
}

}  // namespace

template <class Interface>
InfectedObjectsImpl<Interface>::InfectedObjectsImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                                    const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals,
                                                    std::uint64_t reportId)
    : session_(session), signals_(signals), reportId_(reportId) {
    // Makes sure of the table before the first query. The session is dereferenced, so it must not
    // be null. When the table cannot be made the collection is still constructed, and its later
    // queries fail in their own handlers.
    CreateTable(*session);
}

// The lenient way into Migrate, for when a report's detections are reached: a refused step is
// logged and the caller goes on. The store's opening calls Migrate directly, so there the
// exception gets out.
template <class Interface>
void InfectedObjectsImpl<Interface>::CreateTable(sqlitepp::session& session) {
    try {
        Migrate(session);
    } catch (const std::exception& error) {
        OBJECTS_LOG("CreateTable", Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// Can be run again at any time: what exists is left as it is. The table comes first because both
// the index and the column check need it. A step that throws leaves the earlier ones made, and the
// next run goes on from there.
template <class Interface>
void InfectedObjectsImpl<Interface>::Migrate(sqlitepp::session& session) {
    // With autoincrement SQLite does not give a deleted row's id to a new one, so an id that
    // somebody still holds cannot come to mean another detection. The columns from object_device
    // on appear again in the list below, which adds them to older tables; a new one belongs in
    // both places.
    session.exec(
        "create table if not exists infected_objects(id integer primary key autoincrement, report_id integer, "
        "object_type integer, object_path text, parent_containers text,inner_object text, object_status integer, "
        "threat_type integer, threat_name text, scan_action integer, object_device integer not null default 0, "
        "object_inode integer not null default 0, object_stamp_kind integer not null default 0, object_stamp "
        "integer not null default 0, not_judged_reason integer not null default 0, action_failed_reason integer "
        "not null default 0)");
    // Every count and list selects one report's rows: without an index each of them read the whole table, every
    // report's rows, which a kernel that counts each listed report's detections cannot afford.
    session.exec("create index if not exists infected_objects_report_id on infected_objects(report_id)");
    // A table written before detections kept the file's identity lacks its columns, one written before the reason
    // an object was not judged, or an action failed, was kept lacks those: its rows read as unknown.
    const auto has = [&session](const char* column) {
        const std::string name = column;
        std::int64_t found = 0;
        sqlitepp::statement statement(session);
        statement << "select count(*) from pragma_table_info('infected_objects') where name = :name",
            sqlitepp::into(found), sqlitepp::use(name);
        // A count gives its one row even when nothing matches, so the answer of exec needs no
        // test.
        statement.exec();
        return found != 0;
    };
    // A not null column can be added to a table with rows only together with a default that is not
    // null, and that 0 is what the old rows then hold. A table that has the four identity columns
    // but neither reason gets just the last two. Column names cannot be bound, so they are joined
    // into the text, from this fixed list.
    for (const char* column : {"object_device", "object_inode", "object_stamp_kind", "object_stamp",
                               "not_judged_reason", "action_failed_reason"})
        if (!has(column))
            session.exec(std::string("alter table infected_objects add ") + column + " integer not null default 0");
}

// Binds the report's id first and the values after it, so the text's first placeholder must be
// :report_id. An answer of 0 can mean no such detections or a failure, which only the log tells
// apart.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::Count(const char* operation, const std::string& text,
                                                    const std::vector<sqlitepp::use_binder>& values) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG(operation, Logger::LevelError, L"No session");
        return 0;
    }
    try {
        std::uint64_t count = 0;
        sqlitepp::statement statement(*session);
        statement << text, sqlitepp::into(count), sqlitepp::use(reportId_);
        for (const sqlitepp::use_binder& value : values) statement, value;
        return statement.exec() ? count : 0;
    } catch (const std::exception& error) {
        OBJECTS_LOG(operation, Logger::LevelInfo, StringHelper::ToWide(error.what()));
        return 0;
    }
}

// Appends to objects without clearing it, so a caller can gather several kinds in one list and
// must empty it when it wants only one. When the query fails midway, the detections already
// appended stay.
template <class Interface>
void InfectedObjectsImpl<Interface>::List(const char* operation, const std::string& text,
                                          const std::vector<sqlitepp::use_binder>& values,
                                          IInfectedObjects::Objects& objects) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG(operation, Logger::LevelError, L"No session");
        return;
    }
    try {
        std::uint64_t id = 0;
        sqlitepp::statement statement(*session);
        statement << text, sqlitepp::into(id), sqlitepp::use(reportId_);
        for (const sqlitepp::use_binder& value : values) statement, value;
        // Each step writes the next id into the same variable, and the new object copies it. The
        // constructor used here runs no statement, so nothing else is run on the connection by
        // this loop while the select is still open.
        while (statement.exec())
            objects.push_back(DllHelper::Create<InfectedObjectImpl<IInfectedObject>>(session, reportId_, id));
    } catch (const std::exception& error) {
        OBJECTS_LOG(operation, Logger::LevelInfo, StringHelper::ToWide(error.what()));
    }
}

// Unlike Count and List it does not bind the report's id itself: the caller puts it into values,
// at the place where its text names it.
template <class Interface>
boost::intrusive_ptr<IInfectedObject> InfectedObjectsImpl<Interface>::FindFirst(
    const char* operation, const std::string& text, const std::vector<sqlitepp::use_binder>& values) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG(operation, Logger::LevelError, L"No session");
        return nullptr;
    }
    try {
        std::uint64_t id = 0;
        sqlitepp::statement statement(*session);
        statement << text, sqlitepp::into(id);
        for (const sqlitepp::use_binder& value : values) statement, value;
        // Finding nothing is an ordinary answer and is not logged. When several rows match, the
        // first one SQLite comes to is taken, as the lookups' texts ask for no order.
        if (!statement.exec()) return nullptr;
        return DllHelper::Create<InfectedObjectImpl<IInfectedObject>>(session, reportId_, id);
    } catch (const std::exception& error) {
        OBJECTS_LOG(operation, Logger::LevelInfo, StringHelper::ToWide(error.what()));
        return nullptr;
    }
}

// Not the sum of the kinds: a detection whose status belongs to no kind is counted only here, and
// one that is Deleted with the action Skip is in two of them.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::TotalCount() {
    return Count("TotalCount", "select count(*) from infected_objects where report_id=:report_id", {});
}

// Here the paging takes effect: offset 20 and limit 10 pass over 20 rows and append at most 10.
// The values are bound limit first, as the text has them, which is the reverse of the parameters.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryTotal(std::uint64_t offset, std::uint64_t limit,
                                                IInfectedObjects::Objects& objects) {
    List("QueryTotal", "select id from infected_objects where report_id=:report_id limit :limit offset :offset",
         {sqlitepp::use(limit), sqlitepp::use(offset)}, objects);
}

// Counts what still waits for an action: Suspicious or Infected, and not set to Skip. Setting one
// of them to Skip moves it from this count to IgnoredCount.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::NonProcessedCount() {
    return Count("NonProcessedCount", std::string(CountText) + NonProcessedCondition, NonProcessedValues());
}

// The per-kind lists take offset and limit for the sake of a uniform interface and append every object of their
// kind: their callers (the cleaner, the kernel's server object) rely on getting the whole list.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryNonProcessed(std::uint64_t, std::uint64_t,
                                                       IInfectedObjects::Objects& objects) {
    List("QueryNonProcessed", std::string(ListText) + NonProcessedCondition, NonProcessedValues(), objects);
}

// Objects already set to Skip take the new action too: the update selects by status alone.
template <class Interface>
void InfectedObjectsImpl<Interface>::NonProcessedAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG("NonProcessedAction", Logger::LevelError, L"No session");
        throw std::runtime_error("the actions could not be stored: the scan history is not open");
    }
    try {
        // One update covers all waiting detections of the report, so either each of them takes the
        // action or none does. The values follow the text: the new action, the report, the two
        // statuses.
        sqlitepp::statement statement(*session);
        statement << "update infected_objects set scan_action=:scan_action where report_id=:report_id and "
                     "object_status in (:object_status1, :object_status2)",
            Use(action), sqlitepp::use(reportId_), Use(ObjectStatus::Suspicious), Use(ObjectStatus::Infected);
        statement.exec();
    } catch (const std::exception& error) {
        OBJECTS_LOG("NonProcessedAction", Logger::LevelError, StringHelper::ToWide(error.what()));
        // No program hears of actions that are not stored; whoever chose them hears why.
        throw CorvaneCommon::StoreWriteFailed("the actions could not be stored", error);
    }
    // The actions are stored by now, so a signal that fails is only logged; an exception from here
    // would tell the caller that they were not. mutex_ is still held: a handler that calls this
    // collection on the same thread gets in because the mutex is recursive, while other threads
    // wait until the handlers are done.
    try {
        signals_->RaiseNonProcessedInfectedObjectsScanActionChanged(reportId_, action);
    } catch (const std::exception& error) {
        OBJECTS_LOG("NonProcessedAction", Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// Any status counts, so a detection that was set to Skip and later deleted is still among the
// ignored.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::IgnoredCount() {
    return Count("IgnoredCount", std::string(CountText) + IgnoredCondition, IgnoredValues());
}

// Shares its condition with the count above, so the two agree unless a write comes between the
// calls.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryIgnored(std::uint64_t, std::uint64_t, IInfectedObjects::Objects& objects) {
    List("QueryIgnored", std::string(ListText) + IgnoredCondition, IgnoredValues(), objects);
}

// Both moved statuses are counted together; a caller that needs them apart has to read each
// detection's ObjectStatus.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::QuarantinedCount() {
    return Count("QuarantinedCount", std::string(CountText) + TwoStatusesCondition, QuarantinedValues());
}

// Appends both statuses in whatever order SQLite finds the rows, not grouped by status.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryQuarantined(std::uint64_t, std::uint64_t,
                                                      IInfectedObjects::Objects& objects) {
    List("QueryQuarantined", std::string(ListText) + TwoStatusesCondition, QuarantinedValues(), objects);
}

// Counts objects whose scan failed. A detection whose cleaning action failed is not in this number
// unless its status says ScanFailed as well.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::FailedCount() {
    return Count("FailedCount", std::string(CountText) + FailedCondition, FailedValues());
}

// A status that cannot be read also shows as ScanFailed on the detection itself, but this list
// goes by what is stored.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryFailed(std::uint64_t, std::uint64_t, IInfectedObjects::Objects& objects) {
    List("QueryFailed", std::string(ListText) + FailedCondition, FailedValues(), objects);
}

// These are detections whose object was deleted; their rows are still in the table, and TotalCount
// includes them.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::DeletedCount() {
    return Count("DeletedCount", std::string(CountText) + TwoStatusesCondition, DeletedValues());
}

// Includes DeletedReboot, so an entry in this list may still be waiting for its status to become
// Deleted.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryDeleted(std::uint64_t, std::uint64_t, IInfectedObjects::Objects& objects) {
    List("QueryDeleted", std::string(ListText) + TwoStatusesCondition, DeletedValues(), objects);
}

// Goes by the one status Disinfected; there is no second status as for moved and deleted objects.
template <class Interface>
std::uint64_t InfectedObjectsImpl<Interface>::DisinfectedCount() {
    return Count("DisinfectedCount", std::string(CountText) + DisinfectedCondition, DisinfectedValues());
}

// The two unnamed numbers have no effect, as in the other per-kind lists: a limit of 10 still
// brings every disinfected detection.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryDisinfected(std::uint64_t, std::uint64_t,
                                                      IInfectedObjects::Objects& objects) {
    List("QueryDisinfected", std::string(ListText) + DisinfectedCondition, DisinfectedValues(), objects);
}

// The extensions are bound like every other value: one placeholder per extension, never their text.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryByExtension(const std::vector<std::wstring>& extensions, std::uint64_t offset,
                                                      std::uint64_t limit, IInfectedObjects::Objects& objects) {
    // With no extensions the text gets no bracket at all and pages over all the report's
    // detections, as QueryTotal does.
    std::string text = "SELECT id FROM infected_objects WHERE report_id=:report_id";
    std::vector<sqlitepp::use_binder> values;
    for (std::size_t index = 0; index < extensions.size(); ++index) {
        // The bracket keeps the alternatives inside the report: "and" binds more tightly than
        // "or", so without it the second extension would also match other reports' rows.
        text += index == 0 ? " AND (" : " OR ";
        // SQLite's like has no escape character of its own, so the backslashes that
        // ExtensionPattern adds work only through this clause. By default like ignores the case of
        // ASCII letters, so zip finds a.ZIP too.
        text += "object_path like :extension escape '\\'";
        values.push_back(sqlitepp::use(ExtensionPattern(extensions[index])));
    }
    if (!extensions.empty()) text += ")";
    text += " limit :limit offset :offset";
    // The paging values go in after the patterns, limit before offset, as they stand in the text.
    values.push_back(sqlitepp::use(limit));
    values.push_back(sqlitepp::use(offset));
    List("QueryByExtension", text, values, objects);
}

// No handler of its own: the record logs its own database failures and comes back with id 0.
template <class Interface>
boost::intrusive_ptr<IInfectedObject> InfectedObjectsImpl<Interface>::Add() {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG("Add", Logger::LevelError, L"No session");
        return nullptr;
    }
    // The row is in the table as soon as this returns an object with an id other than 0, with its
    // path, status and action still null. TotalCount includes it at once, while the status
    // conditions pass over it until a status is set.
    return DllHelper::Create<InfectedObjectImpl<IInfectedObject>>(session, reportId_);
}

// For a detection whose values are all known beforehand, so no reader meets it half filled. Null
// means that the session is gone; a refused insert gives an object with id 0 instead, whose
// WriteFailure holds the reason, so a caller has to check both.
template <class Interface>
boost::intrusive_ptr<IInfectedObject> InfectedObjectsImpl<Interface>::Add(const NewDetection& detection) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG("Add", Logger::LevelError, L"No session");
        return nullptr;
    }
    return DllHelper::Create<InfectedObjectImpl<IInfectedObject>>(session, reportId_, detection);
}

// Leaves the inner object out of the comparison, so any one of several detections inside the same
// container may come back. Null details answer null without a query.
template <class Interface>
boost::intrusive_ptr<IInfectedObject> InfectedObjectsImpl<Interface>::FindByObjectPath(
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details) {
    if (!details) return nullptr;
    return FindFirst("FindByObjectPath",
                     "select id from infected_objects where report_id=:report_id and object_type=:object_type and "
                     "object_path=:object_path and parent_containers=:parent_containers",
                     {sqlitepp::use(reportId_), sqlitepp::use(static_cast<std::int32_t>(details->ObjectType())),
                      sqlitepp::use(details->ObjectPath()), sqlitepp::use(details->ParentContainers())});
}

// Narrows the lookup above by the inner object, for telling apart detections that lie in one
// container. A row whose inner_object is still null is not found, whatever the details say.
template <class Interface>
boost::intrusive_ptr<IInfectedObject> InfectedObjectsImpl<Interface>::FindByObjectPathAndInnerObject(
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details) {
    if (!details) return nullptr;
    return FindFirst("FindByObjectPathAndInnerObject",
                     "select id from infected_objects where report_id=:report_id and object_type=:object_type and "
                     "object_path=:object_path and parent_containers=:parent_containers and "
                     "inner_object=:inner_object",
                     {sqlitepp::use(reportId_), sqlitepp::use(static_cast<std::int32_t>(details->ObjectType())),
                      sqlitepp::use(details->ObjectPath()), sqlitepp::use(details->ParentContainers()),
                      sqlitepp::use(details->InnerObject())});
}

// The id alone selects the row, whatever report holds it: the kernel finds the owning report first.
template <class Interface>
boost::intrusive_ptr<IInfectedObject> InfectedObjectsImpl<Interface>::Find(std::uint64_t id) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG("Find", Logger::LevelError, L"No session");
        return nullptr;
    }
    try {
        sqlitepp::statement statement(*session);
        // Only whether the row exists matters, so no column is read. The check is needed because
        // the object's constructor runs no statement: without it an unknown id would give an
        // object whose reads all fail.
        statement << "select 1 from infected_objects where id=:id", sqlitepp::use(id);
        if (!statement.exec()) return nullptr;
    } catch (const std::exception& error) {
        OBJECTS_LOG("Find", Logger::LevelError, StringHelper::ToWide(error.what()));
        return nullptr;
    }
    return DllHelper::Create<InfectedObjectImpl<IInfectedObject>>(session, reportId_, id);
}

// Saves the round trips of reading a page through objects: for 100 detections these facts would
// take six reads each, 600 statements beside the list itself. Like List, it appends to what facts
// already holds.
template <class Interface>
void InfectedObjectsImpl<Interface>::QueryFacts(std::uint64_t offset, std::uint64_t limit,
                                                std::vector<DetectionFacts>& facts) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECTS_LOG("QueryFacts", Logger::LevelError, L"No session");
        return;
    }
    try {
        // Each step overwrites these variables with the next row. They are filled in the order of
        // the into calls, which must be the order of the selected columns.
        std::uint64_t id = 0;
        std::int32_t status = 0;
        std::int32_t action = 0;
        std::wstring path;
        std::int64_t device = 0;
        std::int64_t inode = 0;
        std::int32_t actionFailed = 0;
        std::int32_t notJudged = 0;
        sqlitepp::statement statement(*session);
        // The order QueryTotal gives, so that a page of either names the same detections.
        statement << "select id, object_status, scan_action, object_path, object_device, object_inode, "
                     "action_failed_reason, not_judged_reason from infected_objects where report_id=:report_id "
                     "limit :limit offset :offset",
            sqlitepp::into(id), sqlitepp::into(status), sqlitepp::into(action), sqlitepp::into(path),
            sqlitepp::into(device), sqlitepp::into(inode), sqlitepp::into(actionFailed), sqlitepp::into(notJudged),
            sqlitepp::use(reportId_), sqlitepp::use(limit), sqlitepp::use(offset);
        while (statement.exec()) {
            // A new value for each row; the path is copied into it, because the next step reuses
            // the variable.
            DetectionFacts fact;
            fact.Id = id;
            fact.Status = static_cast<CorvaneAntiMalwareEngine::ObjectStatus::Enum>(status);
            fact.Action = static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(action);
            fact.Path = path;
            // Device and inode are stored as signed numbers with the same bits, so the cast gives
            // back values above the signed range.
            fact.Device = static_cast<std::uint64_t>(device);
            fact.Inode = static_cast<std::uint64_t>(inode);
            // Both reasons go out as the numbers stored. One that has no text is passed on here as
            // it is, where the detection's own ActionFailed answers Unknown.
            fact.ActionFailed = actionFailed;
            fact.NotJudged = notJudged;
            facts.push_back(std::move(fact));
        }
    } catch (const std::exception& error) {
        // Facts gathered before the failure stay in the list, so a page shorter than limit can
        // mean the end of the report or an error.
        OBJECTS_LOG("QueryFacts", Logger::LevelInfo, StringHelper::ToWide(error.what()));
    }
}

// Makes the one instantiation that other sources link against, since the bodies are only in this
// .cpp.
template class InfectedObjectsImpl<IInfectedObjects>;

}  // namespace Detail
}  // namespace CorvaneScannerHistory
