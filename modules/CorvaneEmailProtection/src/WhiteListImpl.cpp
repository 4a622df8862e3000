/*
 * Keeps the safe senders in an SQLite table and answers lookups, paging and changes from it. An
 * operation that touches the table holds the recursive mutex and locks the weak session for the
 * length of its call. Reads go through ReadSession and give an empty answer when there is no
 * session or the list is closed, while changes go through Session and throw. A change raises its
 * signal after its statement has succeeded, still under the mutex. The constructor runs
 * CreateTable first, which decides whether the list is closed, and DetachSession must run before
 * the session is destroyed.
 */
#include "WhiteListImpl.h"

#include "DllHelper/DllObject.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "PlatformHelpers/CorvaneCommon/StoreRecords.h"
#include "StringHelper/StringHelper.h"
#include "WhiteListElementImpl.h"
#include "sqlitepp/sqlitepp.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace CorvaneEmailProtection {
namespace Detail {

namespace {

const char* const ExistsStatement = "SELECT id FROM white_list WHERE email=:email";

std::string WhiteListFunction(const char* operation) {
    return std::string("CorvaneEmailProtection::Detail::WhiteListImpl::") + operation;
}

void LogError(const char* operation, const std::exception& e) {
    CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction(operation), Logger::LevelError, StringHelper::ToWide(e.what()));
}

// Row ids are 64-bit: read them as such, never through a 32-bit value.
boost::intrusive_ptr<IWhiteListElement> MakeElement(std::int64_t id, const std::wstring& email,
                                                    const std::wstring& description, std::int64_t owner) {
    const auto element = DllHelper::Create<WhiteListElementImpl>();
    // SQLite hands row ids out as signed 64-bit values and the element keeps them unsigned. The
    // cast keeps the bits, so an id passed back later still names the same row.
    element->Id(static_cast<std::uint64_t>(id));
    // The column is wider than an owner, which is 32 bits in RemoveOwn and ListedByOthers.
    element->Owner(static_cast<std::uint32_t>(owner));
    element->Email(email);
    element->Description(description);
    return element;
}

}  // namespace

WhiteListImpl::WhiteListImpl(const boost::weak_ptr<sqlitepp::session>& session,
                             const boost::intrusive_ptr<SignalsImpl>& signals,
                             const boost::intrusive_ptr<IOptions>& options)
    : session_(session), signals_(signals), options_(options) {
    // No lock is needed here, as no other thread can reach the list before its constructor
    // returns.
    CreateTable();
}

WhiteListImpl::~WhiteListImpl() = default;

void WhiteListImpl::DetachSession() {
    // Waits for an Exists running on another thread, so its statement is not destroyed under it.
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    exists_.reset();
    // The weak session may still lock after this, so Exists must know to prepare a statement for
    // each call instead of keeping a new one.
    detached_ = true;
}

boost::shared_ptr<sqlitepp::session> WhiteListImpl::Session() const {
    // Tested before the session, so a list that could not be brought up to date reports that
    // reason even once the database is gone.
    if (!closed_.empty()) throw std::runtime_error("the safe list could not be stored: " + closed_);
    // The caller holds the shared pointer for its whole operation, so the session cannot close
    // between two of its statements.
    boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) throw std::runtime_error("the safe list could not be stored: e-mail protection's store is not open");
    return session;
}

boost::shared_ptr<sqlitepp::session> WhiteListImpl::ReadSession() const {
    // A null answer covers both a closed list and a database that is gone; the reads treat the two
    // alike.
    return closed_.empty() ? session_.lock() : nullptr;
}

// A list not brought up to date is not used as it is, for reads or changes: on the old table a sender's id could be
// given again, and a sender would have no owner.
void WhiteListImpl::CreateTable() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    // closed_ stays empty here, so a later change reports that the store is not open, not that the
    // list failed to be brought up to date.
    if (!session) return;
    // Turns a failure into a lasting state: once closed_ has text, ReadSession gives null and
    // Session throws that text with its prefix.
    const auto close = [this](const std::exception& e) {
        LogError("CreateTable", e);
        closed_ = "the safe list could not be brought up to date (" + CorvaneCommon::StoreFailureReason(e) +
                  "): it stays closed until the service's next start";
    };
    try {
        // IF NOT EXISTS leaves a table that is already there untouched, whatever its columns, so
        // the steps below look at what it really holds.
        session->exec(
            "CREATE TABLE IF NOT EXISTS white_list(\n\tid INTEGER PRIMARY KEY AUTOINCREMENT,\n\temail TEXT NOT "
            "NULL,\n\tdescription TEXT,\n\towner INTEGER\n)");
        // A list made before owners were kept gets the column; its rows have none and read as root's.
        std::int64_t owners = 0;
        sqlitepp::statement st(*session);
        // Gives 1 when the column is there and 0 when it is not. Adding it a second time would
        // fail and close the list.
        st << "SELECT COUNT(*) FROM pragma_table_info('white_list') WHERE name='owner'", sqlitepp::into(owners);
        st.exec();
        // Ends the read of the table's layout before ALTER TABLE changes that layout.
        st.finalize();
        // With no default the old rows hold NULL, which the queries turn into owner 0 through
        // IFNULL.
        if (owners == 0) session->exec("ALTER TABLE white_list ADD COLUMN owner INTEGER");
        // A program holds a sender's id to change or remove it: an id given once never names another user's
        // sender. A list made before is moved forward in place (the session is not shared yet).
        CorvaneCommon::GiveIdsOnce(*session, "white_list");
    } catch (const std::exception& e) {
        close(e);
    }
}

// Null stands for an unknown id, an unreachable store and a failed read alike; the log tells an
// unknown id from a failed read.
boost::intrusive_ptr<IWhiteListElement> WhiteListImpl::Query(std::uint64_t id) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Query"), Logger::LevelInfo, L"Query element id = " << id);
    const boost::shared_ptr<sqlitepp::session> session = ReadSession();
    if (!session) return nullptr;
    try {
        std::wstring email;
        std::wstring description;
        std::int64_t owner = 0;
        sqlitepp::statement st(*session);
        st << "SELECT email, description, IFNULL(owner, 0) FROM white_list WHERE id=:id", sqlitepp::into(email),
            sqlitepp::into(description), sqlitepp::into(owner), sqlitepp::use(id);
        // exec answers true when a row came back, and only then do the bound variables hold that
        // row's values.
        if (st.exec()) return MakeElement(static_cast<std::int64_t>(id), email, description, owner);
        CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Query"), Logger::LevelInfo,
                                     L"White list element with id = " << id << L" not found");
    } catch (const std::exception& e) {
        LogError("Query", e);
    }
    return nullptr;
}

// Appends to the caller's vector without clearing it. A failure part way leaves the entries read
// so far in place.
void WhiteListImpl::Query(std::uint64_t offset, std::uint64_t limit,
                          std::vector<boost::intrusive_ptr<IWhiteListElement>>& elements) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Query"), Logger::LevelInfo,
                                 L"Query all elements offset = " << offset << L" limit = " << limit);
    const boost::shared_ptr<sqlitepp::session> session = ReadSession();
    if (!session) return;
    try {
        std::int64_t id = 0;
        std::wstring email;
        std::wstring description;
        std::int64_t owner = 0;
        // Ordered, so that consecutive pages neither repeat nor skip an entry.
        sqlitepp::statement st(*session);
        // Offset 20 with limit 10 gives the 21st to the 30th entry by id; an offset past the end
        // adds nothing.
        st << "SELECT id, email, description, IFNULL(owner, 0) FROM white_list ORDER BY id LIMIT :limit OFFSET "
              ":offset",
            sqlitepp::into(id), sqlitepp::into(email), sqlitepp::into(description), sqlitepp::into(owner),
            sqlitepp::use(limit), sqlitepp::use(offset);
        while (st.exec()) elements.push_back(MakeElement(id, email, description, owner));
    } catch (const std::exception& e) {
        LogError("Query", e);
    }
}

// Zero means an empty list, a closed one or a failed read, so it is no proof that the list has no
// entries.
std::uint64_t WhiteListImpl::TotalCount() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = ReadSession();
    if (!session) return 0;
    try {
        std::uint64_t count = 0;
        sqlitepp::statement st(*session);
        st << "SELECT COUNT(*) FROM white_list", sqlitepp::into(count);
        if (st.exec()) return count;
    } catch (const std::exception& e) {
        LogError("TotalCount", e);
    }
    return 0;
}

boost::intrusive_ptr<IWhiteListElement> WhiteListImpl::CreateElement() {
    // The element is not in the table and has no row id until AddInternal stores it. No member is
    // touched, so no lock is taken.
    return DllHelper::Create<WhiteListElementImpl>();
}

// Tells whether the element's address is listed; its id, description and owner play no part.
bool WhiteListImpl::Exists(const boost::intrusive_ptr<IWhiteListElement>& element) {
    if (!element) return false;
    // The conversion needs no lock; the statement does.
    sqlitepp::use_binder email = sqlitepp::use(element->Email());
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = ReadSession();
    if (!session) return false;
    try {
        // Once detached, the statement is local and goes at the end of this block, so none is left
        // on the session between calls.
        if (detached_) {
            std::int64_t id = 0;
            sqlitepp::statement st(*session);
            st << ExistsStatement, sqlitepp::into(id), std::move(email);
            return st.exec();
        }
        if (!exists_) {
            // The list reaches one session only, so the statement stays valid until DetachSession.
            auto st = std::make_unique<sqlitepp::statement>(*session);
            *st << ExistsStatement, sqlitepp::into(existsId_);
            // Handed to the member only when fully set up: an exception before this leaves exists_
            // empty and the next call starts afresh.
            exists_ = std::move(st);
        }
        // Replaces the address bound for the message before. The output stays bound to existsId_,
        // which is a member because it must live as long as the statement; its value is not read,
        // only whether a row came back.
        exists_->clear_values(), std::move(email);
        const bool found = exists_->exec();
        // A run left open would hold the database's read lock until the next message.
        if (found) exists_->reset();
        // Without a row the run has already ended by itself.
        return found;
    } catch (const std::exception& e) {
        // A statement that failed is not used again; the next message prepares a new one.
        exists_.reset();
        LogError("Exists", e);
    }
    return false;
}

void WhiteListImpl::Add(const boost::intrusive_ptr<IWhiteListElement>& element) {
    // Held across the check and the insert, so two threads adding the same address cannot both
    // find it missing. Exists and AddInternal take the mutex again, which is why it must be
    // recursive.
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!element) return;
    // A listed address keeps its row as it is: adding it again with another description or owner
    // changes nothing and announces nothing.
    if (Exists(element)) {
        CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Add"), Logger::LevelInfo, L"Email already in white list");
        return;
    }
    // AddInternal has set the new id by now, so the signal names the stored row.
    if (AddInternal(element)) signals_->whiteListElementAdded(element->Id());
}

bool WhiteListImpl::AddInternal(const boost::intrusive_ptr<IWhiteListElement>& element) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    // Outside the try, so the reason Session gives reaches the caller unwrapped.
    const boost::shared_ptr<sqlitepp::session> session = Session();
    try {
        sqlitepp::statement insert(*session);
        insert << "INSERT INTO white_list (email, description, owner) VALUES(:email, :description, :owner)",
            sqlitepp::use(element->Email()), sqlitepp::use(element->Description()),
            sqlitepp::use(static_cast<std::int64_t>(element->Owner()));
        insert.exec();
        std::int64_t id = 0;
        sqlitepp::statement last(*session);
        // Answers for the latest insert on this connection, so it has to follow the insert
        // directly.
        last << "SELECT last_insert_rowid()", sqlitepp::into(id);
        last.exec();
        element->Id(static_cast<std::uint64_t>(id));
        CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("AddInternal"), Logger::LevelInfo, L"Added element id = " << id);
        return true;
    } catch (const std::exception& e) {
        LogError("AddInternal", e);
        throw CorvaneCommon::StoreWriteFailed("the safe list could not be stored", e);
    }
}

void WhiteListImpl::Update(const boost::intrusive_ptr<IWhiteListElement>& element) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!element) return;
    CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Update"), Logger::LevelInfo,
                                 L"Update element id = " << element->Id());
    const boost::shared_ptr<sqlitepp::session> session = Session();
    try {
        sqlitepp::statement st(*session);
        // The owner is left out, so editing a sender does not change who listed it.
        st << "UPDATE white_list SET email=:email, description=:description WHERE id=:id",
            sqlitepp::use(element->Email()), sqlitepp::use(element->Description()), sqlitepp::use(element->Id());
        st.exec();
    } catch (const std::exception& e) {
        LogError("Update", e);
        throw CorvaneCommon::StoreWriteFailed("the safe list could not be stored", e);
    }
    signals_->whiteListElementUpdated(element->Id());
}

// A null owner means no filter: rows go whoever listed them.
void WhiteListImpl::Remove(const std::vector<std::uint64_t>& ids) { RemoveWhere(ids, nullptr); }

void WhiteListImpl::RemoveOwn(const std::vector<std::uint64_t>& ids, std::uint32_t owner) {
    // A local of the column's width, whose address stays valid for the whole call.
    const std::int64_t listedBy = owner;
    RemoveWhere(ids, &listedBy);
}

void WhiteListImpl::RemoveWhere(const std::vector<std::uint64_t>& ids, const std::int64_t* owner) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Remove"), Logger::LevelInfo,
                                 L"Remove elements count = " << ids.size());
    // Comes before Session, so an empty request succeeds even with no store open.
    if (ids.empty()) return;
    const boost::shared_ptr<sqlitepp::session> session = Session();
    std::vector<std::uint64_t> removed;
    try {
        // One statement over the whole list, whatever its length.
        std::uint64_t id = 0;
        // RETURNING reports the rows really deleted. With ids 3, 5 and 9 where 5 is another
        // user's, RemoveOwn deletes 3 and 9 and the signal carries just those two.
        sqlitepp::statement st(*session);
        if (owner)
            st << "DELETE FROM white_list WHERE id IN (SELECT value FROM json_each(:ids)) AND IFNULL(owner, 0)=:owner "
                  "RETURNING id",
                sqlitepp::into(id), sqlitepp::use_set(ids), sqlitepp::use(*owner);
        else
            st << "DELETE FROM white_list WHERE id IN (SELECT value FROM json_each(:ids)) RETURNING id",
                sqlitepp::into(id), sqlitepp::use_set(ids);
        while (st.exec()) removed.push_back(id);
    } catch (const std::exception& e) {
        LogError("Remove", e);
        throw CorvaneCommon::StoreWriteFailed("the senders could not be removed from the safe list", e);
    }
    // SQLite does not promise an order for RETURNING, so the ids are sorted before they are
    // announced.
    std::sort(removed.begin(), removed.end());
    CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Remove"), Logger::LevelInfo,
                                 L"Removed elements count = " << removed.size());
    if (!removed.empty()) signals_->whiteListElementsRemoved(removed);
}

// A row without an owner counts as owner 0's: asked for owner 1000 it is another's, asked for
// owner 0 it is not.
bool WhiteListImpl::ListedByOthers(const std::vector<std::uint64_t>& ids, std::uint32_t owner) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = ReadSession();
    if (!session || ids.empty()) return false;
    try {
        std::int32_t found = 0;
        sqlitepp::statement st(*session);
        st << "SELECT 1 FROM white_list WHERE id IN (SELECT value FROM json_each(:ids)) AND IFNULL(owner, 0)<>:owner "
              "LIMIT 1",
            sqlitepp::into(found), sqlitepp::use_set(ids), sqlitepp::use(static_cast<std::int64_t>(owner));
        const bool listed = st.exec();
        // One row settles the answer, so the run is closed here and does not hold its read open.
        st.reset();
        return listed;
    } catch (const std::exception& e) {
        LogError("ListedByOthers", e);
    }
    return false;
}

void WhiteListImpl::Clear() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    CORVANE_EMAIL_PROTECTION_LOG(WhiteListFunction("Clear"), Logger::LevelInfo, L"Clear white list");
    const boost::shared_ptr<sqlitepp::session> session = Session();
    try {
        // Removes the rows of every owner. The ids do not start again afterwards, as AUTOINCREMENT
        // keeps its counter when rows are deleted.
        session->exec("DELETE FROM white_list");
    } catch (const std::exception& e) {
        LogError("Clear", e);
        throw CorvaneCommon::StoreWriteFailed("the safe list could not be cleared", e);
    }
    // Raised even when the list was already empty.
    signals_->whiteListCleared();
}

}  // namespace Detail
}  // namespace CorvaneEmailProtection
