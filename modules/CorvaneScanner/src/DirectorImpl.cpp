#include "DirectorImpl.h"

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/IReports.h"
#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>

#include <set>

namespace CorvaneScanner {
namespace Detail {

template <class Interface>
DirectorImpl<Interface>::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                                      boost::shared_ptr<const TimeHelper::Clock> clock)
    : parameters_(std::move(parameters)),
      clock_(std::move(clock)),
      database_(std::make_unique<Database>(parameters_ ? parameters_->AntiMalwareEngine() : nullptr, clock_)) {
    Init();
}

template <class Interface>
DirectorImpl<Interface>::~DirectorImpl() {
    // The last connected goes first.
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it) it->disconnect();
}

template <class Interface>
void DirectorImpl<Interface>::ValidateParameters() {
    if (!parameters_ || !parameters_->AntiMalwareEngine())
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No antimalware engine"));
    if (!parameters_->ScannerHistory()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No history"));
}

template <class Interface>
void DirectorImpl<Interface>::Init() {
    try {
        ValidateParameters();
        CloseReportsLeftOpen();
        scanner_ = DllHelper::Create<ScannerImpl<IScanner>>(parameters_, clock_);
        cleaner_ = DllHelper::Create<CleanerImpl<ICleaner>>(parameters_, clock_);

        const auto scannerSignals = scanner_->ScannerSignals();
        const auto cleanerSignals = cleaner_->CleanerSignals();
        std::size_t i = 0;
        connections_[i++] = scannerSignals->ScanStarted(
            [this](CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum) { SetState(State::Scanning); });
        connections_[i++] = scannerSignals->ScanPaused([this] { SetState(State::ScanPaused); });
        connections_[i++] = scannerSignals->ScanResumed([this] { SetState(State::Scanning); });
        connections_[i++] = scannerSignals->ScanStopped([this](std::uint64_t id) { ScanEnded(id); });
        connections_[i++] = scannerSignals->ScanDone([this](std::uint64_t id) { ScanEnded(id); });
        connections_[i++] =
            scannerSignals->ScanFailed([this](std::uint64_t, const std::wstring&) { SetState(StateAtRest()); });
        connections_[i++] = scannerSignals->ScanReseted([this] { SetState(StateAtRest()); });
        connections_[i++] = cleanerSignals->CleanStarted([this] { SetState(State::Cleaning); });
        connections_[i++] = cleanerSignals->CleanPaused([this] { SetState(State::CleanPaused); });
        connections_[i++] = cleanerSignals->CleanResumed([this] { SetState(State::Cleaning); });
        // After a clean the report waits on only while something infected is left in it.
        connections_[i++] = cleanerSignals->CleanStopped([this](std::uint64_t id) { CleanEnded(id); });
        connections_[i++] = cleanerSignals->CleanDone([this](std::uint64_t id) { CleanEnded(id); });
        connections_[i++] = cleanerSignals->CleanFailed([this] { SetState(StateAtRest()); });
    } catch (const boost::exception&) {
        throw ::boost::enable_current_exception(
            ::boost::enable_error_info(ExceptionHelper::Exception(boost::current_exception_diagnostic_information())))
            << ::boost::throw_function("CorvaneScanner::Detail::DirectorImpl<struct CorvaneScanner::IDirector>::Init")
            << ::boost::throw_file(__FILE__) << ::boost::throw_line(__LINE__);
    }
}

// No scan or clean of this module runs yet, so every locked report was left by one that a crash (or a kill) cut
// short. Locked, it would never be listed again and its detections could be reached only by guessing its id. It is
// closed as a stopped scan's report is: an unfinished scan gets its start time as its end time (how long it ran is
// not known) and the stopped mark; a clean cut short has its end time already. Then it is unlocked.
// The files a report's objects were found in, each once: an archive's members name the archive. A record the crash
// cut short after its row was made names none.
template <class Interface>
std::uint64_t DirectorImpl<Interface>::RecordedFiles(CorvaneScannerHistory::IReport& report) {
    const auto objects = report.InfectedObjects();
    if (!objects) return 0;
    CorvaneScannerHistory::IInfectedObjects::Objects rows;
    objects->QueryTotal(0, objects->TotalCount(), rows);
    std::set<std::wstring> files;
    for (const auto& row : rows)
        if (row && !row->ObjectPath().empty()) files.insert(row->ObjectPath());
    return files.size();
}

template <class Interface>
void DirectorImpl<Interface>::CloseReportsLeftOpen() {
    try {
        const auto reports = parameters_->ScannerHistory()->Reports();
        if (!reports) return;
        std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> open;
        reports->QueryLocked(open);
        for (const auto& report : open) {
            if (report->EndTime().empty()) {
                const std::wstring start = report->StartTime();
                report->EndTime(start.empty() ? StringHelper::ToWide(StringHelper::ToIsoBasicText(
                                                    TimeHelper::ToUniversalTime(clock_->Now())))
                                              : start);
                report->ScanStopped();
                // The service went down under it: nobody stopped it, it ended early.
                report->End(CorvaneScannerHistory::ScanEnd::EndedEarly);
                // The run wrote its count as it went; the files it recorded were scanned whatever the count
                // last written says.
                const std::uint64_t recorded = RecordedFiles(*report);
                if (recorded > report->FilesScanned()) report->FilesScanned(recorded);
            }
            report->Locked(false);
            CORVANE_SCANNER_LOG(DirectorFunction, "CloseReportsLeftOpen", Logger::LevelWarning,
                                L"Report left open closed. Id: " << report->Id());
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(DirectorFunction, "CloseReportsLeftOpen", Logger::LevelError,
                            StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

template <class Interface>
bool DirectorImpl<Interface>::ThreatsWaitIn(std::uint64_t reportId) {
    const auto history = parameters_->ScannerHistory();
    const auto reports = history ? history->Reports() : nullptr;
    const auto report = reports ? reports->Find(reportId) : nullptr;
    const auto infectedObjects = report ? report->InfectedObjects() : nullptr;
    return infectedObjects && infectedObjects->NonProcessedCount() > 0;
}

template <class Interface>
void DirectorImpl<Interface>::ScanEnded(std::uint64_t reportId) {
    if (ThreatsWaitIn(reportId)) {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        waiting_[reportId] = scanner_->Owner();
    }
    SetState(StateAtRest());
}

// A report made before this start of the service (not known to wait) that still holds threats after its clean waits
// from now on, as the one's who cleaned it.
template <class Interface>
void DirectorImpl<Interface>::CleanEnded(std::uint64_t reportId) {
    if (ThreatsWaitIn(reportId)) {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        waiting_.emplace(reportId, cleaner_->Owner());
    }
    SetState(StateAtRest());
}

template <class Interface>
std::map<std::uint64_t, std::uint32_t> DirectorImpl<Interface>::Waiting() {
    std::map<std::uint64_t, std::uint32_t> waiting;
    {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        waiting = waiting_;
    }
    // Cleaned, deleted from the history, or never there: such a report waits no more. Looked at outside the lock,
    // as the history's calls take their own.
    std::vector<std::uint64_t> done;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (ThreatsWaitIn(it->first)) {
            ++it;
            continue;
        }
        done.push_back(it->first);
        it = waiting.erase(it);
    }
    if (!done.empty()) {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        for (const std::uint64_t id : done) waiting_.erase(id);
    }
    return waiting;
}

template <class Interface>
State::Enum DirectorImpl<Interface>::StateAtRest() {
    return Waiting().empty() ? State::Idle : State::ThreatsPending;
}
template <class Interface>
boost::signals2::connection DirectorImpl<Interface>::ConnectDefinitionsOutOfDate(
    const boost::function<void()>& handler) {
    return database_->ConnectOutOfDate(handler);
}

template <class Interface>
void DirectorImpl<Interface>::Reset() {
    scanner_->Reset();
    {
        std::lock_guard<std::mutex> lock(waitingMutex_);
        waiting_.clear();
    }
    SetState(State::Idle);
    const boost::intrusive_ptr<IOptions> custom = scanner_->Options(CorvaneCommon::ScanType::Custom);
    // Every option of the table back to its default, each stored and announced as a change.
    CorvaneCommon::Settings::ForEach(Setting::All(), [&custom](auto row) {
        using Row = decltype(row);
        Row::Write(*custom, Row::DefaultValue());
    });
    custom->ScanPaths()->Clear();
}

template <class Interface>
void DirectorImpl<Interface>::StartVersionCheck() {
    database_->StartVersionCheck();
}

template <class Interface>
bool DirectorImpl<Interface>::IsUpToDate() {
    return database_->IsUpToDate();
}

template <class Interface>
boost::intrusive_ptr<IScanner> DirectorImpl<Interface>::Scanner() {
    return scanner_;
}

template <class Interface>
boost::intrusive_ptr<ICleaner> DirectorImpl<Interface>::Cleaner() {
    return cleaner_;
}

template <class Interface>
void DirectorImpl<Interface>::DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime) {
    database_->DatabaseInfo(number, releaseTime);
}

template <class Interface>
State::Enum DirectorImpl<Interface>::CurrentState() {
    const auto state = static_cast<State::Enum>(state_.load());
    return State::Running(state) ? state : StateAtRest();
}

template <class Interface>
State::Enum DirectorImpl<Interface>::CurrentStateFor(std::uint32_t user, bool administrator) {
    const auto state = static_cast<State::Enum>(state_.load());
    if (State::Running(state)) return state;
    const std::map<std::uint64_t, std::uint32_t> waiting = Waiting();
    for (const auto& [id, owner] : waiting)
        if (owner == user) return State::ThreatsPending;
    // An administrator is shown the newest report of all when its threats wait, whoever's scan made it.
    if (administrator && !waiting.empty()) {
        const auto history = parameters_->ScannerHistory();
        const auto reports = history ? history->Reports() : nullptr;
        const auto newest = reports ? reports->Newest() : nullptr;
        if (newest && waiting.count(newest->Id())) return State::ThreatsPending;
    }
    return State::Idle;
}

template <class Interface>
std::vector<std::uint64_t> DirectorImpl<Interface>::WaitingReportsOf(std::uint32_t user) {
    std::vector<std::uint64_t> reports;
    for (const auto& [id, owner] : Waiting())
        if (owner == user) reports.push_back(id);
    return reports;
}

template class DirectorImpl<IDirector>;

}  // namespace Detail
}  // namespace CorvaneScanner
