#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>
#include <string>

namespace CorvaneScanner {

// The age check of the anti-malware definitions: answers whether they are at most 72 whole hours old and, once
// started, checks every hour on a thread of its own and raises the out-of-date signal while they are too old.
// The check thread is started by StartVersionCheck and interrupted and joined by the destructor; its signal's
// slots run on it. up_to_date_ is the only state shared with callers, an atomic word.
class Database {
  public:
    // The engine director may be empty: the definitions then count as out of date.
    Database(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine,
             boost::shared_ptr<const TimeHelper::Clock> clock);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Definitions older than this many whole hours are out of date.
    static constexpr std::int64_t MaximumAgeHours = 72;

    boost::signals2::connection ConnectOutOfDate(const boost::function<void()>& slot);
    // A second call while the thread runs changes nothing.
    void StartVersionCheck();
    void DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime);
    bool IsUpToDate();
    bool IsUpToDateInternal();

  private:
    struct Information {
        std::uint32_t number = 0;
        boost::posix_time::ptime releaseTime;  // not-a-date-time when the engine has no scanner
    };
    Information ReadInformation();
    void RunVersionCheck();

    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine_;
    boost::shared_ptr<const TimeHelper::Clock> clock_;
    boost::signals2::signal<void()> outOfDate_;
    std::atomic<std::int32_t> upToDate_{1};
    boost::mutex threadMutex_;  // guards thread_ against a second start
    boost::thread thread_;
};

}  // namespace CorvaneScanner
