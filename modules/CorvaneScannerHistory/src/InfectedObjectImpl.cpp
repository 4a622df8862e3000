/*
 * Reads and writes one detection's row in infected_objects, going to the database on each call and
 * keeping only the row's id in memory. The constructors that make a row run one insert and take
 * the id it returns. After that the getters go through Read and the setters through Write, save
 * that the identity getter reads its four columns with a statement of its own. Each operation on
 * the row locks the object first, then turns the weak session into a strong one for as long as its
 * statement runs. A failed read answers a fixed value, while a failed insert or write is kept in
 * writeFailures_, because the setters return nothing.
 */
#include "InfectedObjectImpl.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/thread/lock_guard.hpp>

namespace CorvaneScannerHistory {
namespace Detail {

// Passes InfectedObjectFunction with each message, so a call gives only its operation, its level
// and the text.
#define OBJECT_LOG(operation, level, ...) \
    CORVANE_SCANNER_HISTORY_LOG(InfectedObjectFunction, operation, level, __VA_ARGS__)

namespace {

// Enums go into the row as 32-bit integers, the width the getters read back. The stored number is
// the enumerator's own value, so renumbering an enumerator changes what the rows already written
// mean.
template <class Enum>
sqlitepp::use_binder UseEnum(Enum value) {
    return sqlitepp::use(static_cast<std::int32_t>(value));
}

}  // namespace

// The session is kept weakly, so a detection that somebody holds does not keep the database open.
// An id without a row is not noticed here: reads then answer their failure value and writes are
// marked failed.
template <class Interface>
InfectedObjectImpl<Interface>::InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                                  std::uint64_t reportId, std::uint64_t objectId)
    : session_(session), reportId_(reportId), objectId_(objectId) {}

// The session is dereferenced to run the insert, so the caller must pass a live one. The result
// goes through the private constructor below, which keeps the reason when there is no row.
template <class Interface>
InfectedObjectImpl<Interface>::InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                                  std::uint64_t reportId)
    : InfectedObjectImpl(
          session, reportId,
          CreateInfectedObject(*session, reportId,
                               "insert into infected_objects(report_id) values(:report_id) returning id", {})) {}

// One statement for the whole row: a store that refuses any of it (a full disk) keeps none of it, where a row made
// first and filled a column at a time was left with what the refused writes had not put there.
template <class Interface>
InfectedObjectImpl<Interface>::InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                                  std::uint64_t reportId, const NewDetection& detection)
    : InfectedObjectImpl(
          session, reportId,
          CreateInfectedObject(
              *session, reportId,
              "insert into infected_objects(report_id, object_type, object_path, parent_containers, inner_object, "
              "object_status, threat_type, threat_name, scan_action, object_device, object_inode, object_stamp_kind, "
              "object_stamp, not_judged_reason) values(:report_id, :object_type, :object_path, :parent_containers, "
              ":inner_object, :object_status, :threat_type, :threat_name, :scan_action, :object_device, "
              ":object_inode, :object_stamp_kind, :object_stamp, :not_judged_reason) returning id",
              {UseEnum(detection.ObjectType), sqlitepp::use(detection.ObjectPath),
               sqlitepp::use(detection.ParentContainers), sqlitepp::use(detection.InnerObject),
               UseEnum(detection.ObjectStatus), UseEnum(detection.ThreatType), sqlitepp::use(detection.ThreatName),
               UseEnum(detection.ScanAction), sqlitepp::use(static_cast<std::int64_t>(detection.Identity.Device)),
               sqlitepp::use(static_cast<std::int64_t>(detection.Identity.Inode)), UseEnum(detection.Identity.Kind),
               sqlitepp::use(detection.Identity.Stamp), UseEnum(detection.NotJudged)})) {}

// Takes both outcomes of an insert. The object is made either way, so the caller can ask it what
// went wrong.
template <class Interface>
InfectedObjectImpl<Interface>::InfectedObjectImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                                  std::uint64_t reportId, const Created& created)
    : InfectedObjectImpl(session, reportId, created.id) {
    // The id is 0 exactly when the insert failed, since CreateInfectedObject sets it as its last
    // step. Keeping the reason here lets WriteFailure tell of the lost row before any setter has
    // run.
    if (objectId_ == 0) writeFailures_.Failed(created.failure);
}

// The id comes back from the insert itself: the scanning workers and the kernel's threads insert through the
// same connection, so a separate read of the connection's last row id could see another thread's row.
template <class Interface>
typename InfectedObjectImpl<Interface>::Created InfectedObjectImpl<Interface>::CreateInfectedObject(
    sqlitepp::session& session, std::uint64_t reportId, const char* text,
    const std::vector<sqlitepp::use_binder>& values) {
    // Starts with id 0 and no reason; each way out sets one of the two.
    Created created;
    try {
        std::uint64_t id = 0;
        sqlitepp::statement statement(session);
        // Values are bound in the order of the placeholders. The insert's text must therefore name
        // :report_id first and the rest in the order of the vector; a swapped pair would land in
        // each other's columns.
        statement << text, sqlitepp::into(id), sqlitepp::use(reportId);
        for (const sqlitepp::use_binder& value : values) statement, value;
        // The first step brings the row of the returning clause, that is, the new id. Without it
        // nothing could refer to the detection, so the insert counts as failed.
        if (!statement.exec()) {
            OBJECT_LOG("CreateInfectedObject", Logger::LevelError, L"Couldn't get last insert row id");
            created.failure = "the scan history gave the detection no id";
            return created;
        }
        // The row is committed only when the statement runs to its end, after the id came back: a full disk
        // fails there, and the id would name a row that was never written.
        statement.exec();
        // Reached only when both steps went through. If the first gave 42 and the second throws on
        // a full disk, the local id holds 42 but created.id stays 0.
        created.id = id;
    } catch (const std::exception& error) {
        OBJECT_LOG("CreateInfectedObject", Logger::LevelError, StringHelper::ToWide(error.what()));
        // The exception ends here and its reason goes on as text, so a refused insert does not
        // stop the object from being made.
        created.failure = CorvaneCommon::StoreFailureReason(error);
    }
    return created;
}

// Behind the getters of one column. Value is the type the column is read as, so the enum getters
// ask for std::int32_t and cast the answer themselves. A failed read leaves writeFailures_ alone:
// only the log tells it from a stored value that equals the failure value.
template <class Interface>
template <class Value>
Value InfectedObjectImpl<Interface>::Read(const char* operation, const char* text, const wchar_t* noRow,
                                          Value failure) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    // The strong reference lasts until the method returns, so the session outlives the statement
    // made on it even when its owner lets go meanwhile.
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECT_LOG(operation, Logger::LevelError, L"No session");
        return failure;
    }
    try {
        Value value{};
        sqlitepp::statement statement(*session);
        statement << text, sqlitepp::into(value), sqlitepp::use(objectId_);
        // The id selects one row at most, so one step is enough. False means that the row was
        // deleted, or that this object has id 0.
        if (statement.exec()) return value;
        OBJECT_LOG(operation, Logger::LevelError, noRow);
        return failure;
    } catch (const std::exception& error) {
        OBJECT_LOG(operation, Logger::LevelError, StringHelper::ToWide(error.what()));
        return failure;
    }
}

// Behind the setters. The id is bound last, so each update must name its columns' placeholders in
// the order of the vector and end in where id=:id.
template <class Interface>
void InfectedObjectImpl<Interface>::Write(const char* operation, const char* text,
                                          const std::vector<sqlitepp::use_binder>& values) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECT_LOG(operation, Logger::LevelError, L"No session");
        // The setter's caller gets no answer from the call itself; WriteFailed and WriteFailure
        // are where it learns of this.
        writeFailures_.Failed("the scan history is not open");
        return;
    }
    try {
        sqlitepp::statement statement(*session);
        statement << text;
        for (const sqlitepp::use_binder& value : values) statement, value;
        statement, sqlitepp::use(objectId_);
        // An update gives no rows, so this one step carries it out whole.
        statement.exec();
        // A row that is not there takes no write: the detection is not recorded as it was told.
        if (statement.changes() == 0) writeFailures_.Failed("the detection is no longer in the scan history");
    } catch (const std::exception& error) {
        OBJECT_LOG(operation, Logger::LevelError, StringHelper::ToWide(error.what()));
        // The object stays in use after a refused write: later setters run their statements as
        // usual.
        writeFailures_.Failed(error);
    }
}

// Answers from memory, so it works even after the database has closed. 0 means that the row was
// never made.
template <class Interface>
std::uint64_t InfectedObjectImpl<Interface>::Id() {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    return objectId_;
}

// File is the answer when the row or the session is gone; a stored number is passed on as it is.
template <class Interface>
CorvaneAntiMalwareEngine::ObjectType::Enum InfectedObjectImpl<Interface>::ObjectType() {
    return static_cast<CorvaneAntiMalwareEngine::ObjectType::Enum>(
        Read<std::int32_t>("ObjectType", "select object_type from infected_objects where id=:id", L"No object type",
                           CorvaneAntiMalwareEngine::ObjectType::File));
}

// Writes this one column, so two objects of one row that set different columns do not undo each
// other.
template <class Interface>
void InfectedObjectImpl<Interface>::ObjectType(CorvaneAntiMalwareEngine::ObjectType::Enum value) {
    Write("ObjectType", "update infected_objects set object_type=:object_type where id=:id", {UseEnum(value)});
}

// A path that cannot be read comes back empty, and the reason goes to the log.
template <class Interface>
std::wstring InfectedObjectImpl<Interface>::ObjectPath() {
    return Read<std::wstring>("ObjectPath", "select object_path from infected_objects where id=:id", L"No object path",
                              std::wstring());
}

// The path is bound as a value, so quotes and other special characters in it are not read as SQL.
template <class Interface>
void InfectedObjectImpl<Interface>::ObjectPath(const std::wstring& value) {
    Write("ObjectPath", "update infected_objects set object_path=:object_path where id=:id", {sqlitepp::use(value)});
}

// Both path lookups of the collection compare this column for equality, so it must hold exactly
// the text that they are later given.
template <class Interface>
std::wstring InfectedObjectImpl<Interface>::ParentContainers() {
    return Read<std::wstring>("ParentContainers", "select parent_containers from infected_objects where id=:id",
                              L"No parent containers", std::wstring());
}

// A row made with only its report has null here, and null equals nothing in SQL. The path lookups
// find such a row only once this and the other compared columns are set.
template <class Interface>
void InfectedObjectImpl<Interface>::ParentContainers(const std::wstring& value) {
    Write("ParentContainers", "update infected_objects set parent_containers=:parent_containers where id=:id",
          {sqlitepp::use(value)});
}

// Only FindByObjectPathAndInnerObject compares this column; it tells apart detections that share
// path and containers.
template <class Interface>
std::wstring InfectedObjectImpl<Interface>::InnerObject() {
    return Read<std::wstring>("InnerObject", "select inner_object from infected_objects where id=:id",
                              L"No inner object", std::wstring());
}

// Changes what the longer lookup finds, while FindByObjectPath goes on finding the row as before.
template <class Interface>
void InfectedObjectImpl<Interface>::InnerObject(const std::wstring& value) {
    Write("InnerObject", "update infected_objects set inner_object=:inner_object where id=:id", {sqlitepp::use(value)});
}

// A status that cannot be read answers ScanFailed: answering Clean would make a detection look harmless to
// the cleaner, the clients and the export whenever the database fails.
template <class Interface>
CorvaneAntiMalwareEngine::ObjectStatus::Enum InfectedObjectImpl<Interface>::ObjectStatus() {
    return static_cast<CorvaneAntiMalwareEngine::ObjectStatus::Enum>(
        Read<std::int32_t>("ObjectStatus", "select object_status from infected_objects where id=:id",
                           L"No object status", CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed));
}

// The collection selects its kinds by this column, so a new status moves the detection at once:
// going from Infected to Deleted, it leaves the non-processed list and enters the deleted one.
template <class Interface>
void InfectedObjectImpl<Interface>::ObjectStatus(CorvaneAntiMalwareEngine::ObjectStatus::Enum value) {
    Write("ObjectStatus", "update infected_objects set object_status=:object_status where id=:id", {UseEnum(value)});
}

// A type that cannot be read answers Virus, so the detection still reads as a threat when the
// database fails.
template <class Interface>
CorvaneAntiMalwareEngine::ThreatType::Enum InfectedObjectImpl<Interface>::ThreatType() {
    return static_cast<CorvaneAntiMalwareEngine::ThreatType::Enum>(
        Read<std::int32_t>("ThreatType", "select threat_type from infected_objects where id=:id", L"No threat type",
                           CorvaneAntiMalwareEngine::ThreatType::Virus));
}

template <class Interface>
void InfectedObjectImpl<Interface>::ThreatType(CorvaneAntiMalwareEngine::ThreatType::Enum value) {
    Write("ThreatType", "update infected_objects set threat_type=:threat_type where id=:id", {UseEnum(value)});
}

// Callers must be ready for an empty name, which is also the answer when the read fails.
template <class Interface>
std::wstring InfectedObjectImpl<Interface>::ThreatName() {
    return Read<std::wstring>("ThreatName", "select threat_name from infected_objects where id=:id", L"No threat name",
                              std::wstring());
}

template <class Interface>
void InfectedObjectImpl<Interface>::ThreatName(const std::wstring& value) {
    Write("ThreatName", "update infected_objects set threat_name=:threat_name where id=:id", {sqlitepp::use(value)});
}

// The column is not null with default 0, so an existing row has a number here; Unknown answers for
// a row or session that is gone.
template <class Interface>
NotJudgedReason::Enum InfectedObjectImpl<Interface>::NotJudged() {
    return static_cast<NotJudgedReason::Enum>(
        Read<std::int32_t>("NotJudged", "select not_judged_reason from infected_objects where id=:id", L"No reason",
                           NotJudgedReason::Unknown));
}

// Sets the reason alone and leaves object_status as it is, so a caller that wants both changed
// sets both.
template <class Interface>
void InfectedObjectImpl<Interface>::NotJudged(NotJudgedReason::Enum value) {
    Write("NotJudged", "update infected_objects set not_judged_reason=:not_judged_reason where id=:id",
          {UseEnum(value)});
}

// The one enum getter that checks its number. An empty text from ToString is the test, so a reason
// added to the enum needs its text there too, or it reads back as Unknown.
template <class Interface>
ActionFailedReason::Enum InfectedObjectImpl<Interface>::ActionFailed() {
    const std::int32_t reason =
        Read<std::int32_t>("ActionFailed", "select action_failed_reason from infected_objects where id=:id",
                           L"No reason", ActionFailedReason::Unknown);
    // A number no reason has reads as none known.
    return ActionFailedReason::ToString(static_cast<ActionFailedReason::Enum>(reason)).empty()
               ? ActionFailedReason::Unknown
               : static_cast<ActionFailedReason::Enum>(reason);
}

// Stores the number unchecked; the getter does the sorting out.
template <class Interface>
void InfectedObjectImpl<Interface>::ActionFailed(ActionFailedReason::Enum value) {
    Write("ActionFailed", "update infected_objects set action_failed_reason=:action_failed_reason where id=:id",
          {UseEnum(value)});
}

// None is the answer on failure, so a database error does not come back as an action that somebody
// chose.
template <class Interface>
CorvaneAntiMalwareEngine::ScanAction::Enum InfectedObjectImpl<Interface>::ScanAction() {
    return static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(
        Read<std::int32_t>("ScanAction", "select scan_action from infected_objects where id=:id", L"No scan action",
                           CorvaneAntiMalwareEngine::ScanAction::None));
}

// Changes this detection only and raises no signal, unlike the collection's NonProcessedAction,
// which sets the whole report's waiting detections and announces it.
template <class Interface>
void InfectedObjectImpl<Interface>::ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum value) {
    Write("ScanAction", "update infected_objects set scan_action=:scan_action where id=:id", {UseEnum(value)});
}

// One statement for the four columns, so a reader never meets half an identity.
template <class Interface>
FileIdentity InfectedObjectImpl<Interface>::Identity() {
    // Read takes a single column, so its steps (lock, session, statement, failure value) are
    // repeated here for four.
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        OBJECT_LOG("Identity", Logger::LevelError, L"No session");
        return FileIdentity();
    }
    try {
        std::int64_t device = 0;
        std::int64_t inode = 0;
        std::int32_t kind = 0;
        std::int64_t stamp = 0;
        sqlitepp::statement statement(*session);
        statement << "select object_device, object_inode, object_stamp_kind, object_stamp from infected_objects where "
                     "id=:id",
            sqlitepp::into(device), sqlitepp::into(inode), sqlitepp::into(kind), sqlitepp::into(stamp),
            sqlitepp::use(objectId_);
        if (!statement.exec()) {
            OBJECT_LOG("Identity", Logger::LevelError, L"No identity");
            return FileIdentity();
        }
        FileIdentity identity;
        // Undoes the cast made on writing: a device stored as -1 comes back as
        // 18446744073709551615.
        identity.Device = static_cast<std::uint64_t>(device);
        identity.Inode = static_cast<std::uint64_t>(inode);
        identity.Kind = static_cast<FileIdentity::StampKind>(kind);
        identity.Stamp = stamp;
        return identity;
    } catch (const std::exception& error) {
        OBJECT_LOG("Identity", Logger::LevelError, StringHelper::ToWide(error.what()));
        return FileIdentity();
    }
}

// 64-bit numbers are stored as their bit pattern, so the file keeps every bit and a reader gets the number back.
template <class Interface>
void InfectedObjectImpl<Interface>::Identity(const FileIdentity& value) {
    // An inode of 9223372036854775809 goes in as -9223372036854775807, the same 64 bits read as
    // signed. All four columns change in one update, so a refused write leaves the old identity
    // whole.
    Write(
        "Identity",
        "update infected_objects set object_device=:object_device, object_inode=:object_inode, "
        "object_stamp_kind=:object_stamp_kind, object_stamp=:object_stamp where id=:id",
        {sqlitepp::use(static_cast<std::int64_t>(value.Device)), sqlitepp::use(static_cast<std::int64_t>(value.Inode)),
         sqlitepp::use(static_cast<std::int32_t>(value.Kind)), sqlitepp::use(value.Stamp)});
}

// The template's bodies are in this .cpp, so the instantiation that other sources link against has
// to be made here. Another Interface would need a line of its own.
template class InfectedObjectImpl<IInfectedObject>;

}  // namespace Detail
}  // namespace CorvaneScannerHistory
