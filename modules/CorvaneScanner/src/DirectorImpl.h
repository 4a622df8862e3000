#pragma once

#include "CleanerImpl.h"
#include "CorvaneScanner/IDirector.h"
#include "CorvaneScanner/IParameters.h"
#include "Database.h"
#include "ScannerImpl.h"
#include "TimeHelper/Clock.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace CorvaneScanner {
namespace Detail {

// The scanner module's root object. It owns the scanner, the cleaner and the definitions age check, and keeps the
// module's state from its own handlers on their signals, connected before anyone else can connect; the handlers
// run on whichever thread raises the signal and write the state by atomic exchange. Nothing else changes after
// construction.
template <class Interface>
class DirectorImpl : public Interface {
  public:
    // Throws ExceptionHelper::Exception (a boost exception, which the kernel answers by leaving the module out)
    // when the anti-malware engine ("No antimalware engine") or the scan history ("No history") is missing.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    ~DirectorImpl() override;

    boost::signals2::connection ConnectDefinitionsOutOfDate(const boost::function<void()>& handler) override;
    void Reset() override;
    void StartVersionCheck() override;
    bool IsUpToDate() override;
    boost::intrusive_ptr<IScanner> Scanner() override;
    boost::intrusive_ptr<ICleaner> Cleaner() override;
    void DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime) override;
    State::Enum CurrentState() override;
    State::Enum CurrentStateFor(std::uint32_t user, bool administrator) override;
    std::vector<std::uint64_t> WaitingReportsOf(std::uint32_t user) override;

    // The module's own objects, for its tests.
    const boost::intrusive_ptr<ScannerImpl<IScanner>>& ScannerForTesting() const { return scanner_; }
    const boost::intrusive_ptr<CleanerImpl<ICleaner>>& CleanerForTesting() const { return cleaner_; }

  private:
    void Init();
    void ValidateParameters();
    // Closes the reports a scan or clean cut short by a crash left locked (and so hidden).
    void CloseReportsLeftOpen();
    static std::uint64_t RecordedFiles(CorvaneScannerHistory::IReport& report);
    // Whether the report holds detections nobody has acted on.
    bool ThreatsWaitIn(std::uint64_t reportId);
    // After a scan's end: the report waits, as its scan's owner's, when it holds such detections.
    void ScanEnded(std::uint64_t reportId);
    // After a clean's end: the report waits while it still holds such detections.
    void CleanEnded(std::uint64_t reportId);
    // The waiting reports whose threats are still there (the others are forgotten), newest last.
    std::map<std::uint64_t, std::uint32_t> Waiting();
    // The state once no scan or clean runs: ThreatsPending while any report waits, else Idle.
    State::Enum StateAtRest();
    void SetState(State::Enum state) { state_.exchange(state); }

    // Declaration order is destruction order reversed: the connections go first, then the age check, the cleaner
    // and the scanner (each stops and joins its run, whose signals may still reach the state), the state and the
    // parameters.
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    std::atomic<std::int32_t> state_{State::Idle};
    // The reports whose threats wait, by id, with the user whose scan made each (ServiceOwner: the scheduler's).
    // Kept from the scans of this run of the service: after a restart nothing waits.
    std::mutex waitingMutex_;
    std::map<std::uint64_t, std::uint32_t> waiting_;
    boost::intrusive_ptr<ScannerImpl<IScanner>> scanner_;
    boost::intrusive_ptr<CleanerImpl<ICleaner>> cleaner_;
    std::unique_ptr<Database> database_;
    std::array<boost::signals2::scoped_connection, 13> connections_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
