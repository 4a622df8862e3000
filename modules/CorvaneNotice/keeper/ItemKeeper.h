#pragma once

#include "DllHelper/DllObject.h"
#include "ItemRules.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "PlatformSoap/Soap.h"
#include "StateDatabase.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/scope_exit.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

// What the notice and the promotion modules share: both keep one item a web service announced (an identifier, a
// title, a short text and a link), remember which items were shown and dismissed, and ask their listeners to check
// again at a fixed period. Each module is a library of its own with its own interfaces; it fills a Kind with its
// names, texts, period, database file and web-service call, and its director forwards to an ItemKeeper<Kind>.
namespace CorvaneNotice {
namespace Detail {

// The three events of a module, behind its own signals interface `Interface` (whose connect operations carry the
// module's names). Item is the module's item interface.
template <class Interface, class Item>
class ItemSignals : public Interface {
  public:
    boost::signals2::signal<void(boost::intrusive_ptr<Item>)> available;
    boost::signals2::signal<void()> none;
    boost::signals2::signal<void()> recheck;
};

// Kind names, as static members:
//   Item, ItemImpl (the item interface and its plain implementation), Signals (an ItemSignals of the module);
//   Component (wide log component), Name (L"notice", L"promo": the log texts are made from it), Database (file
//   name in Options), Period (milliseconds between re-check signals), CreateSession (function name of the
//   database line), and Fetch(product, language, version, canceller) giving a shared pointer to a record with
//   Id, Title, Short and DetailUrl, empty when there is nothing to show or the call failed.
//
// Threads: the kernel's remote-call threads call every operation, several at once; CheckFor starts the check worker
// (at most one at a time, guarded by the busy flag, which the worker clears however it ends); the re-check thread
// runs from construction until Stop or destruction and only fires the re-check signal.
// Locks: itemMutex_ guards the current item, workerMutex_ the worker's thread object, the database its own steps;
// none is held while another is taken or while a signal fires. Stop cancels a web-service call in progress, so
// Join and the destructor do not wait for the service.
template <class Kind>
class ItemKeeper {
  public:
    typedef typename Kind::Item Item;

    explicit ItemKeeper(boost::shared_ptr<const TimeHelper::Clock> clock)
        : clock_(std::move(clock)),
          signals_(DllHelper::Create<typename Kind::Signals>()),
          canceller_(std::make_shared<Platform::Soap::Canceller>()) {
        try {
            database_.Prepare();
        } catch (const std::exception& error) {
            CORVANE_LOG_FUNCTION(Kind::Component, Kind::CreateSession, Logger::LevelError,
                                 StringHelper::ToWide(error.what()));
        }
        scheduler_ = boost::thread([this] { Recheck(); });
    }

    ~ItemKeeper() {
        Stop();
        Join();
    }

    ItemKeeper(const ItemKeeper&) = delete;
    ItemKeeper& operator=(const ItemKeeper&) = delete;

    const boost::intrusive_ptr<typename Kind::Signals>& Signals() const { return signals_; }

    // Starts a check on a thread of its own and returns at once; dropped while a check runs.
    void CheckFor(std::int32_t product, const std::string& language) {
        bool idle = false;
        if (!busy_.compare_exchange_strong(idle, true)) {
            CORVANE_LOG(Kind::Component, Logger::LevelInfo, Kind::Name << L" is busy");
            return;
        }
        try {
            boost::thread worker([this, product, language] { Check(product, language); });
            boost::lock_guard<boost::mutex> lock(workerMutex_);
            if (worker_.joinable()) worker_.join();  // an earlier worker that has already ended
            worker_ = std::move(worker);
        } catch (const std::exception& error) {
            // No worker to clear the flag: later checks must not be refused for ever.
            busy_.store(false);
            CORVANE_LOG(Kind::Component, Logger::LevelError,
                        L"couldn't start the check. " << StringHelper::ToWide(error.what()));
        }
    }

    boost::intrusive_ptr<Item> Current() {
        boost::lock_guard<boost::recursive_mutex> lock(itemMutex_);
        return current_;
    }

    void SetShowed() {
        if (const auto item = CurrentOrLog())
            Record(&StateDatabase::AddShown, item->Id(), " could not be marked shown");
    }

    bool GetShowed() {
        const auto item = CurrentOrLog();
        return item && database_.IsShown(item->Id());
    }

    void SetDismissed() {
        const auto item = CurrentOrLog();
        if (!item) return;
        // Only a dismissal that is stored takes the item away: one that is not would be back after the next start.
        Record(&StateDatabase::AddDismissed, item->Id(), " could not be dismissed");
        Replace(nullptr);
        signals_->none();
    }

    bool GetDismissed() {
        const auto item = CurrentOrLog();
        return item && database_.IsDismissed(item->Id());
    }

    void Stop() {
        if (scheduler_.joinable()) scheduler_.interrupt();
        canceller_->Cancel();
    }

    void Join() {
        if (scheduler_.joinable()) scheduler_.join();
        boost::lock_guard<boost::mutex> lock(workerMutex_);
        if (worker_.joinable()) worker_.join();
    }

    // Set while a check runs.
    bool Checking() const { return busy_.load(); }

  private:
    void Recheck() {
        try {
            for (;;) {
                clock_->Sleep(std::chrono::milliseconds(Kind::Period));
                boost::this_thread::interruption_point();
                signals_->recheck();
            }
        } catch (const boost::thread_interrupted&) {
        } catch (const std::exception& error) {
            CORVANE_LOG(Kind::Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        }
    }

    void Check(std::int32_t product, const std::string& language) {
        BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
        try {
            CORVANE_LOG(Kind::Component, Logger::LevelDebug, L"checking for " << Kind::Name);
            const auto result = Kind::Fetch(product, StringHelper::ToWide(language), ProductVersion(), canceller_);
            boost::intrusive_ptr<Item> item;
            if (!result || database_.IsDismissed(result->Id)) {
                CORVANE_LOG(Kind::Component, Logger::LevelDebug, L"no new " << Kind::Name << L" available");
            } else {
                CORVANE_LOG(Kind::Component, Logger::LevelDebug,
                            Kind::Name << L" available. id=" << LogSafe(result->Id));
                item = DllHelper::Create<typename Kind::ItemImpl>();
                item->Id(result->Id);
                item->Title(result->Title);
                item->Short(result->Short);
                item->DetailUrl(result->DetailUrl);
            }
            Replace(item);
            if (item)
                signals_->available(item);
            else
                signals_->none();
        } catch (const std::exception& error) {
            CORVANE_LOG(Kind::Component, Logger::LevelError,
                        L"the check failed. " << StringHelper::ToWide(error.what()));
        } catch (...) {
            CORVANE_LOG(Kind::Component, Logger::LevelError, L"the check failed.");
        }
    }

    boost::intrusive_ptr<Item> CurrentOrLog() {
        auto item = Current();
        if (!item) CORVANE_LOG(Kind::Component, Logger::LevelError, L"no current " << Kind::Name);
        return item;
    }

    // Stores the step for the item; a step the store refuses is logged and thrown, "<the item><what>: <reason>".
    void Record(void (StateDatabase::*step)(const std::wstring&), const std::wstring& id, const char* what) {
        try {
            (database_.*step)(id);
        } catch (const std::exception& error) {
            CORVANE_LOG(Kind::Component, Logger::LevelError, StringHelper::ToWide(error.what()));
            throw CorvaneCommon::StoreWriteFailed(std::string(Kind::Words) + what, error);
        }
    }

    void Replace(boost::intrusive_ptr<Item> item) {
        boost::lock_guard<boost::recursive_mutex> lock(itemMutex_);
        current_.swap(item);
    }

    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const boost::intrusive_ptr<typename Kind::Signals> signals_;
    const std::shared_ptr<Platform::Soap::Canceller> canceller_;
    StateDatabase database_{Kind::Database};
    std::atomic<bool> busy_{false};
    boost::mutex workerMutex_;
    boost::thread worker_;
    boost::recursive_mutex itemMutex_;
    boost::intrusive_ptr<Item> current_;
    boost::thread scheduler_;
};

}  // namespace Detail
}  // namespace CorvaneNotice
