/*
 * Builds a real notification center over fake modules, so that a test decides when a module
 * signals and what it answers. A test fills modules_, calls MakeCenter, raises a fake's public
 * signal or calls Action, and then checks the notification, the changed_ counter and the stored
 * rows. The signals run their handlers on the calling thread before the raise returns. Rows and
 * WriteRow open the center's database in sessions of their own, so they work on what is on disk
 * and not on the center's memory. The clock and the counter belong to the fixture and live on when
 * MakeCenter replaces the center.
 */
#pragma once

// The notification center over a module set of the test's choosing: fakes of the modules it listens to, a clock the
// test moves, and the decisions' database in the test's own data folder.

#include "CorvaneApplicationUpdater/IDirector.h"
#include "CorvaneNotice/IDirector.h"
#include "CorvanePromo/IDirector.h"
#include "CorvaneRealTimeProtection/IDirector.h"
#include "CorvaneScanner/IDirector.h"
#include "CorvaneTestSupport/TestClock.h"
#include "CorvaneTime/IDirector.h"
#include "Notifications/NotificationCenter.h"
#include "service/CorvaneServiceKernel/tests/scanning/FakeRealTimeProtection.h"
#include "service/CorvaneServiceKernel/tests/scanning/ProtectionFakes.h"
#include "service/CorvaneServiceKernel/tests/scanning/ScanningTestSupport.h"

#include <sqlitepp/sqlitepp.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace NotificationTests {

namespace Kernel = CorvaneServiceKernel;
using Kernel::NotificationAction;
using Kernel::NotificationType;
using ScanningTests::FakeRealTimeProtection;

// Takes the ISO basic form, with or without a fraction, such as 20160725T134501.250000. TestClock
// treats the result as universal time.
inline boost::posix_time::ptime Time(const std::string& iso) { return boost::posix_time::from_iso_string(iso); }

// A clock that stands still until the test moves it.
class TestClock : public CorvaneTestSupport::TestClock {
  public:
    explicit TestClock(boost::posix_time::ptime now) : now_(now) {}
    // The lock lets a test move the clock while another thread reads it.
    WallTime Now() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return TimeHelper::FromUniversalTime(now_);
    }
    // Returns at once and does not move the time, so code that sleeps until some moment would spin
    // until the test calls Set.
    void Sleep(std::chrono::milliseconds) const override {}
    // The new time may be earlier than the old one; the postponement test sets the clock back.
    void Set(boost::posix_time::ptime now) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ = now;
    }

  private:
    mutable std::mutex mutex_;
    boost::posix_time::ptime now_;
};

// Records what Start was given and does nothing else. Its signals and options are null, so it
// suits code that does no more than start a scan.
class FakeScannerObject : public CorvaneScanner::IScanner {
  public:
    void Stop() override {}
    void Join() override {}
    boost::intrusive_ptr<CorvaneScanner::IScannerSignals> ScannerSignals() override { return nullptr; }
    boost::intrusive_ptr<CorvaneScanner::IOptions> Options(CorvaneCommon::ScanType::Enum) override { return nullptr; }
    void Start(CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type, std::uint32_t pid) override {
        std::lock_guard<std::mutex> lock(mutex);
        // The enumerations are written as their numbers, giving mode, type and process id, for
        // example "0 0 4711".
        starts.push_back(std::to_string(mode) + " " + std::to_string(type) + " " + std::to_string(pid));
    }
    void Pause() override {}
    void Resume() override {}
    void Reset() override {}
    std::mutex mutex;
    std::vector<std::string> starts;
};

// The scanner as the notifications see it: its definitions, their age and its out-of-date signal.
class FakeScannerDirector : public CorvaneScanner::IDirector {
  public:
    // Handlers connect straight to the public signal, so a test raises it with outOfDate().
    boost::signals2::connection ConnectDefinitionsOutOfDate(const boost::function<void()>& handler) override {
        return outOfDate.connect(handler);
    }
    void Reset() override {}
    void StartVersionCheck() override {}
    bool IsUpToDate() override { return upToDate; }
    boost::intrusive_ptr<CorvaneScanner::IScanner> Scanner() override { return scanner; }
    boost::intrusive_ptr<CorvaneScanner::ICleaner> Cleaner() override { return nullptr; }
    // The number is fixed at 1; a test expresses missing definitions by clearing release.
    void DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime) override {
        number = 1;
        releaseTime = release;
    }
    CorvaneScanner::State::Enum CurrentState() override { return CorvaneScanner::State::Idle; }

    // Raising this does not touch upToDate, and changing upToDate raises nothing. A test sets the
    // two separately, which lets it finish an update that did not bring the definitions up to
    // date.
    boost::signals2::signal<void()> outOfDate;
    std::atomic<bool> upToDate{true};
    std::wstring release = L"20240505T080000";
    // Made once with the director, so the object whose Start is called is the one whose starts the
    // test reads.
    const boost::intrusive_ptr<FakeScannerObject> scanner = DllHelper::Create<FakeScannerObject>();
};

class FakeUpdaterSignals : public CorvaneApplicationUpdater::ISignals {
  public:
    boost::signals2::connection NewVersionAvailable(
        const boost::function<NewVersionAvailableSignature>& handler) override {
        return newVersion.connect(handler);
    }
    boost::signals2::signal<NewVersionAvailableSignature> newVersion;
};

class FakeApplicationUpdater : public CorvaneApplicationUpdater::IDirector {
  public:
    boost::intrusive_ptr<CorvaneApplicationUpdater::ISignals> Signals() override { return signals; }
    void CheckForNewVersion() override {}
    void Stop() override {}
    void Join() override {}
    void StopScheduler() override {}
    void JoinScheduler() override {}
    // Leaves both output arguments as the caller passed them.
    void UpdateInfo(boost::intrusive_ptr<CorvaneApplicationUpdater::IComponents>&, std::wstring&) override {}
    bool ForceUpdate() override { return false; }
    bool LastCheckCompleted() override { return true; }
    // The first argument is null, so a handler must not depend on it to notice the announcement.
    void Announce() { signals->newVersion(nullptr, L"https://update.example/", false); }
    const boost::intrusive_ptr<FakeUpdaterSignals> signals = DllHelper::Create<FakeUpdaterSignals>();
};

class FakeTimeSignals : public CorvaneTime::ISignals {
  public:
    boost::signals2::connection NewDay(const boost::function<void()>& handler) override {
        return newDay.connect(handler);
    }
    boost::signals2::signal<void()> newDay;
};

// Moving TestClock over midnight does not raise newDay; a test that needs the day to turn has to
// do both.
class FakeTime : public CorvaneTime::IDirector {
  public:
    boost::intrusive_ptr<CorvaneTime::ISignals> Signals() override { return signals; }
    void Stop() override {}
    void Join() override {}
    const boost::intrusive_ptr<FakeTimeSignals> signals = DllHelper::Create<FakeTimeSignals>();
};

// Raising available and none is independent of what FakePromo returns, so neither changes the
// answers of its getters.
class FakePromoSignals : public CorvanePromo::ISignals {
  public:
    boost::signals2::connection PromoAvailable(
        const boost::function<void(boost::intrusive_ptr<CorvanePromo::IPromo>)>& handler) override {
        return available.connect(handler);
    }
    boost::signals2::connection NoPromoAvailable(const boost::function<void()>& handler) override {
        return none.connect(handler);
    }
    boost::signals2::connection CheckForPromoByScheduler(const boost::function<void()>& handler) override {
        return recheck.connect(handler);
    }
    boost::signals2::signal<void(boost::intrusive_ptr<CorvanePromo::IPromo>)> available;
    boost::signals2::signal<void()> none;
    boost::signals2::signal<void()> recheck;
};

class FakePromo : public CorvanePromo::IDirector {
  public:
    boost::intrusive_ptr<CorvanePromo::ISignals> Signals() override { return signals; }
    void CheckForPromo(std::int32_t, const std::string&) override {}
    // Stays null even after available was raised, so a notification has to remember the signal
    // instead of asking for the current promotion.
    boost::intrusive_ptr<CorvanePromo::IPromo> CurrentPromo() override { return nullptr; }
    // The user's dismissal ends up here instead of in the decisions' database. Raising a signal
    // does not reset it; a test would have to set the field back.
    void SetCurrentPromoDismissed() override { dismissed = true; }
    bool GetCurrentPromoDismissed() override { return dismissed; }
    void SetCurrentPromoShowed() override {}
    bool GetCurrentPromoShowed() override { return false; }
    void Stop() override {}
    void Join() override {}
    const boost::intrusive_ptr<FakePromoSignals> signals = DllHelper::Create<FakePromoSignals>();
    std::atomic<bool> dismissed{false};
};

// Mirrors the promotion's signals with the notice's own types, so raising one module's signal
// cannot reach the other's handlers.
class FakeNoticeSignals : public CorvaneNotice::ISignals {
  public:
    boost::signals2::connection NoticeAvailable(
        const boost::function<void(boost::intrusive_ptr<CorvaneNotice::INotice>)>& handler) override {
        return available.connect(handler);
    }
    boost::signals2::connection NoNoticeAvailable(const boost::function<void()>& handler) override {
        return none.connect(handler);
    }
    boost::signals2::connection CheckForNoticeByScheduler(const boost::function<void()>& handler) override {
        return recheck.connect(handler);
    }
    boost::signals2::signal<void(boost::intrusive_ptr<CorvaneNotice::INotice>)> available;
    boost::signals2::signal<void()> none;
    boost::signals2::signal<void()> recheck;
};

// Keeps its own dismissed flag, which lets a test dismiss a promotion and see that the notice
// stayed as it was.
class FakeNotice : public CorvaneNotice::IDirector {
  public:
    boost::intrusive_ptr<CorvaneNotice::ISignals> Signals() override { return signals; }
    void CheckForNotice(std::int32_t, const std::string&) override {}
    boost::intrusive_ptr<CorvaneNotice::INotice> CurrentNotice() override { return nullptr; }
    void SetCurrentNoticeDismissed() override { dismissed = true; }
    bool GetCurrentNoticeDismissed() override { return dismissed; }
    void SetCurrentNoticeShowed() override {}
    bool GetCurrentNoticeShowed() override { return false; }
    void Stop() override {}
    void Join() override {}
    const boost::intrusive_ptr<FakeNoticeSignals> signals = DllHelper::Create<FakeNoticeSignals>();
    std::atomic<bool> dismissed{false};
};

// A center on the fixture's module set and clock, counting its Changed raises.
class NotificationFixture : public ScanningTests::ScanningFixture {
  protected:
    // The body runs before the members are destroyed, so the center goes while the clock, the
    // counter and the base fixture's modules still exist.
    ~NotificationFixture() override { center_.reset(); }

    boost::shared_ptr<Kernel::NotificationCenter> MakeCenter() {
        // The old center is let go before the new one is made. A plain assignment would create the
        // new one first, and both would then listen to the same modules and use the same database
        // for a while.
        changedConnection_.disconnect();
        center_.reset();
        center_ = Kernel::NotificationCenter::Create(modules_, testClock_);
        // Connected after Create, so raises made during construction are not counted. The counter
        // is not set back, so after a second MakeCenter it goes on from the old total.
        changedConnection_ = center_->GetSignals()->Changed([this] { ++changed_; });
        return center_;
    }

    // Needs a center, so MakeCenter comes first. After another MakeCenter, call this again instead
    // of keeping the old pointer.
    boost::shared_ptr<Kernel::INotification> Get(NotificationType::Enum type) { return center_->Notification(type); }

    // Every row of the decisions' database, as "type action time".
    std::vector<std::string> Rows() {
        // The table must exist by now, made by a center or by WriteRow.
        sqlitepp::session session(Kernel::NotificationCenter::DatabasePath().string());
        sqlitepp::statement statement(session);
        std::int32_t type = 0, action = 0;
        std::string time;
        // The three variables are bound once and filled again by each exec that finds a row, which
        // gives strings such as "1 2 20160725T134501.250000". Sorting by type keeps the expected
        // lists stable and makes the last entry the highest kind.
        statement << "select type, action, time from notifications order by type", sqlitepp::into(type),
            sqlitepp::into(action), sqlitepp::into(time);
        std::vector<std::string> rows;
        while (statement.exec()) rows.push_back(std::to_string(type) + " " + std::to_string(action) + " " + time);
        return rows;
    }

    // Plain integers and free text let a test store values that the center itself would not write.
    // Call it before MakeCenter, as the center loads the rows when it is made.
    void WriteRow(std::int32_t type, std::int32_t action, const std::wstring& time) {
        const auto path = Kernel::NotificationCenter::DatabasePath();
        // No center has run yet, so the folder may not exist.
        boost::filesystem::create_directories(path.parent_path());
        sqlitepp::session session(path.string());
        // The center opens this same table afterwards, so the names and columns must agree with
        // its own.
        session.exec("create table if not exists notifications(type integer primary key, action integer, time text)");
        sqlitepp::statement statement(session);
        // The type is the primary key, so a second call for the same kind replaces its row.
        statement << "insert or replace into notifications(type, action, time) values(:type, :action, :time)",
            sqlitepp::use(type), sqlitepp::use(action), sqlitepp::use(time);
        statement.exec();
    }

    // The quarter second in the starting time makes the fraction visible in stored moments, so a
    // loss of precision would show in the rows.
    const boost::shared_ptr<TestClock> testClock_ = boost::make_shared<TestClock>(Time("20160725T134501.250000"));
    boost::shared_ptr<Kernel::NotificationCenter> center_;
    // Declared after center_, so it is disconnected before that pointer is destroyed.
    boost::signals2::scoped_connection changedConnection_;
    // Atomic because Changed may be raised on a thread other than the test's.
    std::atomic<int> changed_{0};
};

}  // namespace NotificationTests
