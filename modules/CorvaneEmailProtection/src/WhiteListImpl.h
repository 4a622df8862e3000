#pragma once

#include "CorvaneEmailProtection/IOptions.h"
#include "CorvaneEmailProtection/IWhiteList.h"
#include "SignalsImpl.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sqlitepp {
class session;
class statement;
}  // namespace sqlitepp

namespace CorvaneEmailProtection {
namespace Detail {

// The senders whose mail is never judged as spam, in the table white_list of the module's database, reached
// weakly: once the director has let the database go, every operation answers its default.
//
// Threads: the kernel's remote-call threads and the proxy's callback threads (Exists). One recursive lock
// serialises every operation but CreateElement, and is held while the signal is raised: a slot may call the list
// again on its thread but must not wait for another thread that needs it. Exists, which runs for every message,
// keeps its statement prepared (guarded by that lock) and holds the lock only while the statement runs.
//
// No line of its log carries an address (the log goes into support reports): entries are named by their row id.
class WhiteListImpl : public IWhiteList {
  public:
    // Creates the table; a failure is logged and the list is made all the same.
    WhiteListImpl(const boost::weak_ptr<sqlitepp::session>& session, const boost::intrusive_ptr<SignalsImpl>& signals,
                  const boost::intrusive_ptr<IOptions>& options);
    ~WhiteListImpl() override;

    boost::intrusive_ptr<IWhiteListElement> Query(std::uint64_t id) override;
    void Query(std::uint64_t offset, std::uint64_t limit,
               std::vector<boost::intrusive_ptr<IWhiteListElement>>& elements) override;
    std::uint64_t TotalCount() override;
    boost::intrusive_ptr<IWhiteListElement> CreateElement() override;
    void Add(const boost::intrusive_ptr<IWhiteListElement>& element) override;
    void Update(const boost::intrusive_ptr<IWhiteListElement>& element) override;
    void Remove(const std::vector<std::uint64_t>& ids) override;
    bool Exists(const boost::intrusive_ptr<IWhiteListElement>& element) override;
    void Clear() override;
    bool ListedByOthers(const std::vector<std::uint64_t>& ids, std::uint32_t owner) override;
    void RemoveOwn(const std::vector<std::uint64_t>& ids, std::uint32_t owner) override;

    // Drops the kept statement and keeps none from now on: the owner of the session calls it before letting the
    // session go, as every statement of a session must go before the session does.
    void DetachSession();

  private:
    // Stores the element and gives it its new id; throws CorvaneCommon::StoreWriteFailed when it cannot be stored.
    bool AddInternal(const boost::intrusive_ptr<IWhiteListElement>& element);
    void RemoveWhere(const std::vector<std::uint64_t>& ids, const std::int64_t* owner);
    void CreateTable();
    // The session a change is written through; without one (the store could not be opened, or the module is going
    // away) the change throws rather than be taken for made.
    boost::shared_ptr<sqlitepp::session> Session() const;
    // The session the reads take: none while the list is kept closed.
    boost::shared_ptr<sqlitepp::session> ReadSession() const;

    boost::weak_ptr<sqlitepp::session> session_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    boost::intrusive_ptr<IOptions> options_;
    boost::recursive_mutex mutex_;
    // Exists' statement, prepared on first use (guarded by mutex_).
    std::unique_ptr<sqlitepp::statement> exists_;
    std::int64_t existsId_ = 0;
    bool detached_ = false;
    // Why the list is kept closed (its opening could not bring it up to date), written by the constructor alone; the
    // reads then find nothing and the changes are refused with it.
    std::string closed_;
};

}  // namespace Detail
}  // namespace CorvaneEmailProtection
